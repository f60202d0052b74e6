/*
 * Paints the face of the pedal into one opaque image: the metal first, then the title, meters,
 * knob scales, switches, tube windows, footswitch mount and logo. It draws just the parts that
 * stay still, such as scales without knobs, empty LED sockets and unlit tubes. Most helpers take a
 * Spot or Box from PanelLayout and measure from it, so a control moved there takes its print
 * along. The title, the screws and the frame of the suppressor section use fixed pixel positions
 * and do not follow. Fixed seeds and position-based angles keep the result the same from run to
 * run.
 */
#include "Artwork.h"

#include "editor/PanelLayout.h"

namespace Artwork
{
namespace
{
using namespace PanelLayout;

juce::Point<float> centreOf (Spot s) { return { (float) s.x, (float) s.y }; }
juce::Rectangle<float> rectOf (Box b) { return { (float) b.x, (float) b.y, (float) b.w, (float) b.h }; }

// Marks the last LED of a meter, where printMeter uses it in place of the cream ink.
const juce::Colour CLIP_INK { 0xffe5533f };

// Ticks around a knob over the rotary sweep, heavier every `majorEvery`
// steps, with the range's ends printed beyond the ticks.
void printKnobScale (juce::Graphics& g, const Fonts& fonts, Spot knob, int steps, int majorEvery,
                     const juce::String& minText, const juce::String& maxText)
{
    // Everything here is placed by angle and distance from this centre, so the scale moves as one
    // piece.
    const auto c = centreOf (knob);

    // The end is included, so 30 steps give 31 ticks. With a heavy one every 5 steps, seven are
    // heavy, the first and the last among them as long as steps is a multiple of majorEvery.
    for (int i = 0; i <= steps; ++i)
    {
        // Spreads the ticks evenly from the start angle to the end angle: tick 15 of 30 stands at
        // the middle of the sweep. Both steps and majorEvery must be above zero, as they are
        // divisors here and in the next line.
        const auto a = KNOB_START_ANGLE + (KNOB_END_ANGLE - KNOB_START_ANGLE) * (float) i / (float) steps;
        const auto major = i % majorEvery == 0;
        g.setColour (PRINT_INK.withAlpha (major ? 1.0f : 0.75f));
        // Ticks start 63 pixels from the centre, leaving that circle free for the knob. Heavy ones
        // are 10 pixels long, light ones 5.5.
        g.drawLine ({ polar (c, a, 63.0f), polar (c, a, major ? 73.0f : 68.5f) }, major ? 2.6f : 1.5f);
    }

    // At 88 pixels the range texts are centred 15 pixels beyond the ends of the heavy ticks.
    printText (g, fonts, minText, polar (c, KNOB_START_ANGLE, 88.0f), 16.0f);
    printText (g, fonts, maxText, polar (c, KNOB_END_ANGLE, 88.0f), 16.0f);
}

void printMeter (juce::Graphics& g, const Fonts& fonts, Box meter, const juce::String& title)
{
    printText (g, fonts, title, { meter.centreX(), (float) meter.y - 20.0f }, 20.0f, PRINT_INK, 0.14f);

    // The recess has a fixed height of 78 pixels, whatever the height of the meter's box; its
    // width does follow the box.
    paintRecess (g, { (float) meter.x + 3.0f, (float) meter.y - 2.0f, (float) meter.w - 6.0f, 78.0f }, 9.0f);

    // The loop below reads one legend per LED, so METER_LED_COUNT must not exceed these six.
    static const char* legends[] = { "-20", "-10", "-6", "-3", "0", "CLIP" };

    for (int i = 0; i < METER_LED_COUNT; ++i)
    {
        // LED centres are evenly spaced from the meter's left edge: the first at
        // METER_LED_FIRST_X, each further one METER_LED_SPACING to the right. Socket and legend
        // both hang on this point.
        const juce::Point<float> led { (float) meter.x + METER_LED_FIRST_X + METER_LED_SPACING * (float) i,
                                       (float) meter.y + METER_LED_Y };
        const auto socket = juce::Rectangle<float> (37.0f, 37.0f).withCentre (led);
        g.setColour (juce::Colour (0xff2a2d30));
        g.fillEllipse (socket);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawEllipse (socket, 1.0f);

        // The red ink goes by position, not by text, so the warning legend has to stay last.
        printText (g, fonts, legends[i], { led.x, (float) meter.y + 11.5f }, 12.5f,
                   i == METER_LED_COUNT - 1 ? CLIP_INK : PRINT_INK);
    }
}

void printSwitch (juce::Graphics& g, const Fonts& fonts, Box sw, bool legendsOnLeft,
                  const juce::String& title, const juce::String& subtitle)
{
    // Slightly smaller than the switch's box, by 2 pixels at each side and 3 at top and bottom.
    const auto plate = juce::Rectangle<float> ((float) sw.x + 2.0f, (float) sw.y + 3.0f, (float) sw.w - 4.0f, (float) sw.h - 6.0f);
    juce::Path platePath;
    platePath.addRoundedRectangle (plate, 11.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 6, { 1, 2 }).drawForPath (g, platePath);
    juce::ColourGradient steel (juce::Colour (0xff9fa3a8), plate.getX(), plate.getY(),
                                juce::Colour (0xff3f4246), plate.getRight(), plate.getBottom(), false);
    steel.addColour (0.5, juce::Colour (0xff6c7075));
    g.setGradientFill (steel);
    g.fillPath (platePath);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (platePath, juce::PathStrokeType (1.2f));

    // Legends 2, 1, 0 from the top, level with the three knob stops.
    const auto innerTop = (float) (sw.y + SWITCH_MARGIN);
    const auto innerHeight = (float) (sw.h - 2 * SWITCH_MARGIN);
    // The knob takes 0.3 of the inner height, and the stops below depend on that share. If it
    // differs from the knob that is drawn later, the legends no longer stand level with it.
    const auto knobDiameter = 0.3f * innerHeight;
    static const char* legends[] = { "2", "1", "0" };

    for (int stop = 0; stop < 3; ++stop)
    {
        // The outer stops sit half a knob in from the ends, and the middle one halfway between.
        // For an inner height of 100 the knob is 30 and the stops lie at 15, 50 and 85 from the
        // top.
        const auto y = innerTop + knobDiameter * 0.5f + (innerHeight - knobDiameter) * 0.5f * (float) stop;
        const auto edge = legendsOnLeft ? (float) sw.x : (float) sw.right();
        // Mirrors the print to the chosen side: the dash runs from 2 to 8 pixels outside the edge
        // and the numeral is centred at 17.
        const auto dir = legendsOnLeft ? -1.0f : 1.0f;
        g.setColour (PRINT_INK);
        g.drawLine (edge + dir * 2.0f, y, edge + dir * 8.0f, y, 2.0f);
        printText (g, fonts, legends[stop], { edge + dir * 17.0f, y }, 17.0f);
    }

    printText (g, fonts, title, { sw.centreX(), (float) sw.y - 14.0f }, 17.0f, PRINT_INK, 0.1f);
    printText (g, fonts, subtitle, { sw.centreX(), (float) sw.bottom() + 16.0f }, 11.5f, PRINT_INK.withAlpha (0.8f), 0.12f);
}

// A section outline with its title set into the top edge.
void printSection (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> box, const juce::String& title)
{
    // Size and kerning must match the printText call at the end of this function, or the gap will
    // not fit the title.
    const auto font = fonts.font (14.0f, 0.16f);
    const auto titleWidth = font.getStringWidthFloat (title);
    // Leaves 12 pixels free on either side of the title, centred on the frame's top edge.
    const auto gap = juce::Rectangle<float> (titleWidth + 24.0f, 20.0f).withCentre ({ box.getCentreX(), box.getY() });

    {
        juce::Graphics::ScopedSaveState save (g);
        // The frame is kept out of the gap by clipping, because the mottled metal behind it could
        // not be restored by painting over the line. The clip works in whole pixels, so the gap is
        // rounded outward.
        g.excludeClipRegion (gap.getSmallestIntegerContainer());
        g.setColour (PRINT_INK.withAlpha (0.6f));
        g.drawRoundedRectangle (box, 14.0f, 1.6f);
    }

    // Printed after the saved state has been restored; inside the block above, the clip would hide
    // the title itself.
    printText (g, fonts, title, gap.getCentre(), 14.0f, PRINT_INK, 0.16f);
}

void paintFootswitchMount (juce::Graphics& g, const Fonts& fonts)
{
    const auto c = rectOf (FOOTSWITCH).getCentre();

    // Hex nut holding the stomp switch, then its washer.
    juce::Path nut;
    // A corner radius of 53 turned by 30 degrees, which puts flat sides at top and bottom and
    // corners at left and right.
    nut.addPolygon (c, 6, 53.0f, juce::MathConstants<float>::pi / 6.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, { 2, 4 }).drawForPath (g, nut);
    juce::ColourGradient chrome (juce::Colour (0xfff4f4f6), c.x - 40.0f, c.y - 46.0f,
                                 juce::Colour (0xff45474b), c.x + 40.0f, c.y + 46.0f, false);
    // Two stops close together near the middle give a quick step in brightness, which reads as a
    // reflection on chrome.
    chrome.addColour (0.45, juce::Colour (0xffa9acb0));
    chrome.addColour (0.55, juce::Colour (0xff85888c));
    g.setGradientFill (chrome);
    g.fillPath (nut);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (nut, juce::PathStrokeType (1.2f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (juce::Rectangle<float> (94.0f, 94.0f).withCentre (c), 2.0f);

    // Bezel of the bypass LED.
    const auto led = rectOf (BYPASS_LED).getCentre();
    juce::ColourGradient ring (juce::Colour (0xffe9eaec), led.x - 10.0f, led.y - 12.0f,
                               juce::Colour (0xff3e4044), led.x + 10.0f, led.y + 12.0f, false);
    g.setGradientFill (ring);
    g.fillEllipse (juce::Rectangle<float> (34.0f, 34.0f).withCentre (led));
    g.setColour (juce::Colour (0xff101112));
    // The dark disc covers all but a 3.5-pixel ring of the 34-pixel bezel.
    g.fillEllipse (juce::Rectangle<float> (27.0f, 27.0f).withCentre (led));

    printText (g, fonts, "ACTIVE", { c.x, (float) FOOTSWITCH.bottom() + 28.0f }, 17.0f, PRINT_INK, 0.2f);
}

void paintLogo (juce::Graphics& g, const Fonts& fonts)
{
    const auto badge = rectOf (LOGO).reduced (5.0f);
    juce::Path plate;
    plate.addRoundedRectangle (badge, 14.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 7, { 1, 3 }).drawForPath (g, plate);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b2420), badge.getX(), badge.getY(),
                                             juce::Colour (0xff080b0a), badge.getX(), badge.getBottom(), false));
    g.fillPath (plate);
    g.setColour (PRINT_INK);
    // Inset by 4 with the radius reduced from 14 to 10, so the line stays parallel to the badge's
    // edge.
    g.drawRoundedRectangle (badge.reduced (4.0f), 10.0f, 1.6f);

    printText (g, fonts, "OZO", { badge.getCentreX() + 2.0f, badge.getY() + 40.0f }, 56.0f, PRINT_INK, 0.16f);
    g.setColour (juce::Colour (0xffe0813a));
    g.fillRect (juce::Rectangle<float> (96.0f, 2.0f).withCentre ({ badge.getCentreX(), badge.getY() + 67.0f }));
    printText (g, fonts, "Halvesk", { badge.getCentreX(), badge.getY() + 81.0f }, 15.0f, PRINT_INK, 0.3f);
}

void printTitle (juce::Graphics& g, const Fonts& fonts)
{
    printText (g, fonts, "OZO Vantrel Guitar", { 600.0f, 96.0f }, 66.0f, PRINT_INK, 0.02f);

    const auto strap = juce::String::fromUTF8 ("RESONANCE SUPPRESSOR  \xc2\xb7  TUBE CHANNEL STRIP");
    // Measured with the same size and kerning as the print below, because the rules on both sides
    // end relative to it.
    const auto width = fonts.font (15.0f, 0.22f).getStringWidthFloat (strap);
    printText (g, fonts, strap, { 600.0f, 152.0f }, 15.0f, PRINT_INK.withAlpha (0.85f), 0.22f);

    g.setColour (PRINT_INK.withAlpha (0.6f));
    // The rules fill the space between x = 330 and 870, stopping 18 pixels from the text. A strap
    // 300 wide gives 330 to 432 and 768 to 870. Beyond 504 wide there is no room left, and the
    // lines would turn back into the text.
    g.drawLine (330.0f, 152.0f, 600.0f - width * 0.5f - 18.0f, 152.0f, 1.4f);
    g.drawLine (600.0f + width * 0.5f + 18.0f, 152.0f, 870.0f, 152.0f, 1.4f);
}
} // namespace

juce::Image renderFrontPanel (const Fonts& fonts)
{
    juce::Image panel (juce::Image::RGB, ARTWORK_WIDTH, ARTWORK_HEIGHT, true);
    juce::Graphics g (panel);
    g.fillAll (juce::Colours::black);

    // The 2-pixel inset and the rounded corners let the black fill show around the metal.
    paintEnclosure (g, panel.getBounds().toFloat().reduced (2.0f), 42.0f, 7);

    // Each slot angle comes from the screw's position, from about 0.42 radians at the top left to
    // 2.23 at the bottom right, so no two match.
    for (auto corner : { juce::Point<float> (40.0f, 40.0f), juce::Point<float> (1160.0f, 40.0f),
                         juce::Point<float> (40.0f, 860.0f), juce::Point<float> (1160.0f, 860.0f) })
        paintScrew (g, corner, 13.0f, 0.35f + corner.x * 0.0011f + corner.y * 0.0007f);

    printTitle (g, fonts);

    printMeter (g, fonts, INPUT_METER, "INPUT");
    printMeter (g, fonts, OUTPUT_METER, "OUTPUT");

    // Thirty steps over a range of 30 make each tick one unit. The other scales follow the same
    // rule, so a changed range needs a changed step count.
    printKnobScale (g, fonts, IN_GAIN_CENTRE, 30, 5, "-15", "+15");
    printKnobScale (g, fonts, OUT_GAIN_CENTRE, 30, 5, "-15", "+15");
    printText (g, fonts, "GAIN", { (float) IN_GAIN_CENTRE.x, (float) IN_GAIN_CENTRE.y + 92.0f }, 18.0f, PRINT_INK, 0.14f);
    printText (g, fonts, "GAIN", { (float) OUT_GAIN_CENTRE.x, (float) OUT_GAIN_CENTRE.y + 92.0f }, 18.0f, PRINT_INK, 0.14f);

    // The resonance suppressor: depth, delta listen, learn and its lock, routing.
    printSection (g, fonts, { 410.0f, 238.0f, 390.0f, 246.0f }, "RESONANCE SUPPRESSOR");
    printKnobScale (g, fonts, DEPTH_CENTRE, 10, 5, "-10", "0");
    printText (g, fonts, "DEPTH", { (float) DEPTH_CENTRE.x, (float) DEPTH_CENTRE.y - 92.0f }, 16.0f, PRINT_INK, 0.14f);
    printText (g, fonts, "DELTA", { rectOf (LISTEN_BUTTON).getCentreX(), (float) LISTEN_BUTTON.y - 9.0f }, 12.5f, PRINT_INK, 0.16f);
    printText (g, fonts, "ROUTING", { rectOf (PRE_BUTTON).getCentreX(), (float) PRE_BUTTON.y - 9.0f }, 12.5f, PRINT_INK, 0.16f);
    printText (g, fonts, "LOCK", { rectOf (LOCK_BUTTON).getCentreX(), (float) LOCK_BUTTON.bottom() + 9.0f }, 11.5f, PRINT_INK, 0.16f);

    // Tone: three EQ bands and the tube drive.
    printKnobScale (g, fonts, EQ_LOW_CENTRE, 20, 5, "-10", "+10");
    // Tick 10 of 20 is a heavy one in the middle of the sweep and marks zero.
    printKnobScale (g, fonts, EQ_MID_CENTRE, 20, 5, "-10", "+10");
    printKnobScale (g, fonts, EQ_HIGH_CENTRE, 20, 5, "-10", "+10");
    printKnobScale (g, fonts, TUBO_CENTRE, 10, 5, "0", "10");

    // The first entry spells out its pair type so that the list's element type can be deduced; the
    // others follow it.
    for (auto [knob, name] : { std::pair<Spot, const char*> { EQ_LOW_CENTRE, "LOW" }, { EQ_MID_CENTRE, "MID" },
                               { EQ_HIGH_CENTRE, "HIGH" }, { TUBO_CENTRE, "TUBO" } })
        printText (g, fonts, name, { (float) knob.x, (float) knob.y - 88.0f }, 17.0f, PRINT_INK, 0.14f);

    printSwitch (g, fonts, HPF_SWITCH, true, "HPF", "LOW CUT");
    printSwitch (g, fonts, LPF_SWITCH, false, "LPF", "HIGH CUT");

    // Drawn before the windows, since it reaches 3 pixels past them at the sides and 2 above and
    // below and would otherwise cover them.
    paintRecess (g, rectOf (TUBE_WINDOWS).expanded (3.0f, 2.0f), 12.0f);
    // The panel carries the dark tubes. The glowing ones are written as a separate picture by the
    // tool's main function.
    paintTubeWindows (g, rectOf (TUBE_WINDOWS), false);

    paintFootswitchMount (g, fonts);
    paintLogo (g, fonts);

    return panel;
}
} // namespace Artwork
