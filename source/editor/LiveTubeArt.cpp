/*
 * Renders the strip and the bloom into images at physical resolution, keeps them as layers, and
 * blends them at the current opacities. Painting checks each layer just before use and renders it
 * again if it does not match, then draws the strip first and the bloom over it. Each layer records
 * the pixel position and scale that drawing needs to put it back in place.
 */
#include "editor/LiveTubeArt.h"

template <typename Paint>
LiveTubeArt::Layer LiveTubeArt::render (juce::Rectangle<float> area, float physicalScale, Paint&& paintArt)
{
    Layer layer;
    layer.scale = physicalScale;
    // Rounding outwards keeps partly covered edge pixels and gives the layer a whole-pixel origin.
    layer.pixels = area.transformedBy (juce::AffineTransform::scale (physicalScale)).getSmallestIntegerContainer();
    // An empty area still gets a one-pixel image, because an image needs a positive size.
    layer.image = juce::Image (juce::Image::ARGB, juce::jmax (1, layer.pixels.getWidth()), juce::jmax (1, layer.pixels.getHeight()), true);

    juce::Graphics g (layer.image);
    // The transform added last applies first: art coordinates are scaled to pixels, then shifted
    // so the layer's corner lands at 0, 0.
    g.addTransform (juce::AffineTransform::translation ((float) -layer.pixels.getX(), (float) -layer.pixels.getY()));
    g.addTransform (juce::AffineTransform::scale (physicalScale));
    paintArt (g);
    return layer;
}

void LiveTubeArt::draw (juce::Graphics& g, const Layer& layer, float physicalScale, float opacity)
{
    g.setOpacity (opacity);
    // Dividing by the scale cancels the scale already in the target context, so one image pixel
    // covers one physical pixel.
    g.drawImageTransformed (layer.image, juce::AffineTransform::translation ((float) layer.pixels.getX(), (float) layer.pixels.getY())
                                             .scaled (1.0f / physicalScale));
    g.setOpacity (1.0f);
}

juce::Rectangle<float> LiveTubeArt::bloomAreaAround (juce::Rectangle<float> windows) noexcept
{
    // Windows 200 wide give r = 85 and a box of 306 by 221; the height of the windows affects only
    // the centre.
    const auto r = 0.425f * windows.getWidth();
    return { windows.getCentreX() - 1.8f * r, windows.getCentreY() - 1.3f * r, 3.6f * r, 2.6f * r };
}

void LiveTubeArt::paintBloom (juce::Graphics& g, juce::Rectangle<float> windows, float strength)
{
    const auto cx = windows.getCentreX(), cy = windows.getCentreY();
    const auto r = 0.425f * windows.getWidth();

    juce::ColourGradient inner (juce::Colour ((juce::uint8) 255, (juce::uint8) 179, (juce::uint8) 71, 0.22f * strength), cx, cy,
                                juce::Colour ((juce::uint8) 255, (juce::uint8) 179, (juce::uint8) 71, 0.0f), cx, cy - r, true);
    inner.addColour (0.4, juce::Colour ((juce::uint8) 255, (juce::uint8) 140, (juce::uint8) 26, 0.14f * strength));
    g.setGradientFill (inner);
    g.fillEllipse (cx - 1.1f * r, cy - 0.8f * r, 2.2f * r, 1.6f * r);

    juce::ColourGradient outer (juce::Colour ((juce::uint8) 255, (juce::uint8) 157, (juce::uint8) 61, 0.08f * strength), cx, cy,
                                juce::Colour ((juce::uint8) 255, (juce::uint8) 157, (juce::uint8) 61, 0.0f), cx, cy - 1.8f * r, true);
    g.setGradientFill (outer);
    g.fillEllipse (bloomAreaAround (windows));
}

void LiveTubeArt::paint (juce::Graphics& g, const juce::Image& litStrip, juce::Rectangle<float> windows,
                         float physicalScale, float glow, float bloom, bool keep)
{
    // Each is drawn when it is first needed at this scale: a dark strip costs nothing.
    if (litStrip.isValid() && glow > 0.001f)
    {
        // A fresh layer has scale 0, so the first use renders. Later matches rest on the scale and
        // the image object's address alone, so moved windows or repainted strip pixels need keep
        // to be false.
        if (! keep || ! (strip.scale == physicalScale) || strip.source != &litStrip)
        {
            strip = render (windows, physicalScale, [&] (juce::Graphics& art)
                            { art.drawImage (litStrip, windows, juce::RectanglePlacement::stretchToFit); });
            strip.source = &litStrip;
        }
        draw (g, strip, physicalScale, glow);
    }

    if (bloom > 0.001f)
    {
        // Every alpha in the bloom is proportional to strength, so one full-strength picture can
        // be dimmed by opacity as the flicker changes.
        if (! keep || ! (fullBloom.scale == physicalScale))
            fullBloom = render (bloomAreaAround (windows), physicalScale, [&] (juce::Graphics& art) { paintBloom (art, windows, 1.0f); });
        draw (g, fullBloom, physicalScale, bloom);
    }
}
