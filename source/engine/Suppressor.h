#pragma once

#include "analysis/ResonanceSlot.h"
#include "analysis/SnapshotCell.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// The resonance suppressor: four learned slots, each a Q 75 notch cut toward
// the depth, in one pass before the tone stage and (POST) one after it. The
// slots move in steps (one per 512 samples of audio); a saved state's slots
// arrive through a hand-off the audio thread takes whole, and the slots as
// the last chunk left them are published whole for a save.
class Suppressor
{
public:
    Suppressor();

    // A new rate: locked slots stay with their cut, notches redesigned with
    // clear memories; everything half-learned goes.
    void prepare (double sampleRate);
    // Every notch memory cleared.
    void clearMemories() noexcept;
    // A Learn click: every slot Free again with no cut, at once.
    void startLearning() noexcept;

    // ---- the audio thread, once per chunk
    // Takes a waiting restore, then on a step tracks the frame (when there
    // is a new one while learning) or drops unconfirmed candidates, and moves
    // the gains one step toward the depth; notches follow their slots.
    void update (float depthDb, bool step, bool learning, const CandidateFrame* newFrame) noexcept;
    // A bypassed chunk takes a waiting restore too.
    void takeRestore() noexcept;
    void runPass (juce::AudioBuffer<float>& buffer, SuppressorPass pass) noexcept;

    // ---- the state restore and save, from any thread
    void restoreSlots (const SlotRecords& records) noexcept;
    bool isRestorePending() const noexcept;
    void cancelRestore() noexcept;
    SlotRecords pendingRestore() const noexcept;
    // A restore not yet taken is what a project holds; otherwise the slots.
    SlotRecords slotsToSave() const noexcept;

    // ---- open to inspection
    ResonanceSlots slots;
    std::atomic<bool> allSlotsLocked { false };

private:
    void publishSaved (const SlotRecords& records) noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    // A restore is pending while more have been requested than taken.
    SnapshotCell<SlotRecords> restoredSlots;
    std::atomic<std::uint32_t> restoresRequested { 0 };
    std::atomic<std::uint32_t> restoresTaken { 0 };
    SnapshotCell<SlotRecords> savedSlots;
    SlotRecords lastPublished; // what savedSlots holds
    float lastDepthDb = 0.0f, depthGain = 1.0f;
    std::mutex restoreWriter; // one restore publication at a time
};
