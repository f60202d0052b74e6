#include "processor/CorvaneProcessor.h"

#include "editor/CorvaneEditor.h"

#include <cmath>

CorvaneProcessor::CorvaneProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      Thread ("AnalyzerThread"),
      parameters (*this, nullptr, "Parameters", createParameterLayout())
{
    for (auto& candidate : peakCandidates)
        candidate.store (-1.0f);
    for (int i = 0; i < 4; ++i)
    {
        restoredSlotLocked[(size_t) i].store (false);
        restoredSlotFreq[(size_t) i].store (0.0f);
        restoredSlotGain[(size_t) i].store (0.0f);
    }
}

CorvaneProcessor::~CorvaneProcessor()
{
    // The analyzer reads members; it must be gone before any of them is.
    stopAnalyzer();
}

void CorvaneProcessor::stopAnalyzer()
{
    stopThread (STOP_TIMEOUT_MS);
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
    return parameters.getParameter (ParamID::BYPASS);
}

bool CorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void CorvaneProcessor::prepareToPlay (double sr, int maxBlock)
{
    sampleRate.store (sr);
    inputMeter.prepare (sr);
    outputMeter.prepare (sr);

    const juce::dsp::ProcessSpec processSpec { sr, (juce::uint32) juce::jmax (maxBlock, 0), (juce::uint32) getTotalNumOutputChannels() };
    inputGain.prepare (processSpec);
    outputGain.prepare (processSpec);

    SlotTracking::resetForPrepare (resonanceSlots);

    const int numInputs = getTotalNumInputChannels();
    if (dryBuffer.getNumChannels() != numInputs || dryBuffer.getNumSamples() != maxBlock)
        dryBuffer.setSize (numInputs, maxBlock, false, false, false);

    preparedBlockSize = maxBlock;
    learningActive.exchange (false);
    learnCountdownSamples = 0;

    oversampler = std::make_unique<HalfBandOversampler> ((size_t) numInputs);
    oversampler->initProcessing ((size_t) juce::jmax (maxBlock, 0));
    oversampler->reset();

    // 59.5 samples for the two maximum-quality half-band stages: reported as 60.
    // setLatencySamples tells the host only when the figure changes.
    setLatencySamples ((int) std::lround (oversampler->getLatencyInSamples()));

    // Every path around the oversampler is delayed by the same whole samples.
    const int latency = getLatencySamples();
    bypassDelay.prepare (latency, maxBlock, 0);
    sectionDelay.prepare (latency, maxBlock, SECTION_PRIME_SAMPLES);
    sectionScratch.setSize (juce::jmin (numInputs, 2), juce::jmax (maxBlock, 1), false, false, false);
    sectionFresh = true;

    for (auto& db : lastEqDb)
        db = 1e9f;

    prepareToneStage (sr, processSpec);

    startThread (juce::Thread::Priority::normal);
}

void CorvaneProcessor::releaseResources()
{
    stopAnalyzer();
}

void CorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int maxChunk = preparedBlockSize;

    if (maxChunk <= 0 || numSamples <= maxChunk)
    {
        processChunk (buffer);
        return;
    }

    // Longer host blocks are cut into chunks that refer to the host's memory.
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int length = juce::jmin (maxChunk, numSamples - start);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processChunk (chunk);
    }
}

void CorvaneProcessor::run()
{
    float hop[AnalyzerState::HOP_SIZE];

    while (! threadShouldExit())
    {
        if (analysisRing.available() < AnalyzerState::HOP_SIZE)
        {
            analysisReady.wait (ANALYZER_WAIT_MS);
            continue;
        }

        analyzerState.pushSamples (hop, analysisRing.read (hop, AnalyzerState::HOP_SIZE));

        if (analyzerState.frameReady)
        {
            analyzerState.frameReady = false;
            analyseFrame();
        }
    }
}

void CorvaneProcessor::analyseFrame()
{
    analyzerState.analyseFrame (sampleRate.load (std::memory_order_relaxed), peakCandidates.data());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvaneProcessor();
}
