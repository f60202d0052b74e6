/*
 * Steps the LED's stored brightness towards the bypass state and paints it as a green-to-red mix
 * through the shared LED drawing; stepping only changes the number, without asking for a repaint.
 */
#include "editor/BypassLed.h"

#include "editor/LedDrawing.h"
#include "editor/PanelLayout.h"

void BypassLed::advance (bool bypassed)
{
    const auto target = bypassed ? 1.0f : 0.0f;

    // From 1 the fall goes 0.63, 0.26, then 0, clamped because a third full step would go
    // negative.
    if (target > brightness)
        brightness = target;
    else if (target < brightness)
        brightness = juce::jmax (brightness - FALL_PER_TICK, 0.0f);
}

void BypassLed::paint (juce::Graphics& g)
{
    // On colour red (bypassed), off colour green (active).
    drawLed (g, getLocalBounds().toFloat().getCentre(), PanelLayout::BYPASS_LED_DIAMETER,
             juce::Colour (0xffce0a03), juce::Colour (0xff05c549), brightness);
}
