#pragma once

#include "analysis/DisplaySpectrum.h"
#include "editor/SlotMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CorvaneProcessor;

// The screen set into the pedal's back: the guitar's spectrum as the
// analyzer sees it (channel 0 after the input gain), the Learn band, the
// four slots as markers and the suppressor's response (DEPTH, and POST's
// second pass) drawn over the spectrum, on a log-frequency axis. The slots
// are set by hand here: dragged, freed, or put on the spectrum with a
// double-click (into the lowest free slot). Learn Lock keeps them as they
// are, and the screen says so. Every edit goes to the processor as one value.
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

    // The axis: frequency to x in the screen's pixels and back, and the plot.
    juce::Rectangle<float> plotArea() const noexcept;
    float xForHz (float hz) const noexcept;
    float hzForX (float x) const noexcept;
    float yForDb (float db) const noexcept;

    SlotMarker& marker (int index) noexcept { return *markers[(size_t) index]; }
    const juce::String& getMessage() const noexcept { return message; }

    static constexpr float TOP_DB = 0.0f;
    static constexpr float BOTTOM_DB = -96.0f;

    // The line on top of the screen when nothing else is said.
    static constexpr const char* HINT_TEXT = "Drag a notch to move it, double-click it to free it; double-click the spectrum to put one there.";
    static constexpr const char* LOCKED_TEXT = "Learn Lock is on: the notches stay as they are.";
    static constexpr const char* LEARNING_TEXT = "Learning: candidates and locks appear as they happen.";

private:
    bool refusedWhileLocked();
    void say (const juce::String& text);
    std::array<ScreenSlot, 4> readSlots() const;
    void placeMarker (SlotMarker& marker);
    void paintGrid (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintSpectrum (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintResponse (juce::Graphics& g, juce::Rectangle<float> plot);

    CorvaneProcessor& processor;
    std::array<std::unique_ptr<SlotMarker>, 4> markers;
    DisplaySpectrum spectrum;
    std::array<ScreenSlot, 4> slots {};
    bool post = false;
    bool learnLocked = false;
    bool learning = false;
    double sampleRate = 48000.0;
    juce::String message;
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumScreen)
};
