#pragma once

// The loops the in-process and the hosted benchmarks both time: a processor's
// processBlock on the same noise every iteration, and the floor every figure
// is divided by, JUCE's own 4x oversampler (the same two maximum-quality
// half-band FIR stages as the plug-in's) doing its up-and-down round trip on
// that noise.

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace ozo::bench
{
inline juce::AudioBuffer<float> noise (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (17);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, 0.4f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// processBlock alone, the input restored before each block.
template <typename Processor>
void timeProcessBlock (benchmark::State& state, Processor& processor, int block, int channels)
{
    const auto source = noise (channels, block);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, source, ch, 0, block);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * block);
}

// The up-and-down round trip alone, on the same buffers as processBlock.
template <typename Oversampler>
void roundTrip (benchmark::State& state, Oversampler& oversampler, int block, int channels)
{
    const auto source = noise (channels, block);
    juce::AudioBuffer<float> buffer (channels, block);
    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, source, ch, 0, block);
        juce::dsp::AudioBlock<float> audio (buffer);
        auto up = oversampler.processSamplesUp (audio);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (audio);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * block);
}

// The floor itself.
inline void floorRoundTrip (benchmark::State& state, int block, int channels)
{
    juce::dsp::Oversampling<float> oversampler ((size_t) channels, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
    oversampler.initProcessing ((size_t) block);
    roundTrip (state, oversampler, block, channels);
}
} // namespace ozo::bench
