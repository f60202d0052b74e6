#include "processor/CorvaneProcessor.h"

#include "dsp/Decibels.h"

void CorvaneProcessor::advanceLearningWindow (bool step, bool learnLocked)
{
    // Learn Lock is enforced where the request is taken: a click that waited
    // (through bypass, say) while the lock went on is dropped, not run.
    if (learnRequested.exchange (false) && ! learnLocked)
    {
        // A new Learn starts from scratch: earlier cuts stop at once.
        learningActive.exchange (true);
        learnCountdownSamples = (int) (sampleRate.load (std::memory_order_relaxed) * LEARN_WINDOW_SECONDS);
        SlotTracking::clearForLearning (resonanceSlots);
    }

    // The window is counted in steps, so it spans the same audio at every
    // block size.
    if (step && learningActive.load())
    {
        learnCountdownSamples -= SLOT_STEP_SAMPLES;
        if (learnCountdownSamples <= 0)
        {
            learningActive.exchange (false);
            learnCountdownSamples = 0;
        }
    }
}

void CorvaneProcessor::takeSlotRestore() noexcept
{
    const auto requested = slotRestoresRequested.load (std::memory_order_acquire);
    if (requested == slotRestoresTaken.load (std::memory_order_relaxed))
        return;

    // A restore being written right now is taken by a later chunk.
    SlotRecords records;
    if (! restoredSlots.tryRead (records))
        return;

    for (size_t i = 0; i < 4; ++i)
    {
        auto& slot = resonanceSlots[i];
        slot.setFreq (records.slot[i].freq);
        slot.setGain (records.slot[i].gain);
        slot.setState (records.slot[i].locked != 0 ? SlotState::Locked : SlotState::Free);
        slot.hitCount = 0;
    }
    // Saved before the hand-off counts as taken, so a save never falls
    // between the two.
    savedSlots.publish (records);
    slotRestoresTaken.store (requested, std::memory_order_release);
}

void CorvaneProcessor::updateResonanceSlots (float depthDb, bool step)
{
    takeSlotRestore();

    if (step)
    {
        if (learningActive.load())
        {
            // Each analysed frame is counted once, however many steps see it.
            CandidateFrame latest;
            if (peakCandidates.tryRead (latest) && latest.frame != lastTrackedFrame)
            {
                lastTrackedFrame = latest.frame;
                SlotTracking::trackCandidates (resonanceSlots, latest.freq);
            }
        }
        else
        {
            SlotTracking::dropCandidates (resonanceSlots);
        }
    }

    const float depthGain = decibelsToGain (depthDb);
    const double sr = sampleRate.load (std::memory_order_relaxed);
    for (auto& slot : resonanceSlots)
    {
        if (step)
            SlotTracking::smoothGain (slot, depthGain);
        SlotTracking::designNotch (slot, sr);
    }

    allSlotsLocked.store (SlotTracking::countLocked (resonanceSlots) >= 4, std::memory_order_relaxed);
    savedSlots.publish (SlotRecords::of (resonanceSlots));
}
