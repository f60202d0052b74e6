#pragma once

#include "engine/Engine.h"
#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The plug-in as a host sees it: buses, programs, latency, the state blob,
// and the step from the parameters to the engine's settings, taken once per
// chunk of a host block. The sound, and how blocks are cut, is the engine's.
class CorvaneProcessor : public juce::AudioProcessor,
                         public juce::VST3ClientExtensions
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
    // The VST3 host's name, given as the plug-in is set up.
    void setIHostApplication (Steinberg::FUnknown* host) override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // The saved state's slots, handed over whole in both directions.
    void restoreSlots (const SlotRecords& records) noexcept { engine.restoreSlots (records); }
    bool isSlotRestorePending() const noexcept { return engine.suppressor.isRestorePending(); }
    void cancelSlotRestore() noexcept { engine.suppressor.cancelRestore(); }
    SlotRecords pendingSlotRestore() const noexcept { return engine.suppressor.pendingRestore(); }
    SlotRecords slotsToSave() const noexcept { return engine.suppressor.slotsToSave(); }

    // The sound, and what the editor and tools read back of it.
    Engine& getEngine() noexcept { return engine; }
    const Engine& getEngine() const noexcept { return engine; }
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterState() const noexcept { return parameters; }
    // A Learn click; Learn Lock is enforced where the engine takes it.
    void requestLearn() noexcept { engine.learner.learnRequested.store (true); }
    // Slots set by hand on the pedal's screen: handed to the engine, and the
    // host told that the plug-in's state changed, so it saves the project.
    void editSlots (const SlotEdits& edits);

private:
    juce::AudioProcessorValueTreeState parameters;
    ParameterPointers params { parameters };
    // Looked up once: JUCE's VST3 wrapper asks for it before every block.
    juce::AudioProcessorParameter* const bypassParameter { parameters.getParameter (ParamID::BYPASS) };
    std::atomic<bool> monoRefused { false }; // the host would ignore a mono layout

    Engine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneProcessor)
};
