/*
 * Draws the painted parts of a panel directly into a graphics context: text, the coated enclosure,
 * screws and recessed windows. The enclosure starts as a bitmap in which two interpolated noise
 * grids and per-pixel grain are added to a diagonal gradient; vignette, bevel and outline are then
 * laid over it. Screws and recesses are stacks of fills in which later layers cover earlier ones,
 * so the drawing order matters. The centred text overload only builds a box and hands over to the
 * other one, which gets its font from Fonts. Nothing is kept between calls, so the coat depends
 * only on the seed and its size.
 */
#include "Artwork.h"

#include <cmath>
#include <vector>

namespace Artwork
{
// When bold is null, JUCE's default face in its bold style is used, so text still draws. The two
// preprocessor branches do the same job through the font constructors of JUCE 8 and of older
// releases, so change them together.
juce::Font Fonts::font (float height, float extraKerning) const
{
   #if JUCE_MAJOR_VERSION >= 8
    auto f = bold != nullptr ? juce::Font (juce::FontOptions (bold).withHeight (height))
                             : juce::Font (juce::FontOptions (height, juce::Font::bold));
   #else
    auto f = bold != nullptr ? juce::Font (bold).withHeight (height)
                             : juce::Font (height, juce::Font::bold);
   #endif
    // The kerning factor is a proportion of the font height, so the spacing scales with the text.
    return f.withExtraKerningFactor (extraKerning);
}

void printText (juce::Graphics& g, const Fonts& fonts, const juce::String& text,
                juce::Point<float> centre, float height, juce::Colour ink, float extraKerning)
{
    // The box is 600 units wide whatever the text, and text that runs past it is cut without an
    // ellipsis. A height of 20 gives a box 32 high, which leaves room above and below the letters.
    const auto area = juce::Rectangle<float> (600.0f, height * 1.6f).withCentre (centre);
    printText (g, fonts, text, area, height, juce::Justification::centred, ink, extraKerning);
}

void printText (juce::Graphics& g, const Fonts& fonts, const juce::String& text,
                juce::Rectangle<float> area, float height, juce::Justification justification,
                juce::Colour ink, float extraKerning)
{
    g.setFont (fonts.font (height, extraKerning));
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}

// Angles are in radians, clockwise from twelve o'clock. With y growing downwards, a = 0 gives the
// point d above c, and a = pi / 2 the point d to its right.
juce::Point<float> polar (juce::Point<float> c, float a, float d)
{
    return { c.x + d * std::sin (a), c.y - d * std::cos (a) };
}

namespace
{
// A coarse grid of random values, bilinearly interpolated: the slow mottling
// of a powder coat that was sprayed by hand.
class Mottle
{
public:
    // The two extra columns and rows let at() read the neighbour to the right and below without a
    // bounds check. With width 100 and cell 46 there are 4 columns; x = 99 falls in column 2 and
    // also reads column 3.
    Mottle (int width, int height, int cellSize, juce::Random& rng)
        : cell (cellSize), cols (width / cellSize + 2), rows (height / cellSize + 2),
          values ((size_t) (cols * rows))
    {
        for (auto& v : values)
            v = rng.nextFloat() * 2.0f - 1.0f;
    }

    // Valid for 0 <= x < width and 0 <= y < height as given to the constructor. With a cell of 46,
    // x = 69 gives fx = 1.5, an even blend of columns 1 and 2. The result stays within -1 to 1.
    float at (int x, int y) const
    {
        const auto fx = (float) x / (float) cell, fy = (float) y / (float) cell;
        const auto ix = (int) fx, iy = (int) fy;
        const auto tx = fx - (float) ix, ty = fy - (float) iy;
        auto v = [this] (int cx, int cy) { return values[(size_t) (cy * cols + cx)]; };
        const auto top = v (ix, iy) + (v (ix + 1, iy) - v (ix, iy)) * tx;
        const auto bottom = v (ix, iy + 1) + (v (ix + 1, iy + 1) - v (ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    }

private:
    // cols and rows must stay declared before values: members are initialised in this order, and
    // the size of values is computed from them.
    int cell, cols, rows;
    std::vector<float> values;
};

// Limits before the cast, so a bright pixel saturates instead of wrapping: 259.6 rounds to 260 and
// becomes 255.
juce::uint8 clampByte (float v)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v));
}

// One generator feeds the coarse grid, the fine grid and then the pixels row by row. Adding,
// removing or reordering a draw changes the whole texture for a given seed.
juce::Image makePowderCoat (int width, int height, int randomSeed)
{
    // The image is left uncleared because the loops below write every pixel.
    juce::Image coat (juce::Image::RGB, width, height, false);
    juce::Random rng (randomSeed);
    const Mottle coarse (width, height, 46, rng);
    const Mottle fine (width, height, 7, rng);

    // Lit from the upper left: a touch lighter there, deeper towards the lower right.
    const auto light = ENCLOSURE_GREEN.brighter (0.16f);
    const auto deep = ENCLOSURE_GREEN.darker (0.22f);

    juce::Image::BitmapData pixels (coat, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The weights add up to 1, so t runs from 0 at the top left to almost 1 at the bottom
            // right. Halfway along the top row it is 0.19.
            const auto t = juce::jlimit (0.0f, 1.0f, 0.38f * (float) x / (float) width + 0.62f * (float) y / (float) height);
            const auto base = light.interpolatedWith (deep, t);
            // The sum of two uniform values, less 1, peaks at zero, so faint grain is common and
            // values near 7 either way are rare.
            auto grain = (rng.nextFloat() + rng.nextFloat() - 1.0f) * 7.0f;

            if (rng.nextInt (420) == 0)
                grain += 12.0f; // the odd bright fleck of the coat

            // Without a fleck v stays within about 13 either way: 4 from the coarse grid, 2 from
            // the fine one and 7 from the grain.
            const auto v = coarse.at (x, y) * 4.0f + fine.at (x, y) * 2.0f + grain;
            pixels.setPixelColour (x, y, juce::Colour (clampByte ((float) base.getRed() + v * 0.85f),
                                                       clampByte ((float) base.getGreen() + v),
                                                       clampByte ((float) base.getBlue() + v * 0.9f)));
        }
    }

    return coat;
}
} // namespace

void paintEnclosure (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, int randomSeed)
{
    juce::Path outline;
    outline.addRoundedRectangle (area, cornerSize);

    // The bitmap reaches from the origin to the area's far corner, so it can be drawn at 0, 0 and
    // still cover the area. An area at 10, 10 measuring 300 x 200 needs 310 x 210 pixels.
    const auto coat = makePowderCoat ((int) std::ceil (area.getRight()), (int) std::ceil (area.getBottom()), randomSeed);

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (outline);
        g.drawImageAt (coat, 0, 0);

        // The top face curves away at the edges: darker towards the rim,
        // most of all at the lower right, away from the light.
        juce::ColourGradient vignette (juce::Colours::transparentBlack, area.getCentreX() - 60.0f, area.getCentreY() - 80.0f,
                                       juce::Colours::black.withAlpha (0.30f), area.getRight(), area.getBottom(), true);
        vignette.addColour (0.55, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillRect (area);

        // Bevel: a lit upper-left rim and a shaded lower-right one.
        juce::Path bevel;
        // The corner radius shrinks with the inset to keep the curves concentric. The 9 wide
        // stroke covers 0.5 to 9.5 inside the edge, and the thin inner line follows at about 10 to
        // 11.
        bevel.addRoundedRectangle (area.reduced (5.0f), cornerSize - 5.0f);
        juce::ColourGradient rim (juce::Colours::white.withAlpha (0.20f), area.getX(), area.getY(),
                                  juce::Colours::black.withAlpha (0.45f), area.getRight(), area.getBottom(), false);
        rim.addColour (0.45, juce::Colours::white.withAlpha (0.04f));
        rim.addColour (0.6, juce::Colours::black.withAlpha (0.08f));
        g.setGradientFill (rim);
        g.strokePath (bevel, juce::PathStrokeType (9.0f));

        juce::Path innerEdge;
        innerEdge.addRoundedRectangle (area.reduced (10.5f), cornerSize - 10.5f);
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.strokePath (innerEdge, juce::PathStrokeType (1.2f));
    }

    // Stroked after the clip is restored; inside it, the outer half of the line would be cut away.
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (outline, juce::PathStrokeType (2.0f));
}

void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    // Countersink in the coat, then the head's own shadow.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (head.expanded (3.0f));

    juce::Path headPath;
    headPath.addEllipse (head);
    // This draws only the shadow, so the metal head has to be filled afterwards to cover its
    // middle.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 5, { 1, 2 }).drawForPath (g, headPath);

    juce::ColourGradient metal (juce::Colour (0xffeeeef0), centre.x - radius * 0.45f, centre.y - radius * 0.5f,
                                juce::Colour (0xff505257), centre.x + radius * 0.7f, centre.y + radius * 0.8f, true);
    metal.addColour (0.5, juce::Colour (0xffa4a6ab));
    g.setGradientFill (metal);
    g.fillEllipse (head);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (head, 1.0f);

    // Cross-head recess: dark slots with a lit lower edge.
    for (int i = 0; i < 2; ++i)
    {
        juce::Path slot;
        // The slot is built around the origin so that the rotation turns it about its own centre
        // before it is moved to the screw. The light copy goes first, slightly down and right, and
        // the dark one leaves only its edge showing.
        slot.addRoundedRectangle (-radius * 0.62f, -radius * 0.11f, radius * 1.24f, radius * 0.22f, radius * 0.08f);
        const auto turn = juce::AffineTransform::rotation (slotAngle + (float) i * juce::MathConstants<float>::halfPi);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillPath (slot, turn.translated (centre.x + 0.6f, centre.y + 0.9f));
        g.setColour (juce::Colour (0xff26272a));
        g.fillPath (slot, turn.translated (centre.x, centre.y));
    }
}

void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    // A lit lower lip, the dark window, then the shadow the upper rim casts into it.
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f).expanded (1.0f), cornerSize + 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (area.expanded (1.0f), cornerSize + 1.0f);

    juce::ColourGradient glass (juce::Colour (0xff121816), area.getX(), area.getY(),
                                juce::Colour (0xff060807), area.getX(), area.getBottom(), false);
    g.setGradientFill (glass);
    g.fillRoundedRectangle (area, cornerSize);

    juce::Graphics::ScopedSaveState save (g);
    juce::Path window;
    window.addRoundedRectangle (area, cornerSize);
    g.reduceClipRegion (window);
    // A frame around the window (even-odd, so the window is a hole) whose
    // shadow falls inwards: the inner shadow of the recess.
    juce::Path rim;
    // The 40 unit margin is far larger than the blur of 8 and the offset of 3, so the shadow of
    // the frame's outer edge doesn't reach the window.
    rim.addRectangle (area.expanded (40.0f));
    rim.addRoundedRectangle (area, cornerSize);
    rim.setUsingNonZeroWinding (false);
    juce::DropShadow (juce::Colours::black.withAlpha (0.9f), 8, { 1, 3 }).drawForPath (g, rim);
}
} // namespace Artwork
