#pragma once

#include "editor/CachedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The metal stomp switch. Its cap sinks while pressed; whether the pedal is
// bypassed is shown by the bypass LED, not by the switch.
class FootswitchButton : public juce::Button
{
public:
    explicit FootswitchButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    CachedShadow capShadow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootswitchButton)
};
