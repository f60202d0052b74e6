#pragma once

#include "analysis/ResonanceSlot.h"
#include "analysis/SnapshotCell.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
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
    // A waiting restore, taken first in every chunk, bypassed or not.
    void takeRestore() noexcept;
    // On a step tracks the frame (when there is a new one while learning) or
    // drops unconfirmed candidates, and moves the gains one step toward the
    // depth; notches follow their slots.
    void update (float depthDb, bool step, bool learning, const CandidateFrame* newFrame) noexcept;
    void runPass (juce::AudioBuffer<float>& buffer, SuppressorPass pass) noexcept;
    // After both passes of a chunk: moved notches fade on by its length.
    void finishChunk (int numSamples) noexcept;

    // ---- the state restore and save, from any thread
    // A restore replaces the slots whole, hand edits not taken yet included.
    void restoreSlots (const SlotRecords& records) noexcept;
    bool isRestorePending() const noexcept;
    void cancelRestore() noexcept;
    SlotRecords pendingRestore() const noexcept;
    // A restore not yet taken is what a project holds; otherwise the slots.
    // Hand edits not yet taken are on top.
    SlotRecords slotsToSave() const noexcept;

    // ---- slots set by hand: the message thread asks, the audio thread takes
    // Edits waiting to be taken are merged with new ones, later on top.
    void requestEdits (const SlotEdits& edits) noexcept;
    bool isEditPending() const noexcept;
    // The audio thread, on a step (or any bypassed chunk): a waiting edit is
    // applied, or dropped while Learn Lock is on. A slot that moves while it
    // cuts fades from the old notch to the new one over one step.
    void takeEdits (bool learnLocked) noexcept;

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    // ---- open to inspection
    ResonanceSlots slots;
    std::atomic<bool> allSlotsLocked { false };

    // How long a moved notch takes to fade over to its new frequency: one step.
    static constexpr int MOVE_FADE_SAMPLES = 512;

private:
    void publishSaved (const SlotRecords& records) noexcept;
    void dropWaitingEdits() noexcept;
    SlotRecords slotsUnderEdits() const noexcept;
    void startMoveFade (size_t index) noexcept;
    void runPassWithMoveFades (juce::AudioBuffer<float>& buffer, SuppressorPass pass) noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    // A restore is pending while more have been requested than taken.
    SnapshotCell<SlotRecords> restoredSlots;
    std::atomic<std::uint32_t> restoresRequested { 0 };
    std::atomic<std::uint32_t> restoresTaken { 0 };
    SnapshotCell<SlotRecords> savedSlots;
    SlotRecords lastPublished; // what savedSlots holds
    float lastDepthDb = 0.0f, depthGain = 1.0f;
    std::mutex restoreWriter; // one restore publication at a time

    // The edits waiting, with the number of the request that left them so.
    struct WaitingEdits
    {
        SlotEdits edits;
        std::uint32_t request = 0;
    };
    SnapshotCell<WaitingEdits> editedSlots;
    // How many edits were requested (the high half) and taken (the low),
    // in one word: the message thread merges new edits into the waiting ones
    // and the audio thread takes them each with one compare-and-swap, so a
    // merge never carries edits the audio thread has taken already. While
    // the audio thread applies what it took, TAKING is set in the low half.
    static constexpr std::uint32_t TAKING = 0x80000000u;
    std::atomic<std::uint64_t> editCounts { 0 };
    std::mutex editWriter; // one edit publication at a time

    // A moved slot's old notch, still running while it fades out; done is
    // how far the fade has come, in samples.
    struct MoveFade
    {
        NotchSection pre[2], post[2];
        int done = MOVE_FADE_SAMPLES;

        bool active() const noexcept { return done < MOVE_FADE_SAMPLES; }
        NotchSection* sections (SuppressorPass pass) noexcept { return pass == SuppressorPass::Pre ? pre : post; }
    };
    std::array<MoveFade, 4> moveFades {};
    bool anyMoveFade = false;
};
