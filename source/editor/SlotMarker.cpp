/*
 * Draws one slot's tab and line, and turns mouse and keyboard input into requests to the owning
 * SpectrumScreen. The marker holds only a copy of its slot, handed in through show(). Dragging,
 * double-clicking and the keys call moveSlot or freeSlot, and the screen decides, updates its own
 * slots and then shows the new state here. Nothing in this code sets the marker's bounds or
 * visibility; the screen does that.
 */
#include "editor/SlotMarker.h"

#include "editor/LearnTooltip.h"
#include "editor/SpectrumScreen.h"

namespace
{
const juce::Colour LOCKED_ORANGE { 0xffe8862f };
const juce::Colour CANDIDATE_YELLOW { 0xffe6cf4a };
const juce::Colour FREE_GREY { 0xff7d8783 };

juce::Colour colourOf (SlotState state)
{
    switch (state)
    {
        case SlotState::Locked: return LOCKED_ORANGE;
        case SlotState::Candidate: return CANDIDATE_YELLOW;
        case SlotState::Free: break;
    }
    return FREE_GREY;
}

} // namespace

SlotMarker::SlotMarker (SpectrumScreen& owner, int index)
    : screen (owner), slotIndex (index)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // Counted from 1 because JUCE reads an order of 0 as "none set".
    setExplicitFocusOrder (index + 1);
}

void SlotMarker::show (const ScreenSlot& slot)
{
    // A hidden marker goes through even with an equal slot; otherwise a first slot equal to the
    // default ScreenSlot would never get its tooltip.
    if (slot == shown && isVisible())
        return;
    shown = slot;
    // The same words as the Learn button's tooltip.
    setTooltip ("Slot " + juce::String (slotIndex + 1) + ", " + slotStateName (slot.state) + ": " + slotFrequencyText (slot.freq)
                + (slot.state == SlotState::Locked ? ", " + slotCutText (slot.gain) : juce::String()));
    repaint();
}

float SlotMarker::nudged (float freqHz, int direction, bool fine) noexcept
{
    // A notch is freq / Q wide, so the coarse step grows with frequency: 10 Hz at 3000 Hz. One
    // step up and one down therefore does not land exactly where it began.
    return freqHz + (float) direction * (fine ? 0.1f : freqHz / (4.0f * 75.0f));
}

void SlotMarker::paint (juce::Graphics& g)
{
    const auto colour = colourOf (shown.state);
    const auto centreX = (float) getWidth() * 0.5f;
    // Gain is a linear factor, 1 meaning no cut. A slot just freed keeps a solid line until its
    // cut has faded out.
    const auto cutting = shown.gain < 1.0f;

    // The line through the plot: solid while the slot cuts, dotted otherwise.
    g.setColour (colour.withAlpha (cutting ? 0.6f : 0.5f));
    if (cutting)
        g.fillRect (juce::Rectangle<float> (centreX - 1.0f, (float) TAB_HEIGHT, 2.0f, (float) (getHeight() - TAB_HEIGHT)));
    else
        for (float y = (float) TAB_HEIGHT; y < (float) getHeight(); y += 8.0f)
            g.fillRect (juce::Rectangle<float> (centreX - 1.0f, y, 2.0f, 4.0f));

    // The tab with the slot's number; ringed while it has the keyboard.
    const auto tab = juce::Rectangle<float> (2.0f, 1.0f, (float) getWidth() - 4.0f, (float) TAB_HEIGHT - 3.0f);
    g.setColour (shown.state == SlotState::Free ? colour.withAlpha (0.5f) : colour);
    g.fillRoundedRectangle (tab, 4.0f);
    g.setColour (juce::Colour (0xff101312));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (juce::String (slotIndex + 1), tab, juce::Justification::centred, false);
    if (hasKeyboardFocus (false) || dragging)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (tab.expanded (1.0f), 4.0f, 1.5f);
    }
}

void SlotMarker::mouseDown (const juce::MouseEvent& e)
{
    // The second press of a double-click reports two clicks, so it starts no drag before the slot
    // is freed.
    dragging = shown.state == SlotState::Locked && e.getNumberOfClicks() == 1;
    // The notch follows the pointer by how far it moves, from wherever on
    // the marker it was taken.
    grabOffset = e.position.x - (float) getWidth() * 0.5f;
    repaint();
}

void SlotMarker::mouseDrag (const juce::MouseEvent& e)
{
    // A click that wobbles a pixel or two moves nothing.
    if (! dragging || ! e.mouseWasDraggedSinceMouseDown())
        return;
    // Measured on the screen, since the marker itself moves under the pointer. Taken 5 pixels
    // right of its centre, with the pointer at x = 300, the notch goes to x = 295.
    const auto x = e.getEventRelativeTo (&screen).position.x - grabOffset;
    // A refused move ends the drag for good; only a new press starts another.
    if (! screen.moveSlot (slotIndex, screen.hzForX (x)))
        dragging = false;
}

void SlotMarker::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    screen.repaint();
}

void SlotMarker::mouseDoubleClick (const juce::MouseEvent&)
{
    dragging = false;
    screen.freeSlot (slotIndex);
}

bool SlotMarker::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        screen.freeSlot (slotIndex);
        return true;
    }

    int direction = 0;
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        direction = 1;
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        direction = -1;
    // Keys not used here are passed on, which keeps Tab moving the focus.
    if (direction == 0)
        return false;

    if (shown.state == SlotState::Locked)
        screen.moveSlot (slotIndex, nudged (shown.freq, direction, key.getModifiers().isShiftDown()));
    // Arrows are consumed even when the slot is not locked and nothing moves.
    return true;
}
