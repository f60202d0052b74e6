#pragma once

#include "analysis/ResonanceSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SpectrumScreen;

// What the screen shows of one slot: its state, where it is, the cut it
// makes now.
struct ScreenSlot
{
    SlotState state = SlotState::Free;
    float freq = 2000.0f;
    float gain = 1.0f;

    bool operator== (const ScreenSlot& other) const noexcept
    {
        return state == other.state && freq == other.freq && gain == other.gain;
    }
    bool operator!= (const ScreenSlot& other) const noexcept { return ! (*this == other); }
};

// One slot's marker on the screen: a line at its frequency with its number
// on a tab, coloured by its state. A locked one is dragged to move its
// notch (its frequency shows while it moves), double-clicked to free it; with
// the keyboard, Tab reaches it, the arrows move it (Shift: a tenth of a
// hertz at a time) and Delete frees it.
class SlotMarker final : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    static constexpr int WIDTH = 26;
    static constexpr int TAB_HEIGHT = 22;

    SlotMarker (SpectrumScreen& screen, int index);

    void show (const ScreenSlot& slot);
    const ScreenSlot& slot() const noexcept { return shown; }
    int index() const noexcept { return slotIndex; }
    bool isDragging() const noexcept { return dragging; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // A nudge with the arrow keys: a quarter of the notch's width (Q 75), or
    // with Shift a tenth of a hertz.
    static float nudged (float freqHz, int direction, bool fine) noexcept;

private:
    SpectrumScreen& screen;
    const int slotIndex;
    ScreenSlot shown;
    bool dragging = false;
    float grabOffset = 0.0f; // where it was taken, from its centre

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotMarker)
};
