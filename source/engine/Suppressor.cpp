#include "engine/Suppressor.h"

#include "dsp/Decibels.h"
#include "dsp/NotchQuad.h"

Suppressor::Suppressor()
{
    publishSaved (SlotRecords::of (slots));
}

void Suppressor::prepare (double sr)
{
    sampleRate.store (sr);
    SlotTracking::resetForPrepare (slots);
    publishSaved (SlotRecords::of (slots));
}

void Suppressor::clearMemories() noexcept
{
    for (auto& slot : slots)
        for (int ch = 0; ch < 2; ++ch)
        {
            slot.preSection[ch].clearState();
            slot.postSection[ch].clearState();
        }
}

void Suppressor::startLearning() noexcept
{
    SlotTracking::clearForLearning (slots);
}

void Suppressor::takeRestore() noexcept
{
    const auto requested = restoresRequested.load (std::memory_order_acquire);
    if (requested == restoresTaken.load (std::memory_order_relaxed))
        return;

    // A restore being written right now is taken by a later chunk.
    SlotRecords records;
    if (! restoredSlots.tryRead (records))
        return;

    for (size_t i = 0; i < 4; ++i)
    {
        auto& slot = slots[i];
        slot.setFreq (records.slot[i].freq);
        slot.setGain (records.slot[i].gain);
        slot.setState (records.slot[i].locked != 0 ? SlotState::Locked : SlotState::Free);
        slot.hitCount = 0;
    }
    // Saved before the hand-off counts as taken, so a save never falls
    // between the two.
    publishSaved (records);
    restoresTaken.store (requested, std::memory_order_release);
}

void Suppressor::update (float depthDb, bool step, bool learning, const CandidateFrame* newFrame) noexcept
{
    takeRestore();

    if (step)
    {
        if (learning)
        {
            if (newFrame != nullptr)
                SlotTracking::trackCandidates (slots, newFrame->freq);
        }
        else
        {
            SlotTracking::dropCandidates (slots);
        }

        if (depthDb != lastDepthDb)
        {
            lastDepthDb = depthDb;
            depthGain = decibelsToGain (depthDb);
        }
        for (auto& slot : slots)
            SlotTracking::smoothGain (slot, depthGain);
    }
    const double sr = sampleRate.load (std::memory_order_relaxed);
    for (auto& slot : slots)
        SlotTracking::designNotch (slot, sr);

    allSlotsLocked.store (SlotTracking::countLocked (slots) >= 4, std::memory_order_relaxed);

    // Most chunks change nothing a save would write: then the last
    // publication stands.
    const auto records = SlotRecords::of (slots);
    if (records != lastPublished)
        publishSaved (records);
}

void Suppressor::publishSaved (const SlotRecords& records) noexcept
{
    savedSlots.publish (records);
    lastPublished = records;
}

void Suppressor::restoreSlots (const SlotRecords& records) noexcept
{
    const std::lock_guard<std::mutex> writer (restoreWriter);
    restoredSlots.publish (records);
    restoresRequested.fetch_add (1, std::memory_order_release);
}

bool Suppressor::isRestorePending() const noexcept
{
    return restoresRequested.load (std::memory_order_acquire) != restoresTaken.load (std::memory_order_acquire);
}

void Suppressor::cancelRestore() noexcept
{
    restoresTaken.store (restoresRequested.load (std::memory_order_acquire), std::memory_order_release);
}

SlotRecords Suppressor::pendingRestore() const noexcept
{
    return restoredSlots.read();
}

SlotRecords Suppressor::slotsToSave() const noexcept
{
    return isRestorePending() ? restoredSlots.read() : savedSlots.read();
}

namespace
{
// One sample of one channel through the four slots of a pass.
inline float throughSlots (NotchSection* const (&sections)[4], const float (&gains)[4], float x) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        const float y = sections[k]->processSample (x);
        const float d = 1.0f - gains[k];
        x = (1.0f - d) * x + d * y;
    }
    return x;
}

#if ! OZO_STEREO_BELL_SSE
// While every gain is exactly 1 each slot passes its input unchanged, so the
// four sections all see the same input and can run side by side; their
// memories still advance, ready for the moment a slot starts to cut.
inline void advanceTransparentSlots (NotchSection* const (&sections)[4], float x) noexcept
{
    for (int k = 0; k < 4; ++k)
        sections[k]->processSample (x);
}
#endif

template <int NumChannels>
void runPassOn (ResonanceSlots& slots, SuppressorPass pass, juce::AudioBuffer<float>& buffer)
{
    float gains[4];
    bool transparent = true;
    for (size_t k = 0; k < 4; ++k)
    {
        gains[k] = slots[k].getGain();
        transparent = transparent && gains[k] == 1.0f;
    }

    NotchSection* sections[(size_t) NumChannels][4];
    float* data[(size_t) NumChannels];
    for (int ch = 0; ch < NumChannels; ++ch)
    {
        data[ch] = buffer.getWritePointer (ch);
        for (size_t k = 0; k < 4; ++k)
            sections[ch][k] = &slots[k].sections (pass)[ch];
    }

    // Both channels in one loop: two independent recursions keep the
    // processor busy where one alone would wait on its own results.
    const int numSamples = buffer.getNumSamples();
    if (transparent)
    {
#if OZO_STEREO_BELL_SSE
        NotchQuad first (sections[0]);
        if constexpr (NumChannels == 2)
        {
            NotchQuad second (sections[1]);
            for (int i = 0; i < numSamples; ++i)
            {
                first.advance (data[0][i]);
                second.advance (data[1][i]);
            }
            second.storeState (sections[1]);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                first.advance (data[0][i]);
        }
        first.storeState (sections[0]);
#else
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < NumChannels; ++ch)
                advanceTransparentSlots (sections[ch], data[ch][i]);
#endif
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < NumChannels; ++ch)
            data[ch][i] = throughSlots (sections[ch], gains, data[ch][i]);
}
} // namespace

void Suppressor::runPass (juce::AudioBuffer<float>& buffer, SuppressorPass pass) noexcept
{
    if (buffer.getNumChannels() >= 2)
        runPassOn<2> (slots, pass, buffer);
    else if (buffer.getNumChannels() == 1)
        runPassOn<1> (slots, pass, buffer);
}
