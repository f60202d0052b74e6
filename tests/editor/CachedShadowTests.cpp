// A kept shadow mask must fill exactly the pixels a fresh juce::DropShadow
// fills, at every scale and clip the editor paints with, and be blurred
// anew exactly when the shape or the shadow's size changes.
#include "EditorTestSupport.h"
#include "editor/CachedShadow.h"

#include <gtest/gtest.h>

namespace
{
struct Paint
{
    const char* what;
    juce::Rectangle<float> shape;
    bool rounded;          // a rounded rectangle, else an ellipse
    int radius;
    juce::Point<int> offset;
    float scale;
    juce::Rectangle<int> clip; // physical pixels; empty: the whole image
    bool blursAnew;
};

// One shadow object sees the rows in order, as a control's paint calls would.
const Paint PAINTS[] = {
    { "first paint", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 1.0f, {}, true },
    { "the same again", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 1.0f, {}, false },
    { "window at 650 wide", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 0.5416667f, {}, false },
    { "window at 1000 wide", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 0.8333333f, {}, false },
    { "display at 200 %", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 1.6666666f, {}, false },
    { "a repaint cutting through the shadow", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 1.0f, { 0, 0, 90, 160 }, false },
    { "a repaint clear of the shadow's area", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 11, { 3, 5 }, 1.0f, { 0, 0, 160, 160 }, false },
    { "pressed: a smaller shadow", { 20.0f, 20.0f, 108.0f, 108.0f }, false, 4, { 0, 1 }, 0.8333333f, {}, true },
    { "moved by a fraction of a pixel", { 20.5f, 20.25f, 108.0f, 108.0f }, false, 4, { 0, 1 }, 0.8333333f, {}, true },
    { "another shape with the same bounds", { 20.5f, 20.25f, 108.0f, 108.0f }, true, 4, { 0, 1 }, 0.8333333f, {}, true },
    { "a glow around it", { 20.5f, 20.25f, 108.0f, 108.0f }, true, 10, { 0, 0 }, 0.4f, {}, true },
};

juce::Image paintWith (const Paint& p, const std::function<void (juce::Graphics&, const juce::Path&, const juce::DropShadow&)>& draw)
{
    juce::Image image (juce::Image::ARGB, 160, 160, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff3a6b52));

    if (! p.clip.isEmpty())
        g.reduceClipRegion (p.clip);

    g.addTransform (juce::AffineTransform::scale (p.scale));

    juce::Path path;
    if (p.rounded)
        path.addRoundedRectangle (p.shape, 8.0f);
    else
        path.addEllipse (p.shape);

    draw (g, path, juce::DropShadow (juce::Colours::black.withAlpha (0.5f), p.radius, p.offset));
    return image;
}
} // namespace

using editortest::differingPixels;

TEST (CachedShadow, FillsTheSamePixelsAsAFreshDropShadowAndBlursAnewOnlyWhenTheShapeChanges)
{
    CachedShadow kept;

    for (const auto& p : PAINTS)
    {
        const auto buildsBefore = kept.getMaskBuilds();
        const auto cached = paintWith (p, [&kept] (auto& g, auto& path, auto& shadow) { kept.drawForPath (g, path, shadow); });
        const auto fresh = paintWith (p, [] (auto& g, auto& path, auto& shadow) { shadow.drawForPath (g, path); });

        EXPECT_EQ (differingPixels (cached, fresh), 0) << p.what;
        EXPECT_EQ (kept.getMaskBuilds() - buildsBefore, p.blursAnew ? 1 : 0) << p.what;
    }
}
