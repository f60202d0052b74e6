/*
 * Compares the copied level and clip flag with each LED's condition, moves that LED's stored
 * brightness accordingly, and paints the row from those stored values. Painting never looks at the
 * level itself, so a new reading shows only after a tick has been advanced.
 */
#include "editor/LedMeter.h"

#include "editor/LedDrawing.h"
#include "editor/PanelLayout.h"

namespace
{
// Legend value of each level LED; the sixth LED is CLIP.
constexpr float SEGMENT_THRESHOLDS_DB[] = { -20.0f, -10.0f, -6.0f, -3.0f, 0.0f };

struct SegmentColours
{
    juce::uint32 on, off;
};

constexpr SegmentColours SEGMENT_COLOURS[] = {
    { 0xff05c549, 0xff0e331b }, { 0xff05c549, 0xff0e331b }, { 0xff05c549, 0xff0e331b },
    { 0xff05c549, 0xff0e331b }, { 0xffcbcb04, 0xff4d4d13 }, { 0xffce0a03, 0xff330b0a },
};
} // namespace

bool LedMeter::segmentShouldLight (int index) const noexcept
{
    // Must come first: the threshold table has five entries, so index 5 would read past its end.
    if (index == NUM_SEGMENTS - 1)
        return meterClipped;

    // Thresholds rise with the index, so the lit LEDs form a bar: -18 dB reads as -4 and lights
    // the first three.
    return meterLevelDb + LEVEL_OFFSET_DB >= SEGMENT_THRESHOLDS_DB[index];
}

void LedMeter::advance (float fallPerTick)
{
    for (int i = 0; i < NUM_SEGMENTS; ++i)
    {
        const auto target = segmentShouldLight (i) ? 1.0f : 0.0f;
        auto& level = segmentLevels[(size_t) i];

        // A target equal to the level changes nothing; the clamp makes a fading LED land exactly
        // on 0.
        if (target > level)
            level = target;
        else if (target < level)
            level = juce::jmax (level - fallPerTick, 0.0f);
    }
}

void LedMeter::paint (juce::Graphics& g)
{
    using namespace PanelLayout;

    for (int i = 0; i < NUM_SEGMENTS; ++i)
    {
        const juce::Point<float> centre (METER_LED_FIRST_X + METER_LED_SPACING * (float) i, METER_LED_Y);
        drawLed (g, centre, METER_LED_DIAMETER, juce::Colour (SEGMENT_COLOURS[i].on),
                 juce::Colour (SEGMENT_COLOURS[i].off), segmentLevels[(size_t) i]);
    }
}
