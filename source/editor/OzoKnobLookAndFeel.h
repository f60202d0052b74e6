#pragma once

#include "editor/CachedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Draws every knob of the pedal: a disc lit from the upper left with a soft
// drop shadow, a specular spot, a thin dark rim and a red pointer bar. Sizes
// are fixed pixels of the 1200 x 900 artwork; the canvas scales them.
//
// Three component properties of each slider tune the shading, so one object
// serves both the grey knobs and the flat blue depth knob:
//   "flatShading"  (bool, default false)  no middle stop, no lower-right shade
//   "noBrightSide" (bool, default false)  no brightened upper-left colour
//   "specAlpha"    (number, default 0.6)  opacity of the white spot
//
// The body (shadow, disc, spot, rim) never moves; only the pointer turns.
// The canvas keeps the bodies in its static layer and, while it paints, asks
// for the pointer alone through setLayers.
class OzoKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OzoKnobLookAndFeel() = default;

    enum class Layers
    {
        bodyAndPointer, // the default: the whole knob
        bodyOnly,
        pointerOnly
    };

    // Which parts drawRotarySlider paints for this slider from now on.
    static void setLayers (juce::Slider& slider, Layers layers);
    static Layers getLayers (const juce::Slider& slider);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

    // How far from its centre a knob paints anything: the 54-pixel body, the
    // shadow's offset of (3, 5) and the tail of its blur, with room to spare.
    static constexpr float PAINTED_REACH = 80.0f;

    // Every knob has the same body in its own pixels, so they share one shadow.
    CachedShadow bodyShadow;

private:
    void drawBody (juce::Graphics& g, juce::Point<float> centre, juce::Slider& slider);
    static void drawPointer (juce::Graphics& g, juce::Point<float> centre, float angle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzoKnobLookAndFeel)
};
