// The standalone app's icon: the pedal in miniature, a green die-cast box
// with its name, one big cream knob and the lit tube windows.
#include "Artwork.h"

namespace Artwork
{
namespace
{
void paintKnob (juce::Graphics& g, juce::Point<float> c, float radius, float pointerAngle)
{
    // The drop shadow the knob throws onto the metal.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.1f, radius * 2.1f).withCentre (c.translated (radius * 0.08f, radius * 0.14f)));

    juce::ColourGradient cream (juce::Colour (0xfffbf8ef), c.x - radius * 0.5f, c.y - radius * 0.6f,
                                juce::Colour (0xffb9b4a6), c.x + radius * 0.7f, c.y + radius * 0.8f, true);
    g.setGradientFill (cream);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c));

    g.setColour (juce::Colour (0xff8c877b));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c), radius * 0.05f);

    g.setColour (juce::Colour (0xffd22a1e));
    // With a radius of 42 the pointer runs from 10.5 to 37.8, clear of both centre and rim.
    g.drawLine (juce::Line<float> (polar (c, pointerAngle, radius * 0.25f), polar (c, pointerAngle, radius * 0.9f)),
                radius * 0.16f);
}
} // namespace

juce::Image renderAppIcon (const Fonts& fonts, int size)
{
    // Cleared to transparent, which leaves the margin around the box see-through.
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    // The layout below is drawn on a 256-unit grid. At size 128 the scale is 0.5, and the 220-unit
    // box comes out 110 pixels wide.
    const auto s = (float) size / 256.0f;
    g.addTransform (juce::AffineTransform::scale (s));

    // Leaves 18 units free at each side and 8 at top and bottom, so the box is centred.
    const juce::Rectangle<float> box (18.0f, 8.0f, 220.0f, 240.0f);
    paintEnclosure (g, box, 26.0f, 7);

    for (const auto corner : { box.getTopLeft().translated (20.0f, 20.0f), box.getTopRight().translated (-20.0f, 20.0f),
                               box.getBottomLeft().translated (20.0f, -20.0f), box.getBottomRight().translated (-20.0f, -20.0f) })
        paintScrew (g, corner, 7.0f, 0.6f);

    printText (g, fonts, "OZO", { 128.0f, 48.0f }, 44.0f, PRINT_INK, 0.12f);
    paintKnob (g, { 128.0f, 118.0f }, 42.0f, -2.2f);
    paintTubeWindows (g, { 46.0f, 176.0f, 164.0f, 48.0f }, true);
    return icon;
}
} // namespace Artwork
