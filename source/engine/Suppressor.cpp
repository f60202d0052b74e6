#include "engine/Suppressor.h"

#include "analysis/PeakDetector.h"
#include "dsp/Decibels.h"
#include "dsp/NotchQuad.h"

#include <cmath>
#include <thread>

Suppressor::Suppressor()
{
    publishSaved (SlotRecords::of (slots));
}

void Suppressor::prepare (double sr)
{
    sampleRate.store (sr);
    for (auto& fade : moveFades)
        fade.done = MOVE_FADE_SAMPLES;
    anyMoveFade = false;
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
    for (auto& fade : moveFades)
        fade.done = MOVE_FADE_SAMPLES;
    anyMoveFade = false;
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

static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread takes edits without a lock");

namespace
{
std::uint32_t requestedOf (std::uint64_t counts) noexcept { return (std::uint32_t) (counts >> 32); }
std::uint32_t takenOf (std::uint64_t counts) noexcept { return (std::uint32_t) counts; }
std::uint64_t countsOf (std::uint32_t requested, std::uint32_t taken) noexcept { return ((std::uint64_t) requested << 32) | taken; }
} // namespace

void Suppressor::restoreSlots (const SlotRecords& records) noexcept
{
    const std::lock_guard<std::mutex> writer (restoreWriter);
    dropWaitingEdits();
    restoredSlots.publish (records);
    restoresRequested.fetch_add (1, std::memory_order_release);
}

// A state loaded replaces the slots as they were, edits not taken yet
// included (edits made after it go on top). Ones the audio thread is taking
// right now are applied before the restore is.
void Suppressor::dropWaitingEdits() noexcept
{
    const std::lock_guard<std::mutex> writer (editWriter);
    auto counts = editCounts.load (std::memory_order_acquire);
    while ((takenOf (counts) & TAKING) == 0 && requestedOf (counts) != takenOf (counts))
        if (editCounts.compare_exchange_weak (counts, countsOf (requestedOf (counts), requestedOf (counts)), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
            break;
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

// What waiting edits go on top of: a restore not taken yet, or the slots as
// the last chunk left them.
SlotRecords Suppressor::slotsUnderEdits() const noexcept
{
    return isRestorePending() ? restoredSlots.read() : savedSlots.read();
}

SlotRecords Suppressor::slotsToSave() const noexcept
{
    // Read again if the audio thread took the edits meanwhile (they would
    // show twice) or is applying them right now (a moment later they are
    // in the slots).
    for (;;)
    {
        const auto counts = editCounts.load (std::memory_order_acquire);
        if ((takenOf (counts) & TAKING) == 0)
        {
            const auto slotsNow = slotsUnderEdits();
            const auto saved = requestedOf (counts) != takenOf (counts) ? editedSlots.read().edits.appliedTo (slotsNow) : slotsNow;
            if (editCounts.load (std::memory_order_acquire) == counts)
                return saved;
        }
        std::this_thread::yield();
    }
}

void Suppressor::requestEdits (const SlotEdits& edits) noexcept
{
    const std::lock_guard<std::mutex> writer (editWriter);
    auto counts = editCounts.load (std::memory_order_acquire);
    for (;;)
    {
        const auto requested = requestedOf (counts);
        const auto taken = takenOf (counts) & ~TAKING;
        // Edits the audio thread has not taken yet stay, under the new ones,
        // the added slots among them where the screen shows them.
        const auto waiting = requested != taken ? editedSlots.read().edits.placedOver (slotsUnderEdits()).then (edits) : edits;
        const auto next = (requested + 1) & ~TAKING; // the count wraps below the flag
        editedSlots.publish ({ waiting, next });
        if (editCounts.compare_exchange_strong (counts, countsOf (next, takenOf (counts)), std::memory_order_acq_rel,
                                                std::memory_order_acquire))
            return;
        // The audio thread took the waiting ones meanwhile: the new ones alone.
    }
}

bool Suppressor::isEditPending() const noexcept
{
    const auto counts = editCounts.load (std::memory_order_acquire);
    return requestedOf (counts) != takenOf (counts);
}

void Suppressor::takeEdits (bool learnLocked) noexcept
{
    auto counts = editCounts.load (std::memory_order_acquire);
    const auto requested = requestedOf (counts);
    if (requested == takenOf (counts))
        return;
    // A save writes edits on top of a restore still waiting, so they wait
    // for it: taken first, they would be written over by it.
    if (isRestorePending())
        return;

    // Edits being written or merged right now are taken by a later chunk.
    WaitingEdits waiting;
    if (! editedSlots.tryRead (waiting) || waiting.request != requested)
        return;
    if (! editCounts.compare_exchange_strong (counts, countsOf (requested, requested | TAKING), std::memory_order_acq_rel,
                                              std::memory_order_relaxed))
        return;
    auto edits = waiting.edits;

    // Learn Lock keeps the slots as they are, from edits as from Learn.
    if (! learnLocked)
    {
        std::array<bool, 4> lockedNow {};
        for (size_t i = 0; i < 4; ++i)
            lockedNow[i] = slots[i].getState() == SlotState::Locked;
        edits = edits.placed (lockedNow);
        for (size_t i = 0; i < 4; ++i)
        {
            auto& slot = slots[i];
            const float freq = edits.slot[i].freq;
            if (! edits.edits (i) || ! std::isfinite (freq))
                continue;

            if (edits.slot[i].locked != 0)
            {
                // A slot goes only where Learn could have put it.
                const float placed = juce::jlimit ((float) AnalyzerState::SEARCH_LOW_HZ, (float) AnalyzerState::SEARCH_HIGH_HZ, freq);
                if (std::abs (placed - slot.getFreq()) > 0.5f && slot.getGain() < 1.0f)
                    startMoveFade (i);
                // Notched exactly where it is set, however small the move
                // (a learned slot's drift under half a hertz is not followed).
                if (placed != slot.getFreq())
                    slot.designedFreq = -1.0f;
                slot.setFreq (placed);
                slot.setState (SlotState::Locked);
            }
            else
            {
                // Its cut fades out as a freed slot's does.
                slot.setState (SlotState::Free);
            }
            slot.hitCount = 0;
        }
        publishSaved (SlotRecords::of (slots));
    }
    editCounts.fetch_and (~(std::uint64_t) TAKING, std::memory_order_release);
}

// The slot's notch as it stands goes on at the old frequency and fades out;
// the slot's own sections start clean at the new one and fade in, so the
// cut slides over without the old notch's ringing carried to the new place.
void Suppressor::startMoveFade (size_t index) noexcept
{
    auto& slot = slots[index];
    auto& fade = moveFades[index];
    for (int ch = 0; ch < 2; ++ch)
    {
        fade.pre[ch] = slot.preSection[ch];
        fade.post[ch] = slot.postSection[ch];
        slot.preSection[ch].clearState();
        slot.postSection[ch].clearState();
    }
    fade.done = 0;
    anyMoveFade = true;
}

void Suppressor::finishChunk (int numSamples) noexcept
{
    if (! anyMoveFade)
        return;
    anyMoveFade = false;
    for (auto& fade : moveFades)
    {
        fade.done = std::min (MOVE_FADE_SAMPLES, fade.done + numSamples);
        anyMoveFade = anyMoveFade || fade.active();
    }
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
    if (anyMoveFade)
    {
        runPassWithMoveFades (buffer, pass);
        return;
    }
    if (buffer.getNumChannels() >= 2)
        runPassOn<2> (slots, pass, buffer);
    else if (buffer.getNumChannels() == 1)
        runPassOn<1> (slots, pass, buffer);
}

// The rare chunk in which a moved notch fades over: each slot as usual, and
// a fading slot's output blended from its old notch to its new one, sample
// by sample.
void Suppressor::runPassWithMoveFades (juce::AudioBuffer<float>& buffer, SuppressorPass pass) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            float x = data[i];
            for (size_t k = 0; k < 4; ++k)
            {
                float y = slots[k].sections (pass)[ch].processSample (x);
                auto& fade = moveFades[k];
                if (fade.active())
                {
                    const float old = fade.sections (pass)[ch].processSample (x);
                    const float in = std::min (1.0f, (float) (fade.done + i) / (float) MOVE_FADE_SAMPLES);
                    y = in * y + (1.0f - in) * old;
                }
                const float d = 1.0f - slots[k].getGain();
                x = (1.0f - d) * x + d * y;
            }
            data[i] = x;
        }
    }
}
