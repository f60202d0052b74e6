#pragma once

#include "common/Measurements.h"
#include "common/Signals.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace ozo::test
{
// The engine as a wrapper drives it: prepared for a rate, a largest block
// and a channel count, fed whole host blocks with the settings the test
// fills in.
struct EngineRig
{
    Engine engine;
    EngineSettings settings;
    int channels = 2;
    bool offline = false;

    ~EngineRig() { engine.release(); }

    void prepare (double sampleRate, int maxBlock)
    {
        engine.prepare (sampleRate, maxBlock, channels, channels, offline);
    }

    void process (juce::AudioBuffer<float>& block) { engine.processBlock (block, settings); }

    // A Learn click; the engine enforces Learn Lock where it takes it.
    void requestLearn() noexcept { engine.learner.learnRequested.store (true); }
};

// Silent blocks through the engine on a thread of their own, as a host's
// audio thread runs them, for as long as this lives.
class AudioThreadRunning
{
public:
    AudioThreadRunning (EngineRig& rig, int blockSize)
        : thread ([this, &rig, blockSize]
                  {
                      juce::AudioBuffer<float> buffer (rig.channels, blockSize);
                      while (! done.load())
                      {
                          buffer.clear();
                          rig.process (buffer);
                      }
                  })
    {
    }
    ~AudioThreadRunning()
    {
        done = true;
        thread.join();
    }

private:
    std::atomic<bool> done { false };
    std::thread thread;
};

// Settings made from the defaults by one change, for tables of cases:
// settingsWith ([] (EngineSettings& s) { s.tubo = 3.0f; }).
template <typename Change>
EngineSettings settingsWith (Change change)
{
    EngineSettings settings;
    change (settings);
    return settings;
}

inline std::unique_ptr<EngineRig> makeEngine (double sampleRate, int blockSize, int channels = 2)
{
    auto rig = std::make_unique<EngineRig>();
    rig->channels = channels;
    rig->prepare (sampleRate, blockSize);
    return rig;
}

// Runs a mono signal through the engine on every channel, in host blocks,
// and returns channel 0 of the output.
inline std::vector<float> run (EngineRig& rig, const std::vector<float>& input, int blockSize)
{
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> buffer (rig.channels, blockSize);
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        buffer.setSize (rig.channels, n, false, false, true);
        for (int ch = 0; ch < rig.channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input[start + (size_t) i]);
        rig.process (buffer);
        for (int i = 0; i < n; ++i)
            out[start + (size_t) i] = buffer.getSample (0, i);
    }
    return out;
}

// Lets the analyzer thread analyse what it was woken for, as it would
// between blocks in real time (outside a learning window it sleeps through
// the hops of a group that is not complete yet).
inline void letAnalyzerKeepUp (EngineRig& rig)
{
    auto& learner = rig.engine.learner;
    const auto wokenFor = [&learner] { return (learner.learningActive.load() ? 1 : Learner::HOPS_PER_WAKE) * AnalyzerState::HOP_SIZE; };
    for (int wait = 0; wait < 2000 && learner.analysisRing.available() >= wokenFor(); ++wait)
        juce::Thread::sleep (1);
}

// The same, letting the analyzer thread keep up after every block.
inline std::vector<float> runPaced (EngineRig& rig, const std::vector<float>& input, int blockSize)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const std::vector<float> block (input.begin() + (std::ptrdiff_t) start,
                                        input.begin() + (std::ptrdiff_t) std::min (input.size(), start + (size_t) blockSize));
        const auto processed = run (rig, block, blockSize);
        out.insert (out.end(), processed.begin(), processed.end());
        letAnalyzerKeepUp (rig);
    }
    return out;
}

// Settled gain in dB of a sine through the engine: one second to settle,
// then measured over a whole number of cycles' worth of samples.
inline double settledGainDb (EngineRig& rig, double freq, double sampleRate, int blockSize = 512, float amplitude = 0.25f)
{
    const size_t settle = (size_t) sampleRate;
    // A whole number of cycles, so the quadrature sums leak nothing.
    const double cycles = std::ceil (freq * 0.5);
    const size_t measure = (size_t) std::llround (cycles * sampleRate / freq);
    const auto in = sine (freq, sampleRate, settle + measure, amplitude);
    const auto out = run (rig, in, blockSize);
    return 20.0 * std::log10 (amplitudeAt (out, freq, sampleRate, settle, measure) / amplitude);
}

// Silent one-step chunks until the learning window closes: the audio it
// took after the chunk that opened it. A window lasts three seconds of
// processed audio, rounded up to whole 512-sample steps.
inline int audioUntilLearningEnds (EngineRig& rig)
{
    const std::vector<float> step (512, 0.0f);
    int samples = 0;
    while (rig.engine.learner.learningActive.load() && samples < 10 * 48000 * 8)
    {
        run (rig, step, 512);
        samples += 512;
    }
    return samples;
}

inline int learningWindowSamples (double sampleRate)
{
    return (int) std::ceil (3.0 * sampleRate / 512.0) * 512;
}

inline double rms (const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t i = from; i < from + length; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) length);
}
} // namespace ozo::test
