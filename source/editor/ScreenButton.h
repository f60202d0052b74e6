#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button lit on the screen's glass, as the screen draws its text: an
// outline that fills while it is on (a toggle) or pressed.
class ScreenButton final : public juce::Button
{
public:
    explicit ScreenButton (const juce::String& name);

    void setTypeface (juce::Typeface::Ptr face) { typeface = std::move (face); }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenButton)
};
