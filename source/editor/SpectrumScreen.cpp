#include "editor/SpectrumScreen.h"

#include "analysis/PeakDetector.h"
#include "processor/CorvaneProcessor.h"

#include <BinaryData.h>

#include <cstring>

namespace
{
const juce::String ALL_TAKEN { "All four slots are taken: free one first (double-click its marker)." };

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
        markers[(size_t) i] = std::make_unique<SlotMarker> (*this, i);
        addChildComponent (*markers[(size_t) i]);
    }
    setWantsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

SpectrumScreen::~SpectrumScreen()
{
    processor.getEngine().learner.displayWanted.store (false);
}

void SpectrumScreen::setShowing (bool shouldShow)
{
    processor.getEngine().learner.displayWanted.store (shouldShow);
    message.clear();
    setVisible (shouldShow);
    if (shouldShow)
        advance();
}

std::array<ScreenSlot, 4> SpectrumScreen::readSlots() const
{
    // As a save would write them (hand edits not yet taken included), with
    // the candidates Learn is following right now.
    const auto records = processor.slotsToSave();
    const auto& engineSlots = processor.getEngine().suppressor.slots;
    std::array<ScreenSlot, 4> now {};
    for (size_t i = 0; i < 4; ++i)
    {
        now[i].freq = records.slot[i].freq;
        now[i].gain = records.slot[i].gain;
        now[i].state = records.slot[i].locked != 0 ? SlotState::Locked
                     : engineSlots[i].getState() == SlotState::Candidate ? SlotState::Candidate
                                                                          : SlotState::Free;
    }
    return now;
}

bool SpectrumScreen::advance()
{
    bool moved = false;

    DisplaySpectrum latest;
    if (processor.getEngine().learner.displaySpectrum.tryRead (latest) && latest.frames != spectrum.frames)
    {
        // A new picture that looks the same (silence at the floor) is not drawn again.
        moved = std::memcmp (latest.levelDb, spectrum.levelDb, sizeof (latest.levelDb)) != 0;
        spectrum = latest;
    }

    const auto& params = processor.getParameterState();
    const auto nowSlots = readSlots();
    const bool nowPost = params.getRawParameterValue (ParamID::PRE_POST)->load() > 0.5f;
    const bool nowLocked = params.getRawParameterValue (ParamID::LEARN_LOCKED)->load() > 0.5f;
    const bool nowLearning = processor.getEngine().learner.learningActive.load();
    const double nowRate = processor.getEngine().suppressor.getSampleRate();
    if (nowSlots != slots || nowPost != post || nowLocked != learnLocked || nowLearning != learning || nowRate != sampleRate)
    {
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
        moved = true;
    }

    if (moved)
        repaint();
    return moved;
}

void SpectrumScreen::placeMarker (SlotMarker& marker)
{
    const auto& slot = slots[(size_t) marker.index()];
    marker.show (slot);
    // A free slot shows while its cut fades out.
    marker.setVisible (slot.state != SlotState::Free || slot.gain < 1.0f);
    const auto plot = plotArea();
    marker.setBounds (juce::roundToInt (xForHz (slot.freq)) - SlotMarker::WIDTH / 2, juce::roundToInt (plot.getY()) - SlotMarker::TAB_HEIGHT,
                      SlotMarker::WIDTH, juce::roundToInt (plot.getHeight()) + SlotMarker::TAB_HEIGHT);
}

void SpectrumScreen::resized()
{
    for (auto& marker : markers)
        placeMarker (*marker);
}

bool SpectrumScreen::refusedWhileLocked()
{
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

bool SpectrumScreen::moveSlot (int index, float freqHz)
{
    auto& slot = slots[(size_t) index];
    if (refusedWhileLocked() || slot.state != SlotState::Locked || ! std::isfinite (freqHz))
        return false;
    SlotEdits edits;
    edits.lock ((size_t) index, inLearnBand (freqHz));
    processor.editSlots (edits);
    slot.freq = edits.slot[index].freq;
    placeMarker (marker (index));
    say ({});
    repaint();
    return true;
}

bool SpectrumScreen::freeSlot (int index)
{
    auto& slot = slots[(size_t) index];
    if (refusedWhileLocked() || slot.state != SlotState::Locked)
        return false;
    SlotEdits edits;
    edits.free ((size_t) index, slot.freq);
    processor.editSlots (edits);
    slot.state = SlotState::Free;
    placeMarker (marker (index));
    say ({});
    repaint();
    return true;
}

bool SpectrumScreen::addSlotAt (float freqHz)
{
    if (refusedWhileLocked() || ! std::isfinite (freqHz))
        return false;
    for (int i = 0; i < 4; ++i)
    {
        auto& slot = slots[(size_t) i];
        if (slot.state != SlotState::Free)
            continue;
        SlotEdits edits;
        edits.lock ((size_t) i, inLearnBand (freqHz));
        processor.editSlots (edits);
        slot.state = SlotState::Locked;
        slot.freq = edits.slot[i].freq;
        placeMarker (marker (i));
        say ({});
        repaint();
        return true;
    }
    say (ALL_TAKEN);
    return false;
}

void SpectrumScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (plotArea().contains (e.position))
        addSlotAt (hzForX (e.position.x));
}

juce::Rectangle<float> SpectrumScreen::plotArea() const noexcept
{
    return getLocalBounds().toFloat().withTrimmedLeft (50.0f).withTrimmedRight (16.0f).withTrimmedTop (58.0f).withTrimmedBottom (30.0f);
}

float SpectrumScreen::xForHz (float hz) const noexcept
{
    const auto plot = plotArea();
    return plot.getX() + plot.getWidth() * DisplaySpectrum::axisPosition (hz);
}

float SpectrumScreen::hzForX (float x) const noexcept
{
    const auto plot = plotArea();
    const auto position = (x - plot.getX()) / plot.getWidth();
    return DisplaySpectrum::LOW_HZ * std::pow (DisplaySpectrum::HIGH_HZ / DisplaySpectrum::LOW_HZ, position);
}

float SpectrumScreen::yForDb (float db) const noexcept
{
    const auto plot = plotArea();
    return plot.getY() + plot.getHeight() * (TOP_DB - juce::jlimit (BOTTOM_DB, TOP_DB, db)) / (TOP_DB - BOTTOM_DB);
}
