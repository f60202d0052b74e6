#pragma once

#include "analysis/ResonanceSlot.h"
#include "analysis/SnapshotCell.h"
#include "dsp/LatencyDelay.h"
#include "dsp/LevelMeter.h"
#include "engine/Learner.h"
#include "engine/ToneStage.h"
#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// The plug-in's processor.
//
// Members are public on purpose: the editor polls the meters and learning
// flags directly, and the tests inspect the engine the same way.
class CorvaneProcessor : public juce::AudioProcessor
{
public:
    CorvaneProcessor();
    ~CorvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock; // the double-precision form stays the framework's
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // The signal chain for one chunk of at most preparedBlockSize samples.
    // Virtual only so that tests can watch how host blocks are cut.
    virtual void processChunk (juce::AudioBuffer<float>& buffer);

    // Learning and the slots' gains move in steps, one per SLOT_STEP_SAMPLES
    // of processed audio whatever the host's block size; a step falls on the
    // first sample of a chunk (processBlock cuts chunks there).
    void advanceLearningWindow (bool step, bool learnLocked);
    void updateResonanceSlots (float depthDb, bool step);
    // Applies a state's slots once setStateInformation has handed them over.
    void takeSlotRestore() noexcept;
    void feedAnalyzer (const juce::AudioBuffer<float>& chunk);

    // Cross-thread hand-offs, each as one consistent value.
    void restoreSlots (const SlotRecords& records) noexcept;   // the state restore's side
    bool isSlotRestorePending() const noexcept;
    void cancelSlotRestore() noexcept;
    SlotRecords pendingSlotRestore() const noexcept;
    SlotRecords slotsToSave() const noexcept;
    void runSuppressorPass (juce::AudioBuffer<float>& buffer, SuppressorPass pass);

    static constexpr float DELTA_GAIN = 2.8183829f;          // +9 dB
    static constexpr float DELTA_DEPTH_DB = -24.0f;
    // +100 dBFS: no real signal comes near it, and everything below it stays
    // finite through every filter and the analyzer's transform.
    static constexpr float INPUT_LIMIT = 1.0e5f;
    static constexpr int SLOT_STEP_SAMPLES = 512; // one analysis hop

    // ---- learning flags (message thread <-> audio thread)
    std::atomic<bool> allSlotsLocked { false };

    juce::AudioProcessorValueTreeState parameters;

    // ---- gains and meters
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    LevelMeter inputMeter;
    LevelMeter outputMeter;

    // ---- learned resonances and the restore hand-off from setStateInformation
    ResonanceSlots resonanceSlots;
    // A restore is pending while more have been requested than taken.
    SnapshotCell<SlotRecords> restoredSlots;
    std::atomic<std::uint32_t> slotRestoresRequested { 0 };
    std::atomic<std::uint32_t> slotRestoresTaken { 0 };
    SnapshotCell<SlotRecords> savedSlots; // the slots as the last chunk left them

    juce::AudioBuffer<float> dryBuffer;
    std::atomic<double> sampleRate { 44100.0 };
    int slotStepPhase = 0; // processed samples since the last step

    // ---- learning: the analyzer, its thread and the learning window
    Learner learner;

    int preparedBlockSize = 0;

    ToneStage toneStage;

    LatencyDelay bypassDelay; // the raw input, for bypass

private:
    static bool isSane (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void clearSignalState() noexcept;

    ParameterPointers params { parameters };
    std::mutex slotRestoreWriter; // one restore publication at a time

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneProcessor)
};
