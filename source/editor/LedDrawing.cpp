/*
 * Draws an LED in layers, glow, shaded body and outline, with every colour but the outline's
 * derived from one mix of off and on.
 */
#include "editor/LedDrawing.h"

void drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter,
              juce::Colour onColour, juce::Colour offColour, float level)
{
    const auto cx = centre.x, cy = centre.y, d = diameter;
    const auto c = offColour.interpolatedWith (onColour, level);

    if (level > 0.02f)
    {
        // The glow's alpha scales with level up to 0.385 and fades out one diameter from the
        // centre, inside the 1.15-diameter ellipse, so no edge shows.
        g.setGradientFill (juce::ColourGradient (c.withAlpha (level * 0.385f), cx, cy,
                                                 c.withAlpha (0.0f), cx, cy - d, true));
        g.fillEllipse (cx - 1.15f * d, cy - 1.15f * d, 2.3f * d, 2.3f * d);
    }

    g.setGradientFill (juce::ColourGradient (c.brighter (0.6f), cx - 0.18f * d, cy - 0.22f * d,
                                             c.darker (0.35f), cx + 0.25f * d, cy + 0.3f * d, true));
    g.fillEllipse (cx - d * 0.5f, cy - d * 0.5f, d, d);

    g.setColour (juce::Colour (0xff000000));
    g.drawEllipse (cx - d * 0.5f, cy - d * 0.5f, d, d, 1.0f);
}
