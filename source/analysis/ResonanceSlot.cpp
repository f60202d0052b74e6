/*
 * Moves four slots from Free through Candidate to Locked as frequencies keep coming back, and
 * designs the notch filters that cut there. Claiming, confirming and decaying happen in
 * trackCandidates; smoothGain lets only a Locked slot's gain move toward the cut, and designNotch
 * turns a slot's frequency into filter coefficients. The steps share the slot's state, hitCount
 * and designedFreq, the last being the frequency its coefficients were made for. After
 * resetForPrepare, designNotch has to run again before the filters fit the new rate.
 */
#include "analysis/ResonanceSlot.h"

#include <cmath>

namespace SlotTracking
{
void clearForLearning (ResonanceSlots& slots) noexcept
{
    for (auto& slot : slots)
    {
        slot.setState (SlotState::Free);
        slot.setGain (1.0f);
        slot.hitCount = 0;
    }
}

void resetForPrepare (ResonanceSlots& slots) noexcept
{
    for (auto& slot : slots)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            slot.preSection[ch].clearState();
            slot.postSection[ch].clearState();
        }
        // A locked slot is the user's learning: it keeps its frequency and
        // its cut across a new rate or block size. Anything half-learned goes.
        if (slot.getState() != SlotState::Locked)
        {
            slot.setState (SlotState::Free);
            slot.setGain (1.0f);
        }
        slot.hitCount = 0;
        // -1 is more than 0.5 from anything notchFrequency returns (0 or above 200), so the next
        // designNotch cannot skip the slot.
        slot.designedFreq = -1.0f;
    }
}

void trackCandidates (ResonanceSlots& slots, const float (&candidates)[4]) noexcept
{
    bool matched[4] = { false, false, false, false };

    for (const float c : candidates)
    {
        // Written as a negation so that NaN is skipped along with 0 and the -1 of an empty entry.
        if (! (c > 0.0f))
            continue;

        // Compared with the slots as they stand now: a slot claimed or moved by an
        // earlier candidate of this chunk can be confirmed by a later one.
        int found = -1;
        // The lowest matching index wins, not the nearest slot. A Locked slot matches too, which
        // keeps a second slot from being claimed beside it.
        for (int i = 0; i < 4 && found < 0; ++i)
            if (slots[(size_t) i].getState() != SlotState::Free
                && std::abs (slots[(size_t) i].getFreq() - c) < MATCH_DISTANCE_HZ)
                found = i;

        if (found >= 0)
        {
            auto& slot = slots[(size_t) found];
            matched[found] = true;
            if (slot.getState() == SlotState::Candidate)
            {
                ++slot.hitCount;
                // A slot at 3000 Hz confirmed by 3050 moves to 3015. Once Locked, its frequency no
                // longer follows the candidates.
                slot.setFreq (0.7f * slot.getFreq() + 0.3f * c);
                // The claim counted as the first hit, so without misses the third confirmation
                // locks.
                if (slot.hitCount >= HITS_TO_LOCK)
                    slot.setState (SlotState::Locked);
            }
            continue;
        }

        for (int i = 0; i < 4; ++i)
        {
            auto& slot = slots[(size_t) i];
            if (slot.getState() == SlotState::Free)
            {
                slot.setState (SlotState::Candidate);
                slot.setFreq (c);
                slot.hitCount = 1;
                slot.setGain (1.0f);
                matched[i] = true;
                break;
            }
        }
        // No free slot: the candidate is dropped; a busy slot is never replaced.
    }

    for (int i = 0; i < 4; ++i)
    {
        auto& slot = slots[(size_t) i];
        // A miss costs one hit rather than the slot: with 3 hits it is freed on the third miss in
        // a row. The matched flag spares a slot claimed in this same call with its single hit.
        if (slot.getState() == SlotState::Candidate && ! matched[i])
            if (--slot.hitCount <= 0)
                slot.setState (SlotState::Free);
    }
}

void dropCandidates (ResonanceSlots& slots) noexcept
{
    for (auto& slot : slots)
    {
        if (slot.getState() == SlotState::Candidate)
        {
            slot.setState (SlotState::Free);
            slot.hitCount = 0;
        }
    }
}

void smoothGain (ResonanceSlot& slot, float depthGain) noexcept
{
    const float target = slot.getState() == SlotState::Locked ? depthGain : 1.0f;
    // Each call closes 5% of the distance: from 1 toward 0.5 it gives 0.975, then about 0.951. The
    // speed therefore depends on how often it is called.
    slot.setGain (0.95f * slot.getGain() + 0.05f * target);
}

float cutFrequency (float freq) noexcept
{
    return freq > 200.0f ? freq : 2000.0f;
}

float notchFrequency (float freq, double sampleRate) noexcept
{
    if (freq >= 0.5f * (float) sampleRate)
        return 0.0f;
    return cutFrequency (freq);
}

void designNotch (ResonanceSlot& slot, double sampleRate) noexcept
{
    const float f = notchFrequency (slot.getFreq(), sampleRate);
    // Measured from the last design, not the last call, so small drifts add up until they pass 0.5
    // Hz.
    if (! (std::abs (f - slot.designedFreq) > 0.5f))
        return;

    const bool passes = f == 0.0f;
    NotchSection designed; // passes everything
    if (! passes)
        designed.setNotch (f, (float) sampleRate);
    // Only the coefficients are copied. Assigning the whole section would also overwrite the
    // filter memory of a running notch.
    for (auto* sections : { slot.preSection, slot.postSection })
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& s = sections[ch];
            s.b0 = designed.b0;
            s.b1 = designed.b1;
            s.b2 = designed.b2;
            s.a1 = designed.a1;
            s.a2 = designed.a2;
            if (passes)
                s.clearState(); // nothing left of the notch to run on
        }
    }
    slot.designedFreq = f;
}

int countLocked (const ResonanceSlots& slots) noexcept
{
    int n = 0;
    for (const auto& slot : slots)
        n += slot.getState() == SlotState::Locked ? 1 : 0;
    return n;
}
} // namespace SlotTracking
