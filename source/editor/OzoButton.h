#pragma once

#include "editor/CachedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rounded caption button that glows in its own colour when lit (Listen,
// Learn, Pre, Post). The outer 6 pixels hold the glow and take no clicks.
// The owner sets litColour, forceLit and whiteCaptionWhenLit directly and
// repaints when it needs to.
class OzoButton : public juce::Button
{
public:
    explicit OzoButton (const juce::String& name);

    void setCaptionTypeface (juce::Typeface::Ptr typeface);

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static constexpr int GLOW_MARGIN = 6;
    static constexpr float CAPTION_HEIGHT = 23.25f;

    juce::String caption;
    juce::Colour litColour { 0xffffff00 };
    juce::Typeface::Ptr captionTypeface;
    bool forceLit = false;              // drawn lit whatever the toggle state
    bool whiteCaptionWhenLit = false;
    CachedShadow glow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzoButton)
};
