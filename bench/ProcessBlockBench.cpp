// processBlock per configuration, rate, block size and channel count, and the
// floor: a bare 4x oversampler (the same two maximum-quality half-band FIR
// stages) doing its up and down round trip on the same buffers.
#include "BenchLoops.h"
#include "dsp/HalfBandOversampler.h"
#include "common/Configurations.h"
#include "processor/CorvaneProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using ozo::config::Configuration;
using ozo::config::configurations;
using ozo::bench::roundTrip;

// Four locked slots, handed over the way a host restores a project.
juce::MemoryBlock fourSlotState()
{
    CorvaneProcessor source;
    SlotRecords locked;
    for (size_t i = 0; i < 4; ++i)
        locked.slot[i] = { 1, ozo::config::lockedSlotHz ((int) i), 0.1f };
    source.restoreSlots (locked);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    return blob;
}

void processBlockBench (benchmark::State& state, const Configuration& config, double rate, int block, int channels)
{
    auto p = std::make_unique<CorvaneProcessor>();
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        p->setBusesLayout (mono);
    }
    for (const auto& s : config.settings)
    {
        auto* param = p->getParameterState().getParameter (s.id);
        param->setValueNotifyingHost (param->convertTo0to1 (s.value));
    }
    if (config.fourLockedSlots)
    {
        const auto blob = fourSlotState();
        p->setStateInformation (blob.getData(), (int) blob.getSize());
        for (const auto& s : config.settings) // the blob carries default parameters: set ours again
        {
            auto* param = p->getParameterState().getParameter (s.id);
            param->setValueNotifyingHost (param->convertTo0to1 (s.value));
        }
    }
    p->prepareToPlay (rate, block);
    // The analyzer is measured on its own (AnalyseFrame). Left running, it
    // would be fed many times faster than real time and crowd this thread's core.
    p->getEngine().learner.stop();

    ozo::bench::timeProcessBlock (state, *p, block, channels);
    p->releaseResources();
}

// The floor: the framework's oversampler with the same two stages.
void floorBench (benchmark::State& state, double rate, int block, int channels)
{
    juce::ignoreUnused (rate);
    ozo::bench::floorRoundTrip (state, block, channels);
}

// The plug-in's own oversampler: the same filters and samples as the floor.
void ownOversamplerBench (benchmark::State& state, int block, int channels)
{
    HalfBandOversampler oversampler ((size_t) channels);
    oversampler.initProcessing ((size_t) block);
    oversampler.reset();
    roundTrip (state, oversampler, block, channels);
}

const bool registered = []
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 32, 128, 512, 2048 })
            for (const int channels : { 1, 2 })
            {
                const auto suffix = "/" + std::to_string ((int) rate) + "/" + std::to_string (block) + "/" + std::to_string (channels);
                benchmark::RegisterBenchmark (("Floor" + suffix).c_str(), floorBench, rate, block, channels)->Unit (benchmark::kNanosecond)->MinTime (0.05);
                benchmark::RegisterBenchmark (("OwnOversampler" + suffix).c_str(), ownOversamplerBench, block, channels)->Unit (benchmark::kNanosecond)->MinTime (0.05);
                for (const auto& config : configurations())
                    benchmark::RegisterBenchmark (("ProcessBlock/" + std::string (config.name) + suffix).c_str(), processBlockBench, config, rate, block, channels)
                        ->Unit (benchmark::kNanosecond)
                        ->MinTime (0.05);
            }
    return true;
}();
} // namespace
