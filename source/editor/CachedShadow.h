#pragma once

#include <juce_graphics/juce_graphics.h>

// A drop shadow that keeps its blurred mask while the shape stays the same.
// Blurring is most of what a shadow costs, and the controls' shapes change
// only when their state does, so a repaint usually just fills the kept mask
// with the shadow colour, exactly as juce::DropShadow fills its fresh one.
// The mask lives in the caller's own coordinates, so it survives resizes.
//
// A repaint whose clip cuts into the shadow's area is drawn by
// juce::DropShadow itself: its blur then sees a smaller area, and the cut
// picture is the framework's.
class CachedShadow
{
public:
    CachedShadow() = default;

    void drawForPath (juce::Graphics& g, const juce::Path& path, const juce::DropShadow& shadow);

    // On by default; off blurs afresh on every call, as juce::DropShadow does.
    void setCaching (bool shouldCache);

    // How often a mask has been blurred for reuse.
    int getMaskBuilds() const noexcept { return maskBuilds; }

private:
    bool caching = true;
    juce::Image mask;
    juce::Path maskPath;
    int maskRadius = 0;
    juce::Point<int> maskOffset;
    int maskBuilds = 0;
};
