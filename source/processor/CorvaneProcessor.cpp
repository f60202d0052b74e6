#include "processor/CorvaneProcessor.h"

#include "editor/CorvaneEditor.h"
#include "processor/HostApplication.h"

#include <cmath>

CorvaneProcessor::CorvaneProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout())
{
}

CorvaneProcessor::~CorvaneProcessor()
{
    // The analyzer stops before anything else goes.
    engine.release();
}

const juce::String CorvaneProcessor::getName() const { return "OZO Vantrel Guitar"; }
double CorvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool CorvaneProcessor::acceptsMidi() const { return false; }
bool CorvaneProcessor::producesMidi() const { return false; }
bool CorvaneProcessor::hasEditor() const { return true; }
juce::AudioProcessorEditor* CorvaneProcessor::createEditor() { return new CorvaneEditor (*this); }

// One program. VST3 hosts get a program list from the wrapper whenever there is
// at least one program, and validators reject an unnamed entry in it.
int CorvaneProcessor::getNumPrograms() { return 1; }
int CorvaneProcessor::getCurrentProgram() { return 0; }
void CorvaneProcessor::setCurrentProgram (int) {}
const juce::String CorvaneProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void CorvaneProcessor::changeProgramName (int, const juce::String&) {}

// The footswitch is the host's bypass too: hosts list it once, flagged as
// their bypass, and their bypass button moves the pedal's footswitch.
juce::AudioProcessorParameter* CorvaneProcessor::getBypassParameter() const
{
    return bypassParameter;
}

bool CorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const bool monoOffered = ! monoRefused.load();
    if (out != juce::AudioChannelSet::stereo() && ! (monoOffered && out == juce::AudioChannelSet::mono()))
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void CorvaneProcessor::setIHostApplication (Steinberg::FUnknown* host)
{
    monoRefused.store (hostIgnoresMonoArrangement (vst3HostName (host)));
}

void CorvaneProcessor::editSlots (const SlotEdits& edits)
{
    engine.editSlots (edits);
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

void CorvaneProcessor::prepareToPlay (double sr, int maxBlock)
{
    // Offline (a renderer, a host's bounce) the engine analyses every hop on
    // the processing thread, so a file learns the same on every run.
    engine.prepare (sr, maxBlock, getTotalNumInputChannels(), getTotalNumOutputChannels(), isNonRealtime());
    // setLatencySamples tells the host only when the figure changes.
    setLatencySamples (engine.getLatencySamples());
}

void CorvaneProcessor::releaseResources()
{
    engine.release();
}

void CorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The parameters are read once per chunk.
    engine.forEachChunk (buffer, [this] (juce::AudioBuffer<float>& chunk) { engine.process (chunk, params.read()); });
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvaneProcessor();
}
