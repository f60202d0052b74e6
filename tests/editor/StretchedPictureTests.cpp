// The panel photograph resampled by our own loop must give exactly the
// pixels JUCE's drawImage gives, edges included, at every size and display
// scale the editor can be drawn at, shrinking and enlarging.
#include "EditorTestSupport.h"
#include "editor/StretchedPicture.h"

#include <gtest/gtest.h>

namespace
{
using editortest::differingPixels;

// Noise shows every rounding difference; smooth pictures would hide them.
juce::Image noisePicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    // The fixed seed gives the same noise on each run, so a failing case can be repeated.
    juce::Random random (17);
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return picture;
}

// The image reaches from the origin to the area's far corner, with 3 spare pixels so that drawing
// past the edge shows up as a difference. An area at 3.3 that is 101.6 wide ends at 104.9, which
// makes 105 + 3 = 108 pixels.
juce::Image backdrop (juce::Rectangle<float> area, float scale)
{
    const auto size = area.getBottomRight().transformedBy (juce::AffineTransform::scale (scale));
    juce::Image image (juce::Image::RGB, (int) std::ceil (size.x) + 3, (int) std::ceil (size.y) + 3, false);
    // The image is created uncleared, so it must be filled: both pictures need the same pixels
    // outside the area and under its partly covered edges.
    juce::Graphics (image).fillAll (juce::Colour (0xff000000));
    return image;
}

struct Case
{
    const char* what;
    juce::Point<int> pictureSize;
    juce::Rectangle<float> area;
    float scale;
};

// Areas are in units before scaling. 651 x 488 at 1.25 is 813.75 x 610 pixels, so its right edge
// falls inside a pixel.
const Case CASES[] = {
    { "the panel at the opening size", { 1200, 900 }, { 0.0f, 0.0f, 650.0f, 487.0f }, 1.0f },
    { "the panel at 1000 x 750", { 1200, 900 }, { 0.0f, 0.0f, 1000.0f, 750.0f }, 1.0f },
    { "the panel at the smallest size", { 1200, 900 }, { 0.0f, 0.0f, 480.0f, 360.0f }, 1.0f },
    { "a resize step", { 1200, 900 }, { 0.0f, 0.0f, 996.0f, 747.0f }, 1.0f },
    { "display scaled 150 %", { 1200, 900 }, { 0.0f, 0.0f, 480.0f, 360.0f }, 1.5f },
    { "display scaled 125 %, odd size", { 1200, 900 }, { 0.0f, 0.0f, 651.0f, 488.0f }, 1.25f },
    { "enlarged on a 200 % display", { 1200, 900 }, { 0.0f, 0.0f, 1000.0f, 750.0f }, 2.0f },
    { "fractional edges away from the origin", { 300, 200 }, { 3.3f, 2.7f, 101.6f, 77.1f }, 1.0f },
    { "a small picture enlarged a lot", { 37, 23 }, { 0.5f, 1.25f, 333.0f, 207.5f }, 1.0f },
    { "shrunk, scaled by 0.8", { 300, 200 }, { 0.0f, 0.0f, 250.0f, 180.0f }, 0.8f },
};
} // namespace

TEST (StretchedPicture, GivesJucesPixelsAtEverySizeAndScale)
{
    for (const auto& c : CASES)
    {
        SCOPED_TRACE (c.what);
        const auto picture = noisePicture (c.pictureSize.x, c.pictureSize.y);

        auto expected = backdrop (c.area, c.scale);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.drawImage (picture, c.area, juce::RectanglePlacement::stretchToFit);
        }

        auto drawn = backdrop (c.area, c.scale);
        // False means nothing was resampled, and comparing the bare backdrop would say little, so
        // the test stops here.
        ASSERT_TRUE (drawStretchedPicture (drawn, c.scale, picture, c.area));
        EXPECT_EQ (differingPixels (drawn, expected), 0);
    }
}

TEST (StretchedPicture, LeavesWhatItDoesNotResampleToJuce)
{
    const auto picture = noisePicture (120, 90);
    auto target = backdrop ({ 0.0f, 0.0f, 120.0f, 90.0f }, 1.0f);
    // A plain juce::Image copy shares its pixels with the original, so only a real copy can show
    // whether the target changed.
    const auto before = target.createCopy();

    // The picture's own size: JUCE copies it; an ARGB target: not ours.
    EXPECT_FALSE (drawStretchedPicture (target, 1.0f, picture, { 0.0f, 0.0f, 120.0f, 90.0f }));
    juce::Image argb (juce::Image::ARGB, 100, 80, true);
    // Half the picture's size would need resampling, so the target's format is what makes this
    // call return false.
    EXPECT_FALSE (drawStretchedPicture (argb, 1.0f, picture, { 0.0f, 0.0f, 60.0f, 45.0f }));
    EXPECT_EQ (differingPixels (target, before), 0);
}
