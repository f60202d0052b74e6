// The canvas's 33 ms tick driven by hand: meters, bypass LED, tube glow and
// the Learn indicator, checked by their state and by the pixels they paint.
#include "EditorTestSupport.h"

#include "editor/PanelLayout.h"

using namespace editortest;

namespace
{
const juce::Colour GREEN_ON { 0xff05c549 }, GREEN_OFF { 0xff0e331b };
const juce::Colour YELLOW_ON { 0xffcbcb04 }, YELLOW_OFF { 0xff4d4d13 };
const juce::Colour RED_ON { 0xffce0a03 }, RED_OFF { 0xff330b0a };

juce::Point<int> ledCentre (int index) { return { 40 + 38 * index, 40 }; }

// Whether each LED of a meter shows its on colour at its centre.
std::array<bool, 6> litLedsInPicture (LedMeter& meter)
{
    const auto picture = snapshot (meter);
    std::array<bool, 6> lit {};

    for (int i = 0; i < 6; ++i)
    {
        const auto pixel = picture.getPixelAt (ledCentre (i).x, ledCentre (i).y);
        const auto on = i < 4 ? GREEN_ON : (i == 4 ? YELLOW_ON : RED_ON);
        const auto off = i < 4 ? GREEN_OFF : (i == 4 ? YELLOW_OFF : RED_OFF);
        lit[(size_t) i] = nearestColour (pixel, { on, off }) == 0;
    }

    return lit;
}

std::array<bool, 6> litMask (int levelLeds, bool clip)
{
    std::array<bool, 6> mask {};
    for (int i = 0; i < levelLeds; ++i)
        mask[(size_t) i] = true;
    mask[5] = clip;
    return mask;
}
} // namespace

TEST (EditorMeters, LedsReadFourteenDbAboveThePublishedLevel)
{
    struct Case
    {
        float levelDb;
        bool clipped;
        int levelLedsLit;
    };

    const Case cases[] = {
        { -100.0f, false, 0 }, { -34.01f, false, 0 }, { -34.0f, false, 1 }, { -24.0f, false, 2 }, { -20.0f, false, 3 },
        { -17.0f, false, 4 },  { -14.01f, false, 4 }, { -14.0f, false, 5 }, { 0.0f, true, 5 },     { -100.0f, true, 0 },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.processor.getEngine().inputMeter.levelDb = c.levelDb;
        rig.processor.getEngine().inputMeter.clipped = c.clipped;
        rig.processor.getEngine().outputMeter.levelDb = c.levelDb;
        rig.processor.getEngine().outputMeter.clipped = c.clipped;
        rig.ticks (1);

        const auto expected = litMask (c.levelLedsLit, c.clipped);
        for (auto control : { Control::inputLedMeter, Control::outputLedMeter })
        {
            auto& meter = rig.control<LedMeter> (control);
            EXPECT_EQ (litLedsInPicture (meter), expected) << c.levelDb << " dB, clip " << c.clipped;

            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ (meter.segmentLevels[i], expected[i] ? 1.0f : 0.0f);
        }
    }
}

TEST (EditorMeters, LedsFallOverNinetyMillisecondsOfRealTimeWhateverTheTicks)
{
    // From full scale to silence; each row is one tick after `gapMs`.
    struct Tick
    {
        double gapMs;
        float expectedLevel;
    };

    const Tick ticks[] = {
        { 33.0, 1.0f - 33.0f / 90.0f },
        { 10.0, 1.0f - 43.0f / 90.0f },
        { 45.0, 1.0f - 88.0f / 90.0f },
        { 33.0, 0.0f },
    };

    EditorRig rig;
    rig.processor.getEngine().inputMeter.levelDb = 0.0f;
    rig.processor.getEngine().inputMeter.clipped = true;
    rig.ticks (3);

    rig.processor.getEngine().inputMeter.levelDb = -100.0f;
    rig.processor.getEngine().inputMeter.clipped = false;
    auto& meter = rig.control<LedMeter> (Control::inputLedMeter);

    for (const auto& t : ticks)
    {
        rig.ticks (1, t.gapMs);
        for (auto level : meter.segmentLevels)
            EXPECT_NEAR (level, t.expectedLevel, 1.0e-5f) << "after a gap of " << t.gapMs << " ms";
    }

    // A rising level lights at the next tick however short the gap.
    rig.processor.getEngine().inputMeter.levelDb = -20.0f;
    rig.ticks (1, 1.0);
    EXPECT_EQ (litLedsInPicture (meter), litMask (3, false));

    // A gap of 200 ms counts as 100 ms: more than a full fall, dark at once.
    rig.processor.getEngine().inputMeter.levelDb = -100.0f;
    rig.ticks (1, 200.0);
    EXPECT_EQ (litLedsInPicture (meter), litMask (0, false));
    for (auto level : meter.segmentLevels)
        EXPECT_EQ (level, 0.0f);
}

TEST (EditorMeters, ClipLedHoldsWhileTheProcessorHoldsItThenFades)
{
    EditorRig rig;
    auto& meter = rig.control<LedMeter> (Control::outputLedMeter);
    rig.processor.getEngine().outputMeter.clipped = true;

    for (int i = 0; i < 10; ++i)
    {
        rig.ticks (1, 50.0);
        EXPECT_EQ (meter.segmentLevels[5], 1.0f);
    }

    rig.processor.getEngine().outputMeter.clipped = false;
    rig.ticks (1, 30.0);
    EXPECT_NEAR (meter.segmentLevels[5], 2.0f / 3.0f, 1.0e-5f);
    rig.ticks (2, 30.0);
    EXPECT_NEAR (meter.segmentLevels[5], 0.0f, 1.0e-5f);
}

TEST (EditorBypassLed, TurnsRedAtOnceAndBackToGreenOverThreeTicks)
{
    EditorRig rig;
    auto& led = rig.control<BypassLed> (Control::bypassLed);
    const auto centreColour = [&led] { return snapshot (led).getPixelAt (35, 35); };
    const juce::Colour red { 0xffce0a03 }, green { 0xff05c549 };

    rig.ticks (1);
    EXPECT_EQ (led.brightness, 0.0f);
    EXPECT_EQ (nearestColour (centreColour(), { green, red }), 0u);

    rig.setParameter (ParamID::BYPASS, 1.0f);
    rig.ticks (1);
    EXPECT_EQ (led.brightness, 1.0f);
    EXPECT_EQ (nearestColour (centreColour(), { green, red }), 1u);

    // Per tick, not per second: the gap between ticks does not matter.
    rig.setParameter (ParamID::BYPASS, 0.0f);
    const std::pair<double, float> fade[] = { { 33.0, 0.6296296f }, { 500.0, 0.2592592f }, { 5.0, 0.0f } };
    for (const auto& [gapMs, brightness] : fade)
    {
        rig.ticks (1, gapMs);
        EXPECT_NEAR (led.brightness, brightness, 1.0e-5f);
    }
    EXPECT_EQ (nearestColour (centreColour(), { green, red }), 0u);
}

TEST (EditorTubeGlow, SettlesFourteenPercentPerTickAndFadesOutCompletely)
{
    EditorRig rig;
    auto& canvas = rig.canvas();
    rig.setParameter (ParamID::TUBO, 10.0f);

    // The glow covers 14 % of the remaining distance each tick.
    int ticksSoFar = 0;
    for (const auto tick : { 1, 2, 5, 10, 30 })
    {
        rig.ticks (tick - ticksSoFar);
        ticksSoFar = tick;
        EXPECT_NEAR (canvas.getTubeGlow(), 1.0f - std::pow (0.86f, (float) tick), 1.0e-4f) << tick;
    }

    // Settled at full drive: the flicker swings just below 1 and clamps there.
    rig.ticks (200);
    auto lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        rig.ticks (1);
        lowest = std::min (lowest, canvas.getTubeGlowFlicker());
        highest = std::max (highest, canvas.getTubeGlowFlicker());
    }
    EXPECT_GE (lowest, 0.976f);
    EXPECT_LT (lowest, 0.985f);
    EXPECT_EQ (highest, 1.0f);

    // Back to 0: still drawn after 45 ticks, gone after 46.
    rig.setParameter (ParamID::TUBO, 0.0f);
    rig.ticks (45);
    EXPECT_GT (canvas.getTubeGlowFlicker(), 0.001f);
    rig.ticks (1);
    EXPECT_LE (canvas.getTubeGlowFlicker(), 0.001f);
}

TEST (EditorTubeGlow, WindowsBrightenWithDriveAndBloomOnlyAboveNinetyPercent)
{
    // A point just above the tube windows, outside them: only the bloom reaches it.
    const juce::Point<int> aboveWindows { 600, 676 };
    const juce::Point<int> insideFirstWindow { 442, 790 }; // glass beside the first tube's plate

    struct Case
    {
        float tubo;
        bool bloom;
    };

    const Case cases[] = { { 0.0f, false }, { 5.0f, false }, { 8.5f, false }, { 9.5f, true }, { 10.0f, true } };

    juce::Colour darkAbove, darkWindow;
    float previousWindowBrightness = -1.0f;

    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.setParameter (ParamID::TUBO, c.tubo);
        rig.ticks (200);
        ASSERT_EQ (rig.canvas().getTubeGlowFlicker() > 0.9f, c.bloom) << c.tubo;

        const auto picture = snapshot (rig.canvas());
        const auto above = picture.getPixelAt (aboveWindows.x, aboveWindows.y);
        const auto window = picture.getPixelAt (insideFirstWindow.x, insideFirstWindow.y);

        if (c.tubo == 0.0f)
        {
            darkAbove = above;
            darkWindow = window;
        }

        if (c.bloom)
            EXPECT_GT ((int) above.getRed() - (int) darkAbove.getRed(), 4) << c.tubo;
        else
            EXPECT_EQ (above, darkAbove) << c.tubo;

        EXPECT_GT (window.getBrightness(), previousWindowBrightness) << c.tubo;
        previousWindowBrightness = window.getBrightness();
    }
}

TEST (EditorLearnIndicator, GreenWhenAllSlotsAreLockedBlinkingRedWhileLearning)
{
    const juce::Colour green { 0xff2ecc40 }, red { 0xffe03a2f }, unlit { 0xff5d6e69 };

    struct Case
    {
        bool allLocked, learning;
        juce::uint32 blinkClockMs;
        int expected; // 0 green, 1 red, 2 unlit
    };

    const Case cases[] = {
        { true, false, 0, 0 },     { true, true, 200, 0 },   { false, true, 0, 1 },    { false, true, 199, 1 },
        { false, true, 200, 2 },   { false, true, 399, 2 },  { false, true, 400, 1 },  { false, false, 0, 2 },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.processor.getEngine().suppressor.allSlotsLocked = c.allLocked;
        rig.processor.getEngine().learner.learningActive = c.learning;
        rig.tickAt (5000.0, c.blinkClockMs);

        auto& learn = rig.control<OzoButton> (Control::learnButton);
        EXPECT_EQ (learn.forceLit, c.expected != 2);

        // A point on the face left of the caption.
        const auto face = snapshot (learn).getPixelAt (9, learn.getHeight() / 2);
        EXPECT_EQ (nearestColour (face, { green, red, unlit }), (size_t) c.expected)
            << "locked " << c.allLocked << ", learning " << c.learning << ", clock " << c.blinkClockMs;
    }
}

TEST (EditorKnobs, TheDepthKnobIsAnEvenBlueDiscAndTheOthersAreShadedGrey)
{
    EditorRig rig;
    const juce::Colour blue { 0xff4042bd }, grey { 0xffdedbd6 };

    // Points on the body away from the pointer (at its default the depth knob points to the lower right).
    const juce::Point<int> bodyPoints[] = { { 70, 70 }, { 40, 55 }, { 55, 100 }, { 95, 45 }, { 70, 25 } };

    const auto depth = snapshot (rig.control (Control::depthKnob));
    for (auto p : bodyPoints)
        EXPECT_LE (colourDistance (depth.getPixelAt (p.x, p.y), blue), 3.0f) << p.toString();

    // The grey knobs carry a white spot towards the upper left: brighter there than lower right.
    const auto low = snapshot (rig.control (Control::eqLowKnob));
    const auto upperLeft = low.getPixelAt (58, 58), lowerRight = low.getPixelAt (95, 95);
    EXPECT_LE (colourDistance (lowerRight, grey), 40.0f);
    EXPECT_GT (upperLeft.getBrightness(), lowerRight.getBrightness());
}
