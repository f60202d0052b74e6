#include "processor/CorvaneProcessor.h"

#include "dsp/Decibels.h"

void CorvaneProcessor::advanceLearningWindow (int numSamples)
{
    // Learn Lock is enforced where the request is taken: a click that waited
    // (through bypass, say) while the lock went on is dropped, not run.
    const bool locked = params.learnLocked->load (std::memory_order_relaxed) > 0.5f;
    if (learnRequested.exchange (false) && ! locked)
    {
        // A new Learn starts from scratch: earlier cuts stop at once.
        learningActive.exchange (true);
        learnCountdownSamples = (int) (sampleRate.load (std::memory_order_relaxed) * LEARN_WINDOW_SECONDS);
        SlotTracking::clearForLearning (resonanceSlots);
    }

    if (learningActive.load())
    {
        learnCountdownSamples -= numSamples;
        if (learnCountdownSamples <= 0)
        {
            learningActive.exchange (false);
            learnCountdownSamples = 0;
        }
    }
}

void CorvaneProcessor::takeSlotRestore() noexcept
{
    if (slotRestorePending.exchange (false))
    {
        for (size_t i = 0; i < 4; ++i)
        {
            auto& slot = resonanceSlots[i];
            slot.setFreq (restoredSlotFreq[i].load (std::memory_order_relaxed));
            slot.setGain (restoredSlotGain[i].load (std::memory_order_relaxed));
            slot.setState (restoredSlotLocked[i].load (std::memory_order_relaxed) ? SlotState::Locked : SlotState::Free);
            slot.hitCount = 0;
        }
    }
}

void CorvaneProcessor::updateResonanceSlots (float depthDb)
{
    takeSlotRestore();

    const float depthGain = decibelsToGain (depthDb);

    if (learningActive.load())
    {
        float candidates[4];
        for (size_t i = 0; i < 4; ++i)
            candidates[i] = peakCandidates[i].load (std::memory_order_relaxed);
        SlotTracking::trackCandidates (resonanceSlots, candidates);
    }
    else
    {
        SlotTracking::dropCandidates (resonanceSlots);
    }

    const double sr = sampleRate.load (std::memory_order_relaxed);
    for (auto& slot : resonanceSlots)
    {
        SlotTracking::smoothGain (slot, depthGain);
        SlotTracking::designNotch (slot, sr);
    }

    allSlotsLocked.store (SlotTracking::countLocked (resonanceSlots) >= 4, std::memory_order_relaxed);
}
