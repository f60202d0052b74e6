/*
 * Paints the underside of the pedal into one opaque image, working from the metal upwards:
 * enclosure, screws and feet, then the screen with its bezel, and last the name plate with its
 * print. Later layers cover earlier ones, so the order of the calls matters, and each helper
 * likewise draws its shadow before its body. The screen and the plate take their boxes from
 * PanelLayout, while screws, feet and the bottom line of text stand at fixed pixel positions and
 * have to be moved by hand if the panel changes size. Random detail comes from fixed seeds, so
 * repeated runs draw the same streaks.
 */
#include "Artwork.h"

#include "editor/PanelLayout.h"

namespace Artwork
{
namespace
{
// The radial gradient starts up and left of the centre and the shadow falls down and right, so the
// light seems to come from the top left, as on the rivets.
void paintRubberFoot (juce::Graphics& g, juce::Point<float> centre)
{
    const auto foot = juce::Rectangle<float> (58.0f, 58.0f).withCentre (centre);
    juce::Path outline;
    outline.addEllipse (foot);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 9, { 2, 4 }).drawForPath (g, outline);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3b3d), centre.x - 14.0f, centre.y - 18.0f,
                                             juce::Colour (0xff0d0d0e), centre.x + 22.0f, centre.y + 26.0f, true));
    g.fillEllipse (foot);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // A faint ring 7 pixels in from the edge, 44 pixels across, suggests the moulded step in the
    // rubber.
    g.drawEllipse (foot.reduced (7.0f), 1.5f);
}

// The shadow is a plain disc moved by about a pixel. The head covers most of it, leaving a thin
// dark crescent at the lower right.
void paintRivet (juce::Graphics& g, juce::Point<float> centre)
{
    const auto head = juce::Rectangle<float> (11.0f, 11.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (head.translated (0.8f, 1.2f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff3f3f3), head.getX(), head.getY(),
                                             juce::Colour (0xff6b6d70), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
}

// Brushed aluminium: fine horizontal streaks over a soft top-to-bottom sheen.
void paintBrushedPlate (juce::Graphics& g, juce::Rectangle<float> plate)
{
    juce::Path outline;
    outline.addRoundedRectangle (plate, 10.0f);
    // The shadow must be drawn before the clip below is set, since it lies mostly outside the
    // outline.
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 12, { 2, 6 }).drawForPath (g, outline);

    // Clipping keeps the sheen and the streaks inside the rounded corners. The saved state comes
    // back when the function returns, so the rivets and text drawn afterwards are not clipped.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (outline);

    juce::ColourGradient sheen (juce::Colour (0xffd5d7da), plate.getX(), plate.getY(),
                                juce::Colour (0xff9da1a6), plate.getX(), plate.getBottom(), false);
    sheen.addColour (0.35, juce::Colour (0xffe9eaec));
    sheen.addColour (0.7, juce::Colour (0xffb3b6ba));
    g.setGradientFill (sheen);
    g.fillRect (plate);

    juce::Random rng (23);
    // The fixed seed gives the same streaks on each run. Each row draws three numbers in order
    // (shade, start, length), so adding or moving a draw changes the whole pattern.
    for (auto y = plate.getY(); y < plate.getBottom(); y += 1.0f)
    {
        const auto shade = rng.nextFloat();
        // Values below 0.5 darken and the rest lighten, more strongly the further they are from
        // the middle: 0.5 gives an alpha of 0.02, and 0.1 gives black at 0.02 + 0.05 * 0.4 = 0.04.
        g.setColour ((shade < 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (0.02f + 0.05f * std::abs (shade - 0.5f)));
        const auto start = plate.getX() + rng.nextFloat() * 60.0f;
        // Start and length vary independently, so a streak may stop short of the right edge or run
        // past it. One starting 50 pixels in and shortened by 10 overshoots by 40, which the clip
        // cuts off.
        g.fillRect (start, y, plate.getWidth() - rng.nextFloat() * 80.0f, 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (plate.reduced (0.5f), 10.0f, 1.2f);
}
} // namespace

juce::Image renderBackPanel (const Fonts& fonts)
{
    using namespace PanelLayout;

    juce::Image panel (juce::Image::RGB, ARTWORK_WIDTH, ARTWORK_HEIGHT, true);
    juce::Graphics g (panel);
    // Shows in the 2-pixel margin and outside the enclosure's rounded corners, as an RGB image has
    // no transparency.
    g.fillAll (juce::Colours::black);

    // Same outline as the front panel, but seed 11 instead of 7, so the two faces do not share one
    // mottling.
    paintEnclosure (g, panel.getBounds().toFloat().reduced (2.0f), 42.0f, 11);

    // The slot angle is derived from the position so that the screws do not line up: about 1.08
    // radians at the top left and 0.49 at the bottom right.
    for (auto corner : { juce::Point<float> (40.0f, 40.0f), juce::Point<float> (1160.0f, 40.0f),
                         juce::Point<float> (40.0f, 860.0f), juce::Point<float> (1160.0f, 860.0f) })
        paintScrew (g, corner, 13.0f, 1.1f - corner.x * 0.0009f + corner.y * 0.0005f);

    for (auto foot : { juce::Point<float> (120.0f, 120.0f), juce::Point<float> (1080.0f, 120.0f),
                       juce::Point<float> (120.0f, 780.0f), juce::Point<float> (1080.0f, 780.0f) })
        paintRubberFoot (g, foot);

    // The screen, set into the panel: a dark bevelled bezel around black glass.
    const auto glass = juce::Rectangle<float> ((float) BACK_SCREEN.x, (float) BACK_SCREEN.y, (float) BACK_SCREEN.w, (float) BACK_SCREEN.h);
    const auto bezel = glass.expanded ((float) BACK_SCREEN_BEZEL);
    {
        juce::Path outline;
        outline.addRoundedRectangle (bezel, 14.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.65f), 14, { 2, 6 }).drawForPath (g, outline);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2d30), bezel.getX(), bezel.getY(),
                                                 juce::Colour (0xff121314), bezel.getX(), bezel.getBottom(), false));
        g.fillPath (outline);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // One pixel further in, with the radius one smaller, so the highlight runs parallel to the
        // bezel's edge.
        g.drawRoundedRectangle (bezel.reduced (1.0f), 13.0f, 1.5f);

        // The glass sits in a recess: shadowed along its top edge.
        g.setColour (juce::Colour (0xff050606));
        // Reaches 3 pixels beyond the glass, which is painted next and leaves a dark rim showing.
        g.fillRoundedRectangle (glass.expanded (3.0f), 5.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b1210), glass.getX(), glass.getY(),
                                                 juce::Colour (0xff070a09), glass.getX(), glass.getBottom(), false));
        g.fillRect (glass);

        // Centred 9 pixels in from the corners. A head with its shadow reaches at most 15.7 pixels
        // inward, so a much narrower bezel would bring the rivets up to the glass.
        for (auto corner : { bezel.getTopLeft() + juce::Point<float> (9.0f, 9.0f), bezel.getTopRight() + juce::Point<float> (-9.0f, 9.0f),
                             bezel.getBottomLeft() + juce::Point<float> (9.0f, -9.0f), bezel.getBottomRight() + juce::Point<float> (-9.0f, -9.0f) })
            paintRivet (g, corner);
    }

    // The name plate, below the screen.
    const juce::Rectangle<float> plate ((float) BACK_PLATE.x, (float) BACK_PLATE.y, (float) BACK_PLATE.w, (float) BACK_PLATE.h);
    paintBrushedPlate (g, plate);

    for (auto rivet : { plate.getTopLeft() + juce::Point<float> (16.0f, 16.0f), plate.getTopRight() + juce::Point<float> (-16.0f, 16.0f),
                        plate.getBottomLeft() + juce::Point<float> (16.0f, -16.0f), plate.getBottomRight() + juce::Point<float> (-16.0f, -16.0f) })
        paintRivet (g, rivet);

    const juce::Colour engraving (0xff1d2421);
    const auto cx = plate.getCentreX();

    printText (g, fonts, "OZO Vantrel Guitar", { cx, plate.getY() + 40.0f }, 28.0f, engraving, 0.02f);
    g.setColour (juce::Colour (0xffd5741f));
    g.fillRect (juce::Rectangle<float> (90.0f, 3.0f).withCentre ({ cx, plate.getY() + 66.0f }));
    // The two escaped bytes are a middle dot in UTF-8, so the text has to go through fromUTF8
    // instead of the plain constructor.
    printText (g, fonts, juce::String::fromUTF8 ("RESONANCE SUPPRESSOR  \xc2\xb7  TUBE CHANNEL STRIP"),
               { cx, plate.getY() + 86.0f }, 11.0f, engraving.withAlpha (0.85f), 0.2f);

    // The version is not printed here: the editor writes the build's own
    // into BACK_VERSION, so the plate always tells the truth.
    const std::pair<const char*, const char*> rows[] = { { "MODEL", "OVG-1" },
                                                         { "VERSION", "" },
                                                         { "DESIGNED BY", "HALVESK" } };
    // The vertical centre of the current row; the rows land 118, 144 and 170 pixels below the
    // plate's top.
    auto y = plate.getY() + 118.0f;
    for (const auto& [label, value] : rows)
    {
        // The label's box ends at cx - 20 and the value's starts at cx + 20, so the two columns
        // face each other across a 40-pixel gap at the plate's centre.
        printText (g, fonts, label, { cx - 230.0f, y - 10.0f, 210.0f, 20.0f }, 13.0f,
                   juce::Justification::centredRight, engraving.withAlpha (0.7f), 0.16f);
        printText (g, fonts, value, { cx + 20.0f, y - 10.0f, 230.0f, 20.0f }, 14.0f,
                   juce::Justification::centredLeft, engraving, 0.1f);
        y += 26.0f;
    }

    printText (g, fonts, "CLICK OUTSIDE THE SCREEN TO TURN THE PEDAL OVER", { 600.0f, 828.0f }, 13.0f, PRINT_INK.withAlpha (0.7f), 0.2f);

    return panel;
}
} // namespace Artwork
