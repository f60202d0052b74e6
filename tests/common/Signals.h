/*
 * Fills float buffers with a sine, or with uniform noise from a seeded generator, using nothing
 * but the arguments, so equal calls give equal samples.
 */
#pragma once

#include "common/Measurements.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// Test signals the suites share, deterministic.
namespace ozo::test
{
inline std::vector<float> sine (double freq, double sampleRate, size_t length, float amplitude = 0.25f)
{
    std::vector<float> s (length);
    for (size_t i = 0; i < length; ++i)
        s[i] = amplitude * (float) std::sin (twoPi * freq * (double) i / sampleRate);
    return s;
}

// nextFloat lies in [0, 1), so samples run from -amplitude up to amplitude.
inline std::vector<float> whiteNoise (size_t length, float amplitude, juce::int64 randomSeed = 1234)
{
    juce::Random random (randomSeed);
    std::vector<float> s (length);
    for (auto& x : s)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return s;
}
} // namespace ozo::test
