#pragma once

#include "editor/OzoCanvas.h"

#include <juce_audio_processors/juce_audio_processors.h>

class CorvaneProcessor;

// The plug-in window: one 1200 x 900 pedal canvas shown at any size between
// 480 x 360 and 1000 x 750 through a single uniform scale, kept at 4:3.
class CorvaneEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneEditor (CorvaneProcessor& processor);
    ~CorvaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int OPEN_WIDTH = 650, OPEN_HEIGHT = 487;
    static constexpr int MIN_WIDTH = 480, MIN_HEIGHT = 360;
    static constexpr int MAX_WIDTH = 1000, MAX_HEIGHT = 750;
    static constexpr int TOOLTIP_DELAY_MS = 200;

private:
    juce::TooltipWindow tooltipWindow { this, TOOLTIP_DELAY_MS };
    OzoCanvas canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneEditor)
};
