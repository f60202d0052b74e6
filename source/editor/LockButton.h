#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The padlock that guards the Learn button: one picture unlocked, another
// locked, scaled to fit and centred. Without pictures it draws nothing.
class LockButton : public juce::Button
{
public:
    explicit LockButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image unlockedImage;
    juce::Image lockedImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
};
