#include "processor/CorvaneProcessor.h"

#include "dsp/Decibels.h"

void CorvaneProcessor::advanceLearningWindow (bool step, bool learnLocked)
{
    // A new Learn starts from scratch: earlier cuts stop at once.
    if (learner.advanceWindow (step, learnLocked))
        SlotTracking::clearForLearning (resonanceSlots);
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
        if (learner.learningActive.load())
        {
            CandidateFrame frame;
            if (learner.takeNewFrame (frame))
                SlotTracking::trackCandidates (resonanceSlots, frame.freq);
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
