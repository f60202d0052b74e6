/*
 * Builds a prepared processor, sets its parameters in plain units and feeds it audio in host-sized
 * blocks. The processor keeps its state between calls, so a second run continues from the first,
 * and settings made in between apply from there on.
 */
#pragma once

#include "common/Measurements.h"
#include "common/Signals.h"
#include "processor/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ozo::test
{
inline void setParam (CorvaneProcessor& p, const char* id, float plainValue)
{
    auto* param = p.getParameterState().getParameter (id);
    // A failed ASSERT leaves this helper, not the calling test, which goes on with the parameter
    // unset.
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline std::unique_ptr<CorvaneProcessor> makeProcessor (double sampleRate, int blockSize, int channels = 2)
{
    auto p = std::make_unique<CorvaneProcessor>();
    // The layout has to be in place before prepareToPlay, the point at which a processor gets
    // ready for its channels.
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
        // The last block may be shorter, such as 192 of 512 for 4800 samples; the final true
        // reuses the memory already allocated.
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

} // namespace ozo::test
