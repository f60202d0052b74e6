#pragma once

#include <juce_graphics/juce_graphics.h>

// The lit tube strip and the warm bloom around it, the art that moves on
// every tick while the tubes glow. Both are drawn once at the window's pixel
// scale (the strip resampled, the bloom's gradients at full strength) and
// then only blended, whole-pixel aligned, at the flicker's opacity: a tick
// costs a copy instead of a resampling and two radial gradients.
class LiveTubeArt
{
public:
    // `windows` is the strip's area, in the coordinates `g` draws in, which
    // scale by `physicalScale` onto whole pixels. `glow` is the strip's opacity, `bloom` the bloom's
    // strength (0 leaves it out). Without `keep` the art is drawn afresh.
    void paint (juce::Graphics& g, const juce::Image& litStrip, juce::Rectangle<float> windows,
                float physicalScale, float glow, float bloom, bool keep);

    // The bloom at full strength: two radial gradients, each within its ellipse.
    static void paintBloom (juce::Graphics& g, juce::Rectangle<float> windows, float strength);

    // The box of the bloom's outer ellipse, which holds the inner one.
    static juce::Rectangle<float> bloomAreaAround (juce::Rectangle<float> windows) noexcept;

private:
    struct Layer
    {
        juce::Image image;
        juce::Rectangle<int> pixels;          // where it lands, in physical pixels
        float scale = 0.0f;                   // the pixel scale it was drawn at; 0: not drawn
        const juce::Image* source = nullptr;  // the strip picture it was drawn from
    };

    template <typename Paint>
    static Layer render (juce::Rectangle<float> area, float physicalScale, Paint&& paintArt);
    static void draw (juce::Graphics& g, const Layer& layer, float physicalScale, float opacity);

    Layer strip, fullBloom;
};
