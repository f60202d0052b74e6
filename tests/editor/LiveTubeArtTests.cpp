// The tube strip and bloom drawn once and blended on each tick must look as
// drawing them directly does (within the rounding of blending twice), land
// on the same pixels at every scale the editor paints with, and follow the
// flicker's opacity.
#include "editor/LiveTubeArt.h"

#include <gtest/gtest.h>

namespace
{
const juce::Rectangle<float> windows { 120.0f, 90.0f, 160.0f, 44.0f };

// A stand-in for the lit strip picture: warm bands with soft edges, and a
// transparent margin, at a resolution that is resampled at every scale.
juce::Image litStrip()
{
    juce::Image strip (juce::Image::ARGB, 357, 101, true);
    juce::Graphics g (strip);
    for (int i = 0; i < 5; ++i)
    {
        juce::ColourGradient glow (juce::Colour (0xffffc25a), 35.0f + 70.0f * (float) i, 50.0f,
                                   juce::Colour (0x00ff7a00), 35.0f + 70.0f * (float) i, 5.0f, true);
        g.setGradientFill (glow);
        g.fillRoundedRectangle (8.0f + 70.0f * (float) i, 6.0f, 54.0f, 89.0f, 12.0f);
    }
    return strip;
}

juce::Image canvas (float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::RGB, (int) std::ceil (400.0f * scale), (int) std::ceil (230.0f * scale), false);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1c6b4f));
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

struct Difference
{
    int largestChannel = 0;
    int pixelsChanged = 0; // against the plain background, in the first picture
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            d.largestChannel = std::max ({ d.largestChannel, std::abs (ca.getRed() - cb.getRed()),
                                           std::abs (ca.getGreen() - cb.getGreen()), std::abs (ca.getBlue() - cb.getBlue()) });
            d.pixelsChanged += ca != juce::Colour (0xff1c6b4f) ? 1 : 0;
        }
    return d;
}
} // namespace

TEST (LiveTubeArt, LooksAsDrawingItDirectlyAtEveryScale)
{
    const auto strip = litStrip();

    for (const float scale : { 0.5416667f, 0.8333333f, 1.0f, 1.25f, 2.0f })
        for (const auto& [glow, bloom] : { std::pair { 0.4f, 0.0f }, std::pair { 0.91f, 0.1f }, std::pair { 0.93f, 0.3f },
                                            std::pair { 0.95f, 0.5f }, std::pair { 0.97f, 0.7f }, std::pair { 1.0f, 1.0f } })
        {
            SCOPED_TRACE (juce::String (scale) + " glow " + juce::String (glow) + " bloom " + juce::String (bloom));
            LiveTubeArt art;
            const auto blended = canvas (scale, [&] (juce::Graphics& g)
                                         { art.paint (g, strip, windows, scale, glow, bloom, true); });
            const auto direct = canvas (scale, [&] (juce::Graphics& g)
            {
                g.setOpacity (glow);
                g.drawImage (strip, windows, juce::RectanglePlacement::stretchToFit);
                g.setOpacity (1.0f);
                if (bloom > 0.0f)
                    LiveTubeArt::paintBloom (g, windows, bloom);
            });

            const auto difference = compare (blended, direct);
            // Blending a picture drawn once rounds where drawing it directly
            // does not: the gradients' 8-bit alpha scaled by the opacity, then
            // each of the two overlapping bloom ellipses blended. A few steps
            // per channel at most, too little to see.
            EXPECT_LE (difference.largestChannel, 3);
            EXPECT_GT (difference.pixelsChanged, (int) (windows.getWidth() * windows.getHeight() * scale * scale * 0.5f));
        }
}

TEST (LiveTubeArt, KeptArtFollowsTheFlickerAndTheScale)
{
    const auto strip = litStrip();
    LiveTubeArt kept;

    for (const float scale : { 1.0f, 1.0f, 0.8333333f, 2.0f, 1.0f })
        for (const float glow : { 0.3f, 0.97f, 0.91f })
        {
            const auto bloom = juce::jlimit (0.0f, 1.0f, (glow - 0.9f) / 0.1f);
            LiveTubeArt fresh;
            const auto fromKept = canvas (scale, [&] (juce::Graphics& g)
                                          { kept.paint (g, strip, windows, scale, glow, bloom, true); });
            const auto fromFresh = canvas (scale, [&] (juce::Graphics& g)
                                           { fresh.paint (g, strip, windows, scale, glow, bloom, false); });
            EXPECT_EQ (compare (fromKept, fromFresh).largestChannel, 0) << scale << " " << glow;
        }
}
