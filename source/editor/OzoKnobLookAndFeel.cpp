/*
 * Paints a slider as a round knob in two separable steps, body and then pointer. drawRotarySlider
 * reads from a property kept on the slider which steps to run, so one look-and-feel object can
 * treat its sliders differently. The body is built from back to front: shadow, shaded disc, white
 * spot, lower-right shade, rim. The width and height passed in serve just to find the centre.
 */
#include "editor/OzoKnobLookAndFeel.h"

namespace
{
// The light comes from the upper left; its opposite is the lower right.
constexpr float LIGHT_ANGLE = -0.78f;
constexpr float SHADE_ANGLE = 2.3615928f;
constexpr float BODY_RADIUS = 54.0f;

const juce::Identifier LAYERS_PROPERTY { "knobLayers" };

juce::Point<float> polar (float cx, float cy, float angle, float distance)
{
    return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
}
} // namespace

void OzoKnobLookAndFeel::setLayers (juce::Slider& slider, Layers layers)
{
    // Setting the property asks for no repaint; that is left to the caller.
    slider.getProperties().set (LAYERS_PROPERTY, (int) layers);
}

OzoKnobLookAndFeel::Layers OzoKnobLookAndFeel::getLayers (const juce::Slider& slider)
{
    return (Layers) (int) slider.getProperties().getWithDefault (LAYERS_PROPERTY, (int) Layers::bodyAndPointer);
}

void OzoKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle,
                                           float rotaryEndAngle, juce::Slider& slider)
{
    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    const auto layers = getLayers (slider);

    if (layers != Layers::pointerOnly)
        drawBody (g, centre, slider);

    // With a sweep from 1.2 pi to 2.8 pi, a proportion of 0.5 gives 2 pi: straight up.
    if (layers != Layers::bodyOnly)
        drawPointer (g, centre, rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle));
}

void OzoKnobLookAndFeel::drawBody (juce::Graphics& g, juce::Point<float> centre, juce::Slider& slider)
{
    const auto cx = centre.x, cy = centre.y;
    const juce::Rectangle<float> body (cx - BODY_RADIUS, cy - BODY_RADIUS, 2.0f * BODY_RADIUS, 2.0f * BODY_RADIUS);

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId, false);
    const auto& properties = slider.getProperties();
    const bool flat = properties["flatShading"];
    const bool noBright = properties["noBrightSide"];
    const auto specAlpha = (float) static_cast<double> (properties.getWithDefault ("specAlpha", 0.6));

    juce::Path bodyPath;
    bodyPath.addEllipse (body);
    bodyShadow.drawForPath (g, bodyPath, juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 11, { 3, 5 }));

    // The two points lie opposite each other, so the radial gradient is centred on lit with a
    // radius of 113.4, and its 0.5 stop passes through the knob's centre.
    const auto lit = polar (cx, cy, LIGHT_ANGLE, 56.7f);
    const auto shaded = polar (cx, cy, SHADE_ANGLE, 56.7f);
    juce::ColourGradient shading (noBright ? fill : fill.brighter (0.55f), lit.x, lit.y,
                                  flat ? fill : fill.darker (0.55f), shaded.x, shaded.y, true);
    if (! flat)
        shading.addColour (0.5, fill);
    g.setGradientFill (shading);
    g.fillEllipse (body);

    const auto spot = polar (cx, cy, LIGHT_ANGLE, 22.68f);
    const auto spotEdge = polar (cx, cy, LIGHT_ANGLE, 51.3f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (specAlpha), spot.x, spot.y,
                                             juce::Colours::white.withAlpha (0.0f), spotEdge.x, spotEdge.y, true));
    g.fillEllipse (body);

    if (! flat)
    {
        // The black fades out over 27 pixels, ending at the knob's centre, so the lit half gets
        // none of it.
        const auto shade = polar (cx, cy, SHADE_ANGLE, 27.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.3f), shade.x, shade.y,
                                                 juce::Colours::transparentBlack, cx, cy, true));
        g.fillEllipse (body);
    }

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (body, 1.4f);
}

void OzoKnobLookAndFeel::drawPointer (juce::Graphics& g, juce::Point<float> centre, float angle)
{
    // The pointer bar runs from 32.4 to 57.24 pixels out, just past the rim.
    juce::Path pointer;
    pointer.addRoundedRectangle (-3.4f, -57.24f, 6.8f, 24.84f, 3.0f);
    g.setColour (juce::Colour (0xffcc2020));
    // The bar is built pointing up around the origin, so it must be rotated before it is moved;
    // the other order would swing it around the component's corner.
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));
}
