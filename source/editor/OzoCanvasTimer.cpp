// The canvas's 33 ms tick: meters, tube glow, routing buttons, the Learn
// indicator and tooltip, and the bypass LED.
#include "editor/OzoCanvas.h"

#include "editor/PanelLayout.h"
#include "processor/CorvaneProcessor.h"

#include <cmath>

namespace
{
// An LED takes 0.09 s of real time to fade from full to dark; a longer gap
// between ticks than 0.1 s counts as 0.1 s.
constexpr double LED_FALL_SECONDS = 0.09;
constexpr double LONGEST_TICK_SECONDS = 0.1;

// The glow covers 14 % of the remaining distance each tick (half in ~150 ms).
constexpr float GLOW_SMOOTHING = 0.14f;
constexpr float FLICKER_PHASE_STEP = 0.06f;
} // namespace

void OzoCanvas::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes(), juce::Time::getMillisecondCounter());
}

void OzoCanvas::tick (double nowMs, juce::uint32 blinkClockMs)
{
    tickRepaints.clear();

    advanceMeters (nowMs);
    advanceTubeGlow();
    followRouting();
    updateLearnIndicator (blinkClockMs);
    updateLearnTooltip();

    const auto bypassBrightness = bypassLed.brightness;
    bypassLed.advance (rawParameterValue (ParamID::BYPASS) > 0.5f);
    if (bypassLed.brightness != bypassBrightness)
        repaintOnTick (bypassLed);

    // The screen repaints itself when its picture or the slots move.
    if (showingBackPanel && screen.advance())
        tickRepaints.add (screen.getBoundsInParent());
}

// A control the area cuts into is repainted whole: painted through a cut,
// a drop shadow is blurred over the cut part only and its pixels along the
// cut differ from the whole picture's.
void OzoCanvas::repaintOnTick (juce::Rectangle<int> area)
{
    for (bool grown = true; grown;)
    {
        grown = false;
        for (auto* child : getChildren())
        {
            const auto bounds = child->getBoundsInParent();
            if (child->isVisible() && bounds.intersects (area) && ! area.contains (bounds))
            {
                area = area.getUnion (bounds);
                grown = true;
            }
        }
    }
    tickRepaints.add (area);
    repaint (area);
}

void OzoCanvas::advanceMeters (double nowMs)
{
    inputLedMeter.meterLevelDb = processor.getEngine().inputMeter.levelDb.load (std::memory_order_relaxed);
    inputLedMeter.meterClipped = processor.getEngine().inputMeter.clipped.load (std::memory_order_relaxed);
    outputLedMeter.meterLevelDb = processor.getEngine().outputMeter.levelDb.load (std::memory_order_relaxed);
    outputLedMeter.meterClipped = processor.getEngine().outputMeter.clipped.load (std::memory_order_relaxed);

    const auto dtSeconds = hasLastTick ? (nowMs - lastTickMs) / 1000.0 : 1.0 / 30.0;
    lastTickMs = nowMs;
    hasLastTick = true;

    const auto fall = (float) (juce::jlimit (0.0, LONGEST_TICK_SECONDS, dtSeconds) / LED_FALL_SECONDS);

    for (auto* meter : { &inputLedMeter, &outputLedMeter })
    {
        const auto lights = meter->segmentLevels;
        meter->advance (fall);
        if (meter->segmentLevels != lights)
            repaintOnTick (*meter);
    }
}

void OzoCanvas::advanceTubeGlow()
{
    const auto target = juce::jlimit (0.0f, 1.0f, rawParameterValue (ParamID::TUBO) / 10.0f);
    tubeGlow += (target - tubeGlow) * GLOW_SMOOTHING;
    tubePhase += FLICKER_PHASE_STEP;

    const auto flicker = 1.0f + FLICKER_DEPTH_SLOW * std::sin (2.0f * tubePhase) + FLICKER_DEPTH_FAST * std::sin (5.3f * tubePhase);
    tubeGlowFlicker = juce::jlimit (0.0f, 1.0f, flicker * tubeGlow);

    // The windows are repainted while what they show moves (a glow below
    // 0.001 shows nothing), with the bloom's area while it shows or showed.
    const auto shown = tubeGlowFlicker > 0.001f ? tubeGlowFlicker : 0.0f;
    if (shown == drawnTubeGlow)
        return;
    auto area = tubeWindowArea();
    if (juce::jmax (shown, drawnTubeGlow) > BLOOM_THRESHOLD)
        area = area.getUnion (bloomArea());
    drawnTubeGlow = shown;
    repaintOnTick (area.getSmallestIntegerContainer().expanded (1));
}

void OzoCanvas::followRouting()
{
    // Keeps the pair in step with host automation and preset loads.
    const auto routing = rawParameterValue (ParamID::PRE_POST);
    for (auto [button, on] : { std::pair { &preButton, routing <= 0.5f }, std::pair { &postButton, routing > 0.5f } })
    {
        if (button->getToggleState() == on)
            continue;
        button->setToggleState (on, juce::dontSendNotification);
        repaintOnTick (*button);
    }
}

void OzoCanvas::updateLearnIndicator (juce::uint32 blinkClockMs)
{
    const auto wasLit = learnButton.forceLit;
    const auto wasColour = learnButton.litColour;

    if (processor.getEngine().suppressor.allSlotsLocked.load (std::memory_order_relaxed))
    {
        learnButton.litColour = juce::Colour (ALL_LOCKED_GREEN);
        learnButton.forceLit = true;
    }
    else if (processor.getEngine().learner.learningActive.load())
    {
        // Blinks 200 ms on, 200 ms off while the learning window is open.
        learnButton.litColour = juce::Colour (LEARNING_RED);
        learnButton.forceLit = (blinkClockMs / 200) % 2 == 0;
    }
    else
    {
        learnButton.forceLit = false;
    }

    if (learnButton.forceLit != wasLit || (learnButton.forceLit && learnButton.litColour != wasColour))
        repaintOnTick (learnButton);
}

// The tooltip window reads the text again while it shows it, so a tip that
// is open follows the learning as it goes.
void OzoCanvas::updateLearnTooltip()
{
    LearnStatus status;
    status.learning = processor.getEngine().learner.learningActive.load (std::memory_order_relaxed);
    status.learnLocked = rawParameterValue (ParamID::LEARN_LOCKED) > 0.5f;
    status.depthKnob = rawParameterValue (ParamID::DEPTH);
    status.slots = processor.getEngine().suppressor.slotsToSave();
    if (learnTooltipShown && status == learnTooltipStatus)
        return;
    learnTooltipStatus = status;
    learnTooltipShown = true;
    learnButton.setTooltip (learnTooltipText (status));
}
