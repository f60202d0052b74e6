#pragma once

#include "dsp/NotchSection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstring>

enum class SlotState : int
{
    Free = 0,
    Candidate = 1,
    Locked = 2
};

// The state in a word, as the report and the screen print it.
inline const char* slotStateName (SlotState state) noexcept
{
    switch (state)
    {
        case SlotState::Locked: return "locked";
        case SlotState::Candidate: return "candidate";
        case SlotState::Free: break;
    }
    return "free";
}

enum class SuppressorPass
{
    Pre,
    Post
};

// One learned resonance. state, freq and gain are also read by the state
// save on the message thread, so they are relaxed atomics; everything else
// belongs to the audio thread.
struct ResonanceSlot
{
    std::atomic<SlotState> state { SlotState::Free };
    std::atomic<float> freq { 2000.0f };
    std::atomic<float> gain { 1.0f }; // 1 = transparent, lower values cut
    int hitCount = 0;
    float designedFreq = -1.0f;
    NotchSection preSection[2];
    NotchSection postSection[2];

    SlotState getState() const noexcept { return state.load (std::memory_order_relaxed); }
    void setState (SlotState s) noexcept { state.store (s, std::memory_order_relaxed); }
    float getFreq() const noexcept { return freq.load (std::memory_order_relaxed); }
    void setFreq (float f) noexcept { freq.store (f, std::memory_order_relaxed); }
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    void setGain (float g) noexcept { gain.store (g, std::memory_order_relaxed); }

    NotchSection* sections (SuppressorPass pass) noexcept { return pass == SuppressorPass::Pre ? preSection : postSection; }
};

using ResonanceSlots = std::array<ResonanceSlot, 4>;

// The four frequencies the analyzer published for one frame (Hz, -1 where
// there is none), with the frame's number so the tracker counts each frame once.
struct CandidateFrame
{
    float freq[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    std::uint32_t frame = 0;
};

// The analyzer's latest frames, handed over as one value. Woken once every
// few hops, the analyzer publishes their frames in a burst; the learner
// still counts each of them, in order, one a step.
struct RecentFrames
{
    static constexpr std::uint32_t CAPACITY = 16;
    CandidateFrame frame[CAPACITY]; // frame n sits at n % CAPACITY
    std::uint32_t newest = 0;        // the newest frame's number; 0 before the first

    void add (const CandidateFrame& f) noexcept
    {
        frame[f.frame % CAPACITY] = f;
        newest = f.frame;
    }
};

// What is saved and restored of the four slots, as one value.
struct SlotRecords
{
    struct Record
    {
        std::int32_t locked = 0;
        float freq = 2000.0f;
        float gain = 1.0f;
    };
    Record slot[4];

    static SlotRecords of (const ResonanceSlots& slots) noexcept
    {
        SlotRecords r;
        for (size_t i = 0; i < 4; ++i)
            r.slot[i] = { slots[i].getState() == SlotState::Locked ? 1 : 0, slots[i].getFreq(), slots[i].getGain() };
        return r;
    }

    // Bit for bit: a save would write exactly the same (a NaN equals itself).
    bool operator== (const SlotRecords& other) const noexcept { return std::memcmp (slot, other.slot, sizeof (slot)) == 0; }
    bool operator!= (const SlotRecords& other) const noexcept { return ! (*this == other); }
};

static_assert (sizeof (SlotRecords::Record) == 12, "no padding for the bitwise comparison to read");

// Slots set by hand (moved, freed, put on the spectrum), as one value: each
// slot marked in `edited` becomes locked at its frequency, or free. The cut
// itself is not set: a slot's gain moves toward the depth as a learned one's.
// A slot put on the spectrum (`add`) names the slot the screen last saw free;
// the screen's copy of the slots can be a tick old, so if Learn has locked
// that slot meanwhile, the added one goes into the lowest slot still free,
// or nowhere when none is, and Learn's lock stays.
struct SlotEdits
{
    struct Edit
    {
        std::int32_t locked = 0;
        float freq = 2000.0f;
    };
    Edit slot[4];
    std::uint32_t edited = 0; // bit i: slot i
    std::uint32_t added = 0;  // bit i: slot i's edit is an added slot, placed when taken

    void lock (size_t index, float freqHz) noexcept { set (index, { 1, freqHz }, false); }
    void free (size_t index, float freqHz) noexcept { set (index, { 0, freqHz }, false); }
    void add (size_t index, float freqHz) noexcept { set (index, { 1, freqHz }, true); }
    bool edits (size_t index) const noexcept { return (edited & (1u << index)) != 0; }
    bool adds (size_t index) const noexcept { return (added & (1u << index)) != 0; }

    // These edits with a later one on top. A slot added and not taken yet,
    // then moved on the screen, is still an added one, at the new
    // frequency; added and then freed, it was never there. A slot freed and
    // not taken yet is free on the screen, so a slot added next names it:
    // it is locked there, as the screen shows it.
    SlotEdits then (const SlotEdits& later) const noexcept
    {
        SlotEdits merged = *this;
        for (size_t i = 0; i < 4; ++i)
        {
            if (! later.edits (i))
                continue;
            if (adds (i) && ! later.adds (i))
            {
                if (later.slot[i].locked != 0)
                    merged.slot[i].freq = later.slot[i].freq;
                else
                    merged.clear (i);
                continue;
            }
            const bool freedHere = edits (i) && ! adds (i) && slot[i].locked == 0;
            merged.set (i, later.slot[i], later.adds (i) && ! freedHere);
        }
        return merged;
    }

    // The same edits with every added slot placed, given which slots are
    // locked now: in its own slot if that is still not locked, else in the
    // lowest slot neither locked nor edited here, else dropped. What is
    // left names its slots; stillAdded keeps the added ones added where
    // they went (to be placed again when taken), as the screen shows them
    // while they wait.
    SlotEdits placed (const std::array<bool, 4>& lockedNow, bool stillAdded = false) const noexcept
    {
        SlotEdits out = *this;
        if (! stillAdded)
            out.added = 0;
        std::uint32_t claimed = edited;
        for (size_t i = 0; i < 4; ++i)
            if (adds (i) && lockedNow[i])
                out.clear (i);
        for (size_t i = 0; i < 4; ++i)
        {
            if (! adds (i) || ! lockedNow[i])
                continue;
            for (size_t j = 0; j < 4; ++j)
                if (! lockedNow[j] && (claimed & (1u << j)) == 0)
                {
                    out.set (j, slot[i], stillAdded);
                    claimed |= 1u << j;
                    break;
                }
        }
        return out;
    }

    // Where the screen shows them while they wait, over these slots: the
    // slots later edits name.
    SlotEdits placedOver (const SlotRecords& records) const noexcept { return placed (lockedIn (records), true); }

    // What a save writes once they are taken.
    SlotRecords appliedTo (SlotRecords records) const noexcept
    {
        const auto edits = placed (lockedIn (records));
        for (size_t i = 0; i < 4; ++i)
            if (edits.edits (i))
            {
                records.slot[i].locked = edits.slot[i].locked;
                records.slot[i].freq = edits.slot[i].freq;
            }
        return records;
    }

private:
    static std::array<bool, 4> lockedIn (const SlotRecords& records) noexcept
    {
        std::array<bool, 4> locked {};
        for (size_t i = 0; i < 4; ++i)
            locked[i] = records.slot[i].locked != 0;
        return locked;
    }
    void set (size_t index, Edit edit, bool isAdded) noexcept
    {
        const auto bit = 1u << index;
        slot[index] = edit;
        edited |= bit;
        added = isAdded ? (added | bit) : (added & ~bit);
    }
    void clear (size_t index) noexcept
    {
        edited &= ~(1u << index);
        added &= ~(1u << index);
    }
};

namespace SlotTracking
{
// Candidates closer than this to a busy slot confirm it instead of claiming a new one.
inline constexpr float MATCH_DISTANCE_HZ = 60.0f;
inline constexpr int HITS_TO_LOCK = 4;

// A consumed Learn request: every slot is Free again with no cut.
void clearForLearning (ResonanceSlots& slots) noexcept;

// Prepare: section memories cleared, notches to be redesigned; locked slots
// keep their frequency and cut, every other slot is Free.
void resetForPrepare (ResonanceSlots& slots) noexcept;

// One chunk of learning: match, claim and decay with the published candidates
// (entries not above 0 are ignored).
void trackCandidates (ResonanceSlots& slots, const float (&candidates)[4]) noexcept;

// Outside the learning window unconfirmed candidates are dropped.
void dropCandidates (ResonanceSlots& slots) noexcept;

// Gain smoothing toward the depth gain (Locked) or 1 (otherwise), once per chunk.
void smoothGain (ResonanceSlot& slot, float depthGain) noexcept;

// Where a slot's notch cuts, at any rate it can be notched at: at its
// frequency, or at 2 kHz for one of 200 Hz or below (an unset restore reads
// 0). What the screen shows of a slot.
float cutFrequency (float freq) noexcept;

// Where a slot's notch is designed at a sample rate: at its cutFrequency; nowhere
// at or above half the rate (a slot learned at 48 kHz, then run at 22.05),
// where none of the signal lies and a notch would be unstable: there the
// slot passes everything, whatever its cut, and this gives 0.
float notchFrequency (float freq, double sampleRate) noexcept;

// Redesigns the four sections when that frequency moved by more than 0.5 Hz.
void designNotch (ResonanceSlot& slot, double sampleRate) noexcept;

int countLocked (const ResonanceSlots& slots) noexcept;
} // namespace SlotTracking
