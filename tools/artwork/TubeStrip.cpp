/*
 * Draws a row of five vacuum tubes behind chrome-rimmed windows, either dark or glowing.
 * renderTubeStrip makes a transparent image and passes its bounds to paintTubeWindows, which
 * divides the width into equal cells and has paintTube fill each one. A tube is built from back to
 * front: bezel, window background, glass, internals, base, reflection. The lit flag selects
 * colours and adds the heat glow and heater halo, but moves nothing.
 */
#include "Artwork.h"

namespace Artwork
{
namespace
{
constexpr int TUBE_COUNT = 5;

// One tube behind its window. The lit version keeps the same geometry so that
// fading the glowing strip in over the dark one only changes the light.
void paintTube (juce::Graphics& g, juce::Rectangle<float> window, bool lit)
{
    // The internals sit at fixed distances from the centre line and the top edge and do not scale
    // with the window. They fit the 52 x 183 windows that renderTubeStrip leads to; another strip
    // size needs these offsets adjusted.
    const auto cx = window.getCentreX();
    const auto top = window.getY();
    // Half the width as radius makes the top and bottom full semicircles.
    const auto corner = window.getWidth() * 0.5f;

    // Chrome bezel around the window.
    juce::ColourGradient bezel (juce::Colour (0xffd9dadc), window.getX(), top,
                                juce::Colour (0xff3b3d40), window.getRight(), window.getBottom(), false);
    bezel.addColour (0.5, juce::Colour (0xff8d9094));
    g.setGradientFill (bezel);
    g.fillRoundedRectangle (window.expanded (3.5f), corner + 3.5f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (window.expanded (3.5f), corner + 3.5f, 1.0f);

    // The bezel lies outside the window, so it has to be drawn before this clip. Everything after
    // it is cut to the glass shape.
    juce::Graphics::ScopedSaveState save (g);
    juce::Path glass;
    glass.addRoundedRectangle (window, corner);
    g.reduceClipRegion (glass);

    // Back of the window: dark, or the warm light of the heater behind the plate.
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a1604), cx, top,
                                                 juce::Colour (0xff1c0902), cx, window.getBottom(), false));
        g.fillRect (window);
        // A radial glow centred 104 below the top, at the lower part of the plate. Its second
        // point lies 92 higher, which sets the radius, and the colour there is fully transparent
        // so the glow ends without an edge.
        juce::ColourGradient heat (juce::Colour (0xffffd27a), cx, top + 104.0f,
                                   juce::Colour (0x00ff5a00), cx, top + 104.0f - 92.0f, true);
        heat.addColour (0.18, juce::Colour (0xffffa23c));
        heat.addColour (0.5, juce::Colour (0xc0ff6c0a));
        g.setGradientFill (heat);
        g.fillRect (window);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161c1a), cx, top,
                                                 juce::Colour (0xff050706), cx, window.getBottom(), false));
        g.fillRect (window);
    }

    // Glass envelope.
    const auto envelope = window.reduced (7.0f, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.10f : 0.05f));
    g.fillRoundedRectangle (envelope, envelope.getWidth() * 0.5f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.30f : 0.16f));
    g.drawRoundedRectangle (envelope, envelope.getWidth() * 0.5f, 1.2f);

    // Getter flash at the crown.
    const auto getter = juce::Rectangle<float> (30.0f, 18.0f).withCentre ({ cx, top + 24.0f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xff9a8f84 : 0xff6a6e72), getter.getX(), getter.getY(),
                                             juce::Colour (0xff121314), getter.getRight(), getter.getBottom(), false));
    g.fillEllipse (getter);

    // Mica spacers and the plate between them.
    const auto plate = juce::Rectangle<float> (cx - 13.0f, top + 58.0f, 26.0f, 74.0f);
    g.setColour (lit ? juce::Colour (0xffc98a4e) : juce::Colour (0xff4a4d50));
    // The spacers cover 52 to 55 and 135 to 138 below the top. The plate runs from 58 to 132,
    // which leaves a gap of 3 at either end.
    g.fillRect (juce::Rectangle<float> (cx - 19.0f, top + 52.0f, 38.0f, 3.0f));
    g.fillRect (juce::Rectangle<float> (cx - 19.0f, top + 135.0f, 38.0f, 3.0f));

    g.setColour (lit ? juce::Colour (0xff2a1408) : juce::Colour (0xff2b2e31));
    g.fillRect (plate);
    g.setColour (lit ? juce::Colour (0xffff9a3a) : juce::Colour (0xff44484c));
    g.drawRect (plate, 1.4f);
    g.setColour (lit ? juce::Colour (0x80ffb060) : juce::Colour (0x30ffffff));
    g.fillRect (plate.withWidth (3.0f).translated (4.0f, 0.0f));

    // Support rods and the heater's legs down to the base.
    g.setColour (lit ? juce::Colour (0xffb77a45) : juce::Colour (0xff55585c));
    // At 16 from the centre the rods pass outside the plate, which ends at 13, but within the
    // spacers, which reach 19.
    for (auto dx : { -16.0f, 16.0f })
        g.drawLine (cx + dx, top + 46.0f, cx + dx, top + 162.0f, 1.6f);

    if (lit)
    {
        // A wide translucent pass forms the halo around the heater's legs. The bright colour set
        // last in this branch is the one the thin lines after the if are drawn with, just as the
        // other branch leaves its grey.
        g.setColour (juce::Colour (0x90ff7a1a));
        g.drawLine (cx - 4.0f, top + 132.0f, cx - 4.0f, top + 160.0f, 5.0f);
        g.drawLine (cx + 4.0f, top + 132.0f, cx + 4.0f, top + 160.0f, 5.0f);
        g.setColour (juce::Colour (0xfffff0b0));
    }
    else
    {
        g.setColour (juce::Colour (0xff3d4044));
    }
    g.drawLine (cx - 4.0f, top + 132.0f, cx - 4.0f, top + 160.0f, 1.6f);
    g.drawLine (cx + 4.0f, top + 132.0f, cx + 4.0f, top + 160.0f, 1.6f);

    // Base pins.
    g.setColour (juce::Colour (0xff111213));
    // In a window 183 high the base covers 164 to 174 below the top, just under the rods, which
    // end at 162.
    g.fillRoundedRectangle (juce::Rectangle<float> (34.0f, 10.0f).withCentre ({ cx, window.getBottom() - 14.0f }), 3.0f);

    // A streak of reflection down the left of the glass.
    juce::ColourGradient shine (juce::Colours::white.withAlpha (lit ? 0.22f : 0.14f), window.getX() + 10.0f, top,
                                juce::Colours::white.withAlpha (0.0f), window.getX() + 10.0f, window.getBottom(), false);
    g.setGradientFill (shine);
    g.fillRoundedRectangle (juce::Rectangle<float> (window.getX() + 10.0f, top + 16.0f, 5.0f, window.getHeight() - 40.0f), 2.5f);
}
} // namespace

void paintTubeWindows (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    const auto cellWidth = area.getWidth() / (float) TUBE_COUNT;

    for (int i = 0; i < TUBE_COUNT; ++i)
    {
        const auto cell = juce::Rectangle<float> (area.getX() + cellWidth * (float) i, area.getY(), cellWidth, area.getHeight());
        // In the 340 wide strip a cell is 68 wide and its window 52. The bezel adds 3.5 on each
        // side, so neighbouring bezels stay 9 apart.
        paintTube (g, cell.reduced (8.0f, 6.0f), lit);
    }
}

juce::Image renderTubeStrip (bool lit)
{
    // Cleared to transparent, so whatever lies under the strip shows between the bezels.
    juce::Image strip (juce::Image::ARGB, 340, 195, true);
    juce::Graphics g (strip);
    paintTubeWindows (g, strip.getBounds().toFloat(), lit);
    return strip;
}
} // namespace Artwork
