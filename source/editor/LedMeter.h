#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Six LEDs under the printed legend -20 -10 -6 -3 0 CLIP. The canvas copies
// the processor's published level and clip flag in and advances the LEDs once
// per timer tick; the meter itself only draws.
class LedMeter : public juce::Component
{
public:
    LedMeter() = default;

    void paint (juce::Graphics& g) override;

    // One tick of LED ballistics: instant rise, a fall of `fallPerTick` (a
    // fraction of full brightness) for every LED whose condition no longer holds.
    void advance (float fallPerTick);

    // Whether segment `index` (0..5) should be lit by the copied level and clip flag.
    bool segmentShouldLight (int index) const noexcept;

    // The LEDs read this many dB above the published level: -34 dB lights -20.
    static constexpr float LEVEL_OFFSET_DB = 14.0f;
    static constexpr int NUM_SEGMENTS = 6;

    float meterLevelDb = -100.0f;
    bool meterClipped = false;
    std::array<float, NUM_SEGMENTS> segmentLevels {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeter)
};
