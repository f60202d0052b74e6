#pragma once

#include "common/Measurements.h"
#include "common/Signals.h"
#include "processor/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ozo::test
{
inline void setParam (CorvaneProcessor& p, const char* id, float plainValue)
{
    auto* param = p.getParameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline std::unique_ptr<CorvaneProcessor> makeProcessor (double sampleRate, int blockSize, int channels = 2)
{
    auto p = std::make_unique<CorvaneProcessor>();
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (p->setBusesLayout (mono));
    }
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

// Runs a mono signal through the processor on every channel, in host blocks,
// and returns channel 0 of the output.
inline std::vector<float> run (CorvaneProcessor& p, const std::vector<float>& input, int blockSize)
{
    const int channels = p.getTotalNumOutputChannels();
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        buffer.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input[start + (size_t) i]);
        p.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
            out[start + (size_t) i] = buffer.getSample (0, i);
    }
    return out;
}

// The same, letting the analyzer thread keep up after every block as it
// would in real time (it drains the ring between blocks).
inline std::vector<float> runPaced (CorvaneProcessor& p, const std::vector<float>& input, int blockSize)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const std::vector<float> block (input.begin() + (std::ptrdiff_t) start,
                                        input.begin() + (std::ptrdiff_t) std::min (input.size(), start + (size_t) blockSize));
        const auto processed = run (p, block, blockSize);
        out.insert (out.end(), processed.begin(), processed.end());
        for (int wait = 0; wait < 2000 && p.getEngine().learner.analysisRing.available() >= AnalyzerState::HOP_SIZE; ++wait)
            juce::Thread::sleep (1);
    }
    return out;
}

// Settled gain in dB of a sine through the processor: one second to settle,
// then measured over a whole number of cycles' worth of samples.
inline double settledGainDb (CorvaneProcessor& p, double freq, double sampleRate, int blockSize = 512, float amplitude = 0.25f)
{
    const size_t settle = (size_t) sampleRate;
    // A whole number of cycles, so the quadrature sums leak nothing.
    const double cycles = std::ceil (freq * 0.5);
    const size_t measure = (size_t) std::llround (cycles * sampleRate / freq);
    const auto in = sine (freq, sampleRate, settle + measure, amplitude);
    const auto out = run (p, in, blockSize);
    return 20.0 * std::log10 (amplitudeAt (out, freq, sampleRate, settle, measure) / amplitude);
}

inline double rms (const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t i = from; i < from + length; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) length);
}
} // namespace ozo::test
