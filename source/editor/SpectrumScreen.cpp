/*
 * Keeps the screen's picture in step with the engine and turns gestures on it into slot edits.
 * advance() polls the spectrum, suggestions, slots and parameters, compares them with the copies
 * held here, and places markers and repaints only when something differs. Gestures from markers,
 * buttons and double-clicks are refused while Learn is locked; otherwise they become SlotEdits
 * that go through send(), which hands them to the processor and updates the held copies at once.
 * Markers and gestures share one plot area and its conversions between pixels and hertz.
 */
#include "editor/SpectrumScreen.h"

#include "analysis/PeakDetector.h"
#include "processor/CorvaneProcessor.h"

#include <BinaryData.h>

#include <cmath>
#include <cstring>

namespace
{
const juce::String ALL_TAKEN { "All four slots are taken: free one first (double-click its marker)." };

// A slot this close to a suggestion notches it: half a Q 75 notch's width.
constexpr float NOTCHED_SHARE = 1.0f / 150.0f;

// A slot goes only where Learn could have put it.
float inLearnBand (float hz)
{
    return juce::jlimit ((float) AnalyzerState::SEARCH_LOW_HZ, (float) AnalyzerState::SEARCH_HIGH_HZ, hz);
}
} // namespace

SpectrumScreen::SpectrumScreen (CorvaneProcessor& p) : processor (p)
{
    // Not opaque: its glass and grid are in the canvas's cached layer, and
    // it paints what moves over them.
    typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize);
    for (int i = 0; i < 4; ++i)
    {
        // Added hidden; placeMarker decides when one shows. The suggestion markers are added
        // afterwards, so they lie in front where the two overlap.
        markers[(size_t) i] = std::make_unique<SlotMarker> (*this, i);
        addChildComponent (*markers[(size_t) i]);
    }
    for (int i = 0; i < FinderResult::MAX_FOUND; ++i)
    {
        suggestionMarkers[(size_t) i] = std::make_unique<SuggestionMarker> (*this, i);
        addChildComponent (*suggestionMarkers[(size_t) i]);
    }
    for (auto* button : { &findButton, &takeAllButton })
    {
        button->setTypeface (typeface);
        addAndMakeVisible (*button);
    }
    // The button flips its state before onClick runs, so the handler reads the new state.
    findButton.setClickingTogglesState (true);
    findButton.setTooltip ("Show what Find suggests from the last 20 s of playing: what stays put while the notes move");
    findButton.onClick = [this] { setFindShown (findButton.getToggleState()); };
    takeAllButton.setTooltip ("Put a notch on every suggestion there is a free slot for");
    takeAllButton.onClick = [this] { takeAllSuggestions(); };
    takeAllButton.setEnabled (false);
    setWantsKeyboardFocus (false);
    // The screen takes no focus itself but groups its children for Tab, and the markers' explicit
    // focus orders count within that group.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

SpectrumScreen::~SpectrumScreen()
{
    // The flag lives in the engine and would stay set if the screen were destroyed while showing.
    processor.getEngine().learner.displayWanted.store (false);
}

void SpectrumScreen::setShowing (bool shouldShow)
{
    processor.getEngine().learner.displayWanted.store (shouldShow);
    message.clear();
    if (! shouldShow)
        setFindShown (false);
    setVisible (shouldShow);
    // Fills in slots and markers now instead of on the next tick.
    if (shouldShow)
        advance();
}

std::array<ScreenSlot, 4> SpectrumScreen::readSlots() const
{
    // As a save would write them (hand edits not yet taken included), with
    // the candidates Learn is following right now; each where it cuts (a
    // restored slot at 200 Hz or below cuts at 2 kHz).
    const auto records = processor.slotsToSave();
    const auto& engineSlots = processor.getEngine().suppressor.slots;
    std::array<ScreenSlot, 4> now {};
    for (size_t i = 0; i < 4; ++i)
    {
        now[i].freq = SlotTracking::cutFrequency (records.slot[i].freq);
        now[i].gain = records.slot[i].gain;
        // The record alone decides a lock, so a hand edit shows before the engine has taken it.
        // The engine's own state only tells a candidate from a free slot.
        now[i].state = records.slot[i].locked != 0 ? SlotState::Locked
                     : engineSlots[i].getState() == SlotState::Candidate ? SlotState::Candidate
                                                                          : SlotState::Free;
    }
    return now;
}

// Returns whether the picture changed. The repaint has been requested by then, so the caller only
// needs to note the area.
bool SpectrumScreen::advance()
{
    bool moved = false;

    DisplaySpectrum latest;
    if (processor.getEngine().learner.displaySpectrum.tryRead (latest) && latest.frames != spectrum.frames)
    {
        // A new picture that looks the same (silence at the floor) is not drawn again.
        moved = std::memcmp (latest.levelDb, spectrum.levelDb, sizeof (latest.levelDb)) != 0;
        // Stored even when it looks the same, so that its frame count is known and it is not
        // compared again. This must come after the comparison, which needs the old levels.
        spectrum = latest;
    }

    if (isFindShown())
    {
        FinderResult found;
        if (processor.getEngine().learner.suggestions.tryRead (found))
        {
            // A new count of frames alone changes nothing on the screen.
            found.frames = suggestions.frames;
            // The whole struct is compared, including entries past the count, so a difference that
            // cannot be seen costs at most one extra placement and repaint.
            const bool changed = std::memcmp (&found, &suggestions, sizeof (found)) != 0;
            suggestions = found;
            if (changed)
            {
                placeSuggestions();
                moved = true;
            }
        }
    }

    const auto& params = processor.getParameterState();
    const auto nowSlots = readSlots();
    const bool nowPost = params.getRawParameterValue (ParamID::PRE_POST)->load() > 0.5f;
    const bool nowLocked = params.getRawParameterValue (ParamID::LEARN_LOCKED)->load() > 0.5f;
    const bool nowLearning = processor.getEngine().learner.learningActive.load();
    const double nowRate = processor.getEngine().suppressor.getSampleRate();
    if (nowSlots != slots || nowPost != post || nowLocked != learnLocked || nowLearning != learning || nowRate != sampleRate)
    {
        // The copies are stored before any placing, because placeMarker and isNotched read them.
        slots = nowSlots;
        post = nowPost;
        learnLocked = nowLocked;
        learning = nowLearning;
        if (nowRate != sampleRate)
        {
            // The grid's shading above half the rate is in the canvas's layer.
            sampleRate = nowRate;
            if (auto* parent = getParentComponent())
                parent->repaint (getBoundsInParent());
        }
        for (auto& marker : markers)
            placeMarker (*marker);
        // A slot that was locked, moved or freed can change which suggestions count as notched.
        placeSuggestions();
        moved = true;
    }

    if (moved)
        repaint();
    return moved;
}

void SpectrumScreen::placeMarker (SlotMarker& marker)
{
    const auto& slot = slots[(size_t) marker.index()];
    // Called before setVisible, so show() still sees the old visibility and rewrites the tooltip
    // of a marker that is coming back.
    marker.show (slot);
    // A free slot shows while its cut fades out.
    marker.setVisible (slot.state != SlotState::Free || slot.gain < 1.0f);
    const auto plot = plotArea();
    // Centred on the frequency: a slot at x = 300 spans 287 to 313. The tab stands above the plot,
    // from y = 36 to 58, clear of the buttons, which end at y = 31.
    marker.setBounds (juce::roundToInt (xForHz (slot.freq)) - SlotMarker::WIDTH / 2, juce::roundToInt (plot.getY()) - SlotMarker::TAB_HEIGHT,
                      SlotMarker::WIDTH, juce::roundToInt (plot.getHeight()) + SlotMarker::TAB_HEIGHT);
}

void SpectrumScreen::resized()
{
    // Cut from the right, so the order of the calls is the layout. At a width of 808, Take all
    // spans 704 to 796 and Find 632 to 696.
    auto bar = getLocalBounds().withHeight (38).reduced (12, 7);
    takeAllButton.setBounds (bar.removeFromRight (92));
    bar.removeFromRight (8);
    findButton.setBounds (bar.removeFromRight (64));
    for (auto& marker : markers)
        placeMarker (*marker);
    placeSuggestions();
}

// Only locked slots count, not candidates. For a suggestion at 3000 Hz the tolerance is 20 Hz, so
// a notch from 2980 to 3020 Hz covers it.
bool SpectrumScreen::isNotched (const FoundResonance& found) const noexcept
{
    for (const auto& slot : slots)
        if (slot.state == SlotState::Locked && std::abs (slot.freq - found.freqHz) <= found.freqHz * NOTCHED_SHARE)
            return true;
    return false;
}

bool SpectrumScreen::suggestionCanBeTaken (int index) const noexcept
{
    // The range tests come before the array access, so an index left over from a longer list is
    // answered with false.
    return isFindShown() && index >= 0 && index < suggestions.count && ! isNotched (suggestions.found[index]);
}

// Has to run after every change to the suggestions, the slots, the Find state or the size, since
// visibility, notched state, bounds and the Take all button all follow from them.
void SpectrumScreen::placeSuggestions()
{
    const auto plot = plotArea();
    bool anyToTake = false;
    for (int i = 0; i < FinderResult::MAX_FOUND; ++i)
    {
        auto& marker = *suggestionMarkers[(size_t) i];
        const bool shown = isFindShown() && i < suggestions.count;
        marker.setVisible (shown);
        if (! shown)
            continue;
        const auto& found = suggestions.found[i];
        marker.show (found, isNotched (found));
        anyToTake = anyToTake || ! marker.isTaken();
        marker.setBounds (juce::roundToInt (xForHz (found.freqHz)) - SuggestionMarker::WIDTH / 2,
                          juce::roundToInt (plot.getBottom()) - SuggestionMarker::HEIGHT, SuggestionMarker::WIDTH, SuggestionMarker::HEIGHT);
    }
    // Free slots are not considered here: with none left the button still works, and the click
    // says why nothing was taken.
    takeAllButton.setEnabled (anyToTake);
}

void SpectrumScreen::setFindShown (bool shouldShow)
{
    // setShowing also comes through here, so the button is set along with it, without a
    // notification that would run onClick again.
    findButton.setToggleState (shouldShow, juce::dontSendNotification);
    // advance() does not read suggestions while Find is off, so the held ones may be old; they are
    // refreshed before being placed.
    if (shouldShow)
        processor.getEngine().learner.suggestions.tryRead (suggestions);
    placeSuggestions();
    say ({});
    repaint();
}

bool SpectrumScreen::refusedWhileLocked()
{
    // Either source refuses. The live parameter catches a lock set since the last tick, while a
    // lock just released still refuses until advance() has seen it. A refusal also shows a
    // message, so callers put this test where that message fits.
    if (! learnLocked && processor.getParameterState().getRawParameterValue (ParamID::LEARN_LOCKED)->load() <= 0.5f)
        return false;
    say (LOCKED_TEXT);
    return true;
}

void SpectrumScreen::say (const juce::String& text)
{
    if (text == message)
        return;
    message = text;
    repaint();
}

// True means the slot is still held, even if it did not move; false ends a marker's drag. The
// index must be 0 to 3, as it is not checked.
bool SpectrumScreen::moveSlot (int index, float freqHz)
{
    auto& slot = slots[(size_t) index];
    if (refusedWhileLocked() || slot.state != SlotState::Locked || ! std::isfinite (freqHz))
        return false;
    // Held against the band's end, it stays, and the project is left as it is.
    const float placed = inLearnBand (freqHz);
    if (placed == slot.freq)
        return true;
    SlotEdits edits;
    edits.lock ((size_t) index, placed);
    send (edits);
    return true;
}

bool SpectrumScreen::freeSlot (int index)
{
    auto& slot = slots[(size_t) index];
    if (refusedWhileLocked() || slot.state != SlotState::Locked)
        return false;
    SlotEdits edits;
    edits.free ((size_t) index, slot.freq);
    send (edits);
    return true;
}

bool SpectrumScreen::addSlotAt (float freqHz)
{
    if (refusedWhileLocked() || ! std::isfinite (freqHz))
        return false;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // A candidate counts as taken. With slots locked, candidate, free, free, the new notch
        // goes into the third.
        if (slots[i].state != SlotState::Free)
            continue;
        SlotEdits edits;
        edits.add (i, inLearnBand (freqHz));
        send (edits);
        return true;
    }
    say (ALL_TAKEN);
    return false;
}

// Mirrors the edit into the held copies without waiting for advance(), so that a repeated arrow
// key steps on from the new frequency and not from the old one.
void SpectrumScreen::send (const SlotEdits& edits)
{
    processor.editSlots (edits);
    for (size_t i = 0; i < slots.size(); ++i)
        if (edits.edits (i))
        {
            // The gain is left as it was, which keeps a freed slot's marker visible while its cut
            // fades.
            slots[i].state = edits.slot[i].locked != 0 ? SlotState::Locked : SlotState::Free;
            slots[i].freq = edits.slot[i].freq;
            placeMarker (marker ((int) i));
        }
    placeSuggestions(); // a notch moved, freed or added may notch a suggestion or no longer
    say ({});
    repaint();
}

bool SpectrumScreen::takeSuggestion (int index)
{
    // Tested in this order, a suggestion that already has its notch is turned down without the
    // locked message.
    if (! suggestionCanBeTaken (index) || refusedWhileLocked())
        return false;
    return addSlotAt (suggestions.found[index].freqHz);
}

bool SpectrumScreen::takeAllSuggestions()
{
    if (refusedWhileLocked())
        return false;

    // Strongest first, each into the lowest slot still free, all as one edit.
    SlotEdits edits;
    int taken = 0, left = 0;
    size_t nextFree = 0;
    for (int i = 0; i < suggestions.count; ++i)
    {
        // Sees the slots changed further down: once 3000 Hz is taken, a suggestion at 3010 Hz
        // counts as notched and is skipped.
        if (! suggestionCanBeTaken (i))
            continue;
        // Only moves forward, as no slot becomes free during the loop. With slots locked, free,
        // candidate, free and three separate suggestions, the first two go into the second and
        // fourth slots and one is left over.
        while (nextFree < slots.size() && slots[nextFree].state != SlotState::Free)
            ++nextFree;
        if (nextFree == slots.size())
        {
            // The loop runs on, so the message can give the full number left.
            ++left;
            continue;
        }
        edits.add (nextFree, inLearnBand (suggestions.found[i].freqHz));
        // Taken now for the suggestions after it: no longer free, and notching what is this close.
        slots[nextFree].state = SlotState::Locked;
        slots[nextFree].freq = edits.slot[nextFree].freq;
        ++taken;
    }
    // No slot copy has been changed in this case, so there is nothing to send or undo.
    if (taken == 0)
    {
        say (left > 0 ? ALL_TAKEN : juce::String ("Nothing to take: every suggestion has its notch."));
        return false;
    }

    // Goes first because send() clears the message; the count of those left would be wiped
    // otherwise.
    send (edits);
    if (left > 0)
        say ("Took " + juce::String (taken) + "; " + juce::String (left) + " more wait for a free slot.");
    return true;
}

void SpectrumScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (plotArea().contains (e.position))
        addSlotAt (hzForX (e.position.x));
}

juce::Rectangle<float> SpectrumScreen::plotArea() const noexcept
{
    // The margins hold everything outside the plot. A screen of 808 x 420 leaves a plot of 742 x
    // 332 at (50, 58).
    return getLocalBounds().toFloat().withTrimmedLeft (50.0f).withTrimmedRight (16.0f).withTrimmedTop (58.0f).withTrimmedBottom (30.0f);
}

float SpectrumScreen::xForHz (float hz) const noexcept
{
    // A restored slot far above the band sits at the plot's edge.
    const auto plot = plotArea();
    return plot.getX() + plot.getWidth() * DisplaySpectrum::axisPosition (juce::jlimit (DisplaySpectrum::LOW_HZ, DisplaySpectrum::HIGH_HZ, hz));
}

float SpectrumScreen::hzForX (float x) const noexcept
{
    const auto plot = plotArea();
    const auto position = (x - plot.getX()) / plot.getWidth();
    // Equal distances are equal frequency ratios, so the middle of the plot is the geometric mean
    // of both ends. An x outside the plot gives a frequency beyond them; moveSlot and addSlotAt
    // limit it to Learn's band.
    return DisplaySpectrum::LOW_HZ * std::pow (DisplaySpectrum::HIGH_HZ / DisplaySpectrum::LOW_HZ, position);
}

float SpectrumScreen::yForDb (float db) const noexcept
{
    const auto plot = plotArea();
    // Pixels grow downwards, so TOP_DB falls on the plot's upper edge. Levels outside the range
    // are drawn on the nearest edge.
    return plot.getY() + plot.getHeight() * (TOP_DB - juce::jlimit (BOTTOM_DB, TOP_DB, db)) / (TOP_DB - BOTTOM_DB);
}
