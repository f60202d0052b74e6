/*
 * Draws one suggestion and turns a click or key press into a request to the screen. show() stores
 * the suggestion with its taken flag, and paint, the mouse and the keyboard all work from that
 * copy. Taking one changes nothing here: the marker dims only when show() is next called with the
 * flag set.
 */
#include "editor/SuggestionMarker.h"

#include "editor/LearnTooltip.h"
#include "editor/SpectrumScreen.h"

#include <cstring>

namespace
{
const juce::Colour FOUND_CYAN { 0xff52d6e8 };
} // namespace

SuggestionMarker::SuggestionMarker (SpectrumScreen& owner, int index)
    : screen (owner), suggestionIndex (index)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    // After the four slot markers.
    setExplicitFocusOrder (5 + index);
}

juce::String SuggestionMarker::confidenceText (float confidence)
{
    // Clamped before rounding, so 0.874 gives "87 %" and 1.3 gives "100 %".
    return juce::String (juce::roundToInt (100.0f * juce::jlimit (0.0f, 1.0f, confidence))) + " %";
}

void SuggestionMarker::show (const FoundResonance& found, bool isTakenNow)
{
    // An unchanged suggestion costs no new tooltip text and no repaint, however often it is shown.
    if (std::memcmp (&found, &shown, sizeof (found)) == 0 && isTakenNow == taken)
        return;
    shown = found;
    taken = isTakenNow;
    setTooltip ("Find: " + slotFrequencyText (found.freqHz) + ", +" + juce::String (found.boostDb, 1) + " dB, Q "
                + juce::String (juce::roundToInt (found.q)) + ", " + confidenceText (found.confidence) + " sure"
                + (taken ? juce::String (" (notched)") : juce::String (": click to notch it")));
    setMouseCursor (taken ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void SuggestionMarker::paint (juce::Graphics& g)
{
    const auto colour = FOUND_CYAN.withAlpha (taken ? 0.4f : 1.0f);
    const auto centreX = (float) getWidth() * 0.5f;
    const auto bottom = (float) getHeight();

    juce::Path triangle;
    triangle.addTriangle (centreX - 8.0f, bottom, centreX + 8.0f, bottom, centreX, bottom - 14.0f);
    g.setColour (colour);
    g.fillPath (triangle);

    // The label ends 2 pixels above the tip: at a height of 44 the tip is at 30 and the text stops
    // at 28.
    const auto label = juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), bottom - 16.0f);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (confidenceText (shown.confidence), label, juce::Justification::centredBottom, false);
    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.5f);
    }
}

void SuggestionMarker::mouseUp (const juce::MouseEvent& e)
{
    // A drag, or a release outside the marker, takes nothing.
    if (! taken && e.mouseWasClicked() && getLocalBounds().contains (e.getPosition()))
        screen.takeSuggestion (suggestionIndex);
}

bool SuggestionMarker::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey)
        return false;
    if (! taken)
        screen.takeSuggestion (suggestionIndex);
    // Consumed even when taken, so the key does not travel on to the parent component.
    return true;
}
