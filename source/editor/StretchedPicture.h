#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws an RGB picture stretched over `area` into an RGB `target` whose
// pixels are `physicalScale` times the coordinates of `area`, with exactly
// the pixels juce::Graphics::drawImage (picture, area, stretchToFit) gives
// there at JUCE's default resampling quality: the same coverage of the edge
// pixels (JUCE's own edge table), the same bilinear weights and rounding.
// What JUCE does for any transform, pixel by pixel, is done here for a
// picture that is only scaled: the source column and weights of each run
// are worked out once and reused on every row. Resizing the editor redraws
// the panel photograph this way, in a fraction of the time.
// Returns false, drawing nothing, for anything but RGB onto RGB, and at the
// picture's own size (where JUCE copies rather than resamples).
bool drawStretchedPicture (juce::Image& target, float physicalScale, const juce::Image& picture,
                           juce::Rectangle<float> area);
