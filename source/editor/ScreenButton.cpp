/*
 * Paints a button in one colour over dark glass, with toggle state, press, hover, focus and
 * disabling changing its fill, outline or opacity.
 */
#include "editor/ScreenButton.h"

namespace
{
const juce::Colour LIT { 0xff5fe3a8 };
const juce::Colour GLASS { 0xff0c1412 };
} // namespace

ScreenButton::ScreenButton (const juce::String& name) : juce::Button (name)
{
    setButtonText (name);
    setWantsKeyboardFocus (true);
}

void ScreenButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The inset leaves room inside the bounds for the outer half of the thickest outline, 1.1
    // pixels.
    const auto area = getLocalBounds().toFloat().reduced (1.5f);
    const bool lit = getToggleState() || down;
    const auto colour = isEnabled() ? LIT : LIT.withAlpha (0.35f);

    g.setColour (lit ? colour : colour.withAlpha (highlighted ? 0.22f : 0.0f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (area, 4.0f, hasKeyboardFocus (false) ? 2.2f : 1.4f);
    // Text over the fill turns dark to stay readable.
    g.setColour (lit ? GLASS : colour);
    g.setFont (typeface != nullptr ? juce::Font (typeface).withHeight (14.0f) : juce::Font (14.0f, juce::Font::bold));
    g.drawText (getButtonText(), area, juce::Justification::centred, false);
}
