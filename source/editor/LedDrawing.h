#pragma once

#include <juce_graphics/juce_graphics.h>

// One round LED, mixed from its off colour (level 0) to its on colour
// (level 1), with a soft glow around it once it is lit at all.
void drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter,
              juce::Colour onColour, juce::Colour offColour, float level);
