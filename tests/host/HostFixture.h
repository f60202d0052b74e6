#pragma once

#include "BundleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ozo::host
{
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = BundleHost::load (OZO_BUILT_BUNDLE, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

// Settled level in dB of a sine through the hosted plug-in, both channels fed.
inline double hostedSineGainDb (juce::AudioPluginInstance& plugin, double freq, double rate, int block)
{
    const int total = (int) rate * 3 / 2;
    const int measureFrom = (int) rate;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double re = 0.0, im = 0.0;
    int measured = 0;
    for (int start = 0; start < total; start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const float x = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (start + i) / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            const int n = start + i;
            if (n < measureFrom)
                continue;
            const double phase = 2.0 * juce::MathConstants<double>::pi * freq * n / rate;
            re += buffer.getSample (0, i) * std::cos (phase);
            im += buffer.getSample (0, i) * std::sin (phase);
            ++measured;
        }
    }
    return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / measured / 0.25);
}
} // namespace ozo::host
