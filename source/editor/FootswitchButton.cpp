/*
 * Paints the switch from back to front: housing, cap shadow, cap, highlight and rim, with the cap
 * sized from the component's width. The pressed state becomes a factor of 0 or 1 that shifts size,
 * shadow and highlight together.
 */
#include "editor/FootswitchButton.h"

FootswitchButton::FootswitchButton (const juce::String& name)
    : juce::Button (name)
{
}

void FootswitchButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto pressed = shouldDrawButtonAsDown ? 1.0f : 0.0f;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cx = w * 0.5f, cy = h * 0.5f, r = w * 0.5f;

    // Housing.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd6d6d9), cx - 0.4f * r, cy - 0.5f * r,
                                             juce::Colour (0xff3c3c3f), cx + 0.5f * r, cy + 0.6f * r, true));
    g.fillEllipse (0.0f, 0.0f, w, h);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // A stroke is centred on its outline, so insetting by half its 1.5 width keeps it within the
    // bounds.
    g.drawEllipse (0.75f, 0.75f, juce::jmax (w - 1.5f, 0.0f), juce::jmax (h - 1.5f, 0.0f), 1.5f);

    // The cap: smaller, with a tighter and closer shadow, when pressed down.
    const auto a = (0.8f - 0.06f * pressed) * r;
    const juce::Rectangle<float> cap (cx - a, cy - a, 2.0f * a, 2.0f * a);

    juce::Path capPath;
    capPath.addEllipse (cap);
    // Pressing takes the blur radius from 9 to 4 and the offset from 3 to 1, so the single kept
    // mask is rebuilt at each change of state.
    capShadow.drawForPath (g, capPath, juce::DropShadow (juce::Colours::black.withAlpha (0.5f), (int) (9.0f - 5.0f * pressed),
                                                         { 0, (int) (3.0f - 2.0f * pressed) }));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffececee), cx, cy - a,
                                             juce::Colour (0xff8d8d91), cx, cy + a, false));
    g.fillEllipse (cap);

    // The gradient ends at the cap's centre, half a cap radius from its start, and is fully
    // transparent beyond that.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.6f - 0.4f * pressed), cx - 0.3f * a, cy - 0.4f * a,
                                             juce::Colours::white.withAlpha (0.0f), cx, cy, true));
    g.fillEllipse (cap);

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (cap, 1.2f);
}
