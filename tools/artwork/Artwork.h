#pragma once

#include <juce_graphics/juce_graphics.h>

// The pedal's pictures, drawn from scratch with JUCE's software renderer.
// Everything that is printed on the enclosure shares the helpers below, so
// the front and back panels look like the same piece of powder-coated metal.
namespace Artwork
{
// The enclosure's colour family. The editor falls back to a plain fill of
// 0xff1c6b4f when the front picture is missing, so the coat is built around it.
inline const juce::Colour ENCLOSURE_GREEN { 0xff1c6b4f };
inline const juce::Colour PRINT_INK { 0xfff2ead2 };
inline const juce::Colour WINDOW_BLACK { 0xff0b100e };

struct Fonts
{
    juce::Typeface::Ptr bold;

    juce::Font font (float height, float extraKerning = 0.0f) const;
};

// Text printed on the metal, centred on a point.
void printText (juce::Graphics& g, const Fonts& fonts, const juce::String& text,
                juce::Point<float> centre, float height, juce::Colour ink = PRINT_INK,
                float extraKerning = 0.0f);

// Text printed into a box with the given justification.
void printText (juce::Graphics& g, const Fonts& fonts, const juce::String& text,
                juce::Rectangle<float> area, float height, juce::Justification justification,
                juce::Colour ink = PRINT_INK, float extraKerning = 0.0f);

// Point at distance d from c in direction a (radians clockwise from straight up).
juce::Point<float> polar (juce::Point<float> c, float a, float d);

// A powder-coated, slightly mottled metal face inside a rounded enclosure
// outline, with the bevel and edge darkening of a die-cast box seen from above.
void paintEnclosure (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, int randomSeed);

// A cross-head screw sunk into the enclosure.
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// A recessed dark window (meters, tube windows) with a soft inner shadow.
void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// The five tube windows; `lit` gives the glowing version.
void paintTubeWindows (juce::Graphics& g, juce::Rectangle<float> area, bool lit);

juce::Image renderFrontPanel (const Fonts& fonts);
juce::Image renderBackPanel (const Fonts& fonts);
juce::Image renderTubeStrip (bool lit);
juce::Image renderPadlock (bool locked);

// The standalone app's icon, square, with a transparent surround.
juce::Image renderAppIcon (const Fonts& fonts, int size);
} // namespace Artwork
