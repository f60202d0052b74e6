#pragma once

#include "dsp/LatencyDelay.h"
#include "dsp/LevelMeter.h"
#include "engine/Learner.h"
#include "engine/Suppressor.h"
#include "engine/ToneStage.h"
#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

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

    void feedAnalyzer (const juce::AudioBuffer<float>& chunk);

    // The saved state's slots, handed over whole in both directions.
    void restoreSlots (const SlotRecords& records) noexcept { suppressor.restoreSlots (records); }
    bool isSlotRestorePending() const noexcept { return suppressor.isRestorePending(); }
    void cancelSlotRestore() noexcept { suppressor.cancelRestore(); }
    SlotRecords pendingSlotRestore() const noexcept { return suppressor.pendingRestore(); }
    SlotRecords slotsToSave() const noexcept { return suppressor.slotsToSave(); }

    static constexpr float DELTA_GAIN = 2.8183829f;          // +9 dB
    static constexpr float DELTA_DEPTH_DB = -24.0f;
    // +100 dBFS: no real signal comes near it, and everything below it stays
    // finite through every filter and the analyzer's transform.
    static constexpr float INPUT_LIMIT = 1.0e5f;
    // Learning and the slots' gains move in steps, one per SLOT_STEP_SAMPLES
    // of processed audio whatever the host's block size; a step falls on the
    // first sample of a chunk (processBlock cuts chunks there).
    static constexpr int SLOT_STEP_SAMPLES = 512; // one analysis hop

    juce::AudioProcessorValueTreeState parameters;

    // ---- gains and meters
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    LevelMeter inputMeter;
    LevelMeter outputMeter;

    // ---- the learned resonances and their notches
    Suppressor suppressor;

    juce::AudioBuffer<float> dryBuffer;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneProcessor)
};
