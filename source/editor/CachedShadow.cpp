#include "editor/CachedShadow.h"

void CachedShadow::setCaching (bool shouldCache)
{
    caching = shouldCache;
    mask = {};
}

void CachedShadow::drawForPath (juce::Graphics& g, const juce::Path& path, const juce::DropShadow& shadow)
{
    // The area juce::DropShadow blurs over: the path's pixels moved by the
    // offset, grown by the radius, cut down to the clip.
    const auto whole = (path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 1);
    const auto area = whole.getIntersection (g.getClipBounds().expanded (shadow.radius + 1));

    if (! caching || area != whole || area.getWidth() <= 2 || area.getHeight() <= 2)
    {
        shadow.drawForPath (g, path);
        return;
    }

    if (! mask.isValid() || maskRadius != shadow.radius || maskOffset != shadow.offset || ! (maskPath == path))
    {
        // A white shadow drawn alone into an empty alpha image leaves exactly
        // the blurred mask behind: covering an empty pixel at level m with
        // opaque white gives m again.
        mask = juce::Image (juce::Image::SingleChannel, whole.getWidth(), whole.getHeight(), true);
        juce::Graphics maskGraphics (mask);
        maskGraphics.setOrigin (-whole.getPosition());
        juce::DropShadow (juce::Colours::white, shadow.radius, shadow.offset).drawForPath (maskGraphics, path);

        maskPath = path;
        maskRadius = shadow.radius;
        maskOffset = shadow.offset;
        ++maskBuilds;
    }

    // The same two calls juce::DropShadow ends with.
    g.setColour (shadow.colour);
    g.drawImageAt (mask, whole.getX(), whole.getY(), true);
}
