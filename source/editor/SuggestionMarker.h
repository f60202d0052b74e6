#pragma once

#include "analysis/ResonanceFinder.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SpectrumScreen;

// One of Find's suggestions on the screen: a triangle standing on the floor
// of the plot at its frequency, with how sure the finder is above it. A
// click (or Return, with the keyboard) takes it into the lowest free slot;
// one a locked slot already notches is drawn dim and takes no click.
class SuggestionMarker final : public juce::Component,
                               public juce::SettableTooltipClient
{
public:
    static constexpr int WIDTH = 48;
    static constexpr int HEIGHT = 44;

    SuggestionMarker (SpectrumScreen& screen, int index);

    void show (const FoundResonance& found, bool taken);
    const FoundResonance& suggestion() const noexcept { return shown; }
    bool isTaken() const noexcept { return taken; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // "87 %"
    static juce::String confidenceText (float confidence);

private:
    SpectrumScreen& screen;
    const int suggestionIndex;
    FoundResonance shown;
    bool taken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionMarker)
};
