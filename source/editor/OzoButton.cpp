/*
 * Draws a caption on a rounded face, with a glow behind it while the button is lit. hitTest and
 * paintButton both inset by GLOW_MARGIN, so the clickable area and the painted face stay aligned.
 * Storing a new typeface, caption or colour does not repaint by itself.
 */
#include "editor/OzoButton.h"

namespace
{
const juce::Colour UNLIT_FACE { 0xff5d6e69 };

juce::Font captionFont (const juce::Typeface::Ptr& typeface, float height)
{
   #if JUCE_MAJOR_VERSION >= 8
    return typeface != nullptr ? juce::Font (juce::FontOptions (typeface).withHeight (height))
                               : juce::Font (juce::FontOptions (height, juce::Font::bold));
   #else
    return typeface != nullptr ? juce::Font (typeface).withHeight (height)
                               : juce::Font (height, juce::Font::bold);
   #endif
}
} // namespace

OzoButton::OzoButton (const juce::String& name)
    : juce::Button (name), caption (name)
{
}

void OzoButton::setCaptionTypeface (juce::Typeface::Ptr typeface)
{
    // Null is accepted: captionFont then falls back to the default font in bold.
    captionTypeface = std::move (typeface);
}

bool OzoButton::hitTest (int x, int y)
{
    // A button of 100 x 50 has an 88 x 38 face at (6, 6), so x from 6 to 93 and y from 6 to 43
    // count as hits.
    return getLocalBounds().reduced (GLOW_MARGIN).contains (x, y);
}

void OzoButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto margin = (float) GLOW_MARGIN;
    // The size is held at zero when the button is narrower or lower than its two margins.
    const juce::Rectangle<float> face (margin, margin,
                                       juce::jmax ((float) getWidth() - 2.0f * margin, 0.0f),
                                       juce::jmax ((float) getHeight() - 2.0f * margin, 0.0f));
    const bool lit = forceLit || getToggleState();
    const auto base = lit ? litColour : UNLIT_FACE;

    // The glow is painted before the face, which then covers its middle and leaves just the rim.
    if (lit)
    {
        juce::Path glowPath;
        glowPath.addRoundedRectangle (face, 8.0f);
        glow.drawForPath (g, glowPath, juce::DropShadow (litColour.withAlpha (0.85f), 10, { 0, 0 }));
    }

    g.setGradientFill (juce::ColourGradient (lit ? base.brighter (0.5f) : base.brighter (0.08f), face.getCentreX(), margin,
                                             base.darker (0.35f), face.getCentreX(), margin + face.getHeight(), false));
    g.fillRoundedRectangle (face, 8.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (face, 8.0f, 1.6f);

    g.setColour (lit && whiteCaptionWhenLit ? juce::Colours::white : juce::Colours::black);
    g.setFont (captionFont (captionTypeface, CAPTION_HEIGHT));
    g.drawText (caption, face, juce::Justification::centred, true);
}
