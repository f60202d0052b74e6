#pragma once

#include "analysis/DisplaySpectrum.h"
#include "editor/ScreenButton.h"
#include "editor/SlotMarker.h"
#include "editor/SuggestionMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CorvaneProcessor;

// The screen set into the pedal's back: the guitar's spectrum as the
// analyzer sees it (channel 0 after the input gain), the Learn band, the
// four slots as markers and the suppressor's response (DEPTH, and POST's
// second pass) drawn over the spectrum, on a log-frequency axis. The slots
// are set by hand here: dragged, freed, or put on the spectrum with a
// double-click (into the lowest free slot). With FIND on, the finder's
// suggestions stand on the plot's floor: a click takes one into the lowest
// free slot, TAKE ALL takes every one there is room for. Learn Lock keeps
// the slots as they are, and the screen says so. Every edit goes to the
// processor as one value.
class SpectrumScreen final : public juce::Component
{
public:
    explicit SpectrumScreen (CorvaneProcessor& processor);
    ~SpectrumScreen() override;

    // Opened with the back of the pedal: the analyzer draws the spectrum only
    // while a screen shows it.
    void setShowing (bool shouldShow);

    // One editor tick: reads the picture and the slots; true when something
    // moved and the screen repainted.
    bool advance();

    // The glass, the grid and the Learn band: what only changes with the
    // sample rate. The canvas paints it into its cached layer, beneath.
    void paintStill (juce::Graphics& g);
    double getStillRate() const noexcept { return sampleRate; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // ---- what a hand does; each says no (and why, on the screen) when it cannot
    bool moveSlot (int index, float freqHz);
    bool freeSlot (int index);
    bool addSlotAt (float freqHz);
    bool takeSuggestion (int index);
    bool takeAllSuggestions();

    void setFindShown (bool shouldShow);
    bool isFindShown() const noexcept { return findButton.getToggleState(); }

    // The axis: frequency to x in the screen's pixels and back, and the plot.
    juce::Rectangle<float> plotArea() const noexcept;
    float xForHz (float hz) const noexcept;
    float hzForX (float x) const noexcept;
    float yForDb (float db) const noexcept;

    SlotMarker& marker (int index) noexcept { return *markers[(size_t) index]; }
    SuggestionMarker& suggestionMarker (int index) noexcept { return *suggestionMarkers[(size_t) index]; }
    juce::Button& getFindButton() noexcept { return findButton; }
    juce::Button& getTakeAllButton() noexcept { return takeAllButton; }
    const juce::String& getMessage() const noexcept { return message; }

    static constexpr float TOP_DB = 0.0f;
    static constexpr float BOTTOM_DB = -96.0f;

    // The line on top of the screen when nothing else is said.
    static constexpr const char* HINT_TEXT = "Drag a notch to move it; double-click to free it or to add one.";
    static constexpr const char* FIND_TEXT = "Find: click a suggestion to notch it, or TAKE ALL.";
    static constexpr const char* FIND_NOTHING_TEXT = "Find: nothing stays put while the notes move, so far.";
    static constexpr const char* LOCKED_TEXT = "Learn Lock is on: the notches stay as they are.";
    static constexpr const char* LEARNING_TEXT = "Learning: candidates and locks appear as they happen.";

private:
    bool refusedWhileLocked();
    // Hands edits to the pedal and shows them at once, before the audio thread takes them.
    void send (const SlotEdits& edits);
    void say (const juce::String& text);
    std::array<ScreenSlot, 4> readSlots() const;
    void placeMarker (SlotMarker& marker);
    void placeSuggestions();
    bool isNotched (const FoundResonance& found) const noexcept;
    bool suggestionCanBeTaken (int index) const noexcept;
    void paintGrid (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintSpectrum (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintResponse (juce::Graphics& g, juce::Rectangle<float> plot);

    CorvaneProcessor& processor;
    std::array<std::unique_ptr<SlotMarker>, 4> markers;
    std::array<std::unique_ptr<SuggestionMarker>, FinderResult::MAX_FOUND> suggestionMarkers;
    FinderResult suggestions;
    DisplaySpectrum spectrum;
    std::array<ScreenSlot, 4> slots {};
    bool post = false;
    bool learnLocked = false;
    bool learning = false;
    double sampleRate = 48000.0;
    juce::String message;
    juce::Typeface::Ptr typeface;
    ScreenButton findButton { "FIND" };
    ScreenButton takeAllButton { "TAKE ALL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumScreen)
};
