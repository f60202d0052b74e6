#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

// RMS, peak and clipped samples over a whole file, all channels together.
// NaN and infinite samples are counted on their own; the levels are those of
// the finite samples, so one broken sample does not hide the rest.
struct LevelStats
{
    double sumOfSquares = 0.0;
    juce::int64 samples = 0; // finite ones
    float peak = 0.0f;
    juce::int64 clippedSamples = 0; // at or above full scale: a fixed-point file clips them
    juce::int64 nonFiniteSamples = 0;

    void add (const juce::AudioBuffer<float>& buffer, int numChannels, int start, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* data = buffer.getReadPointer (ch, start);
            for (int i = 0; i < numSamples; ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    ++nonFiniteSamples;
                    continue;
                }
                const float magnitude = std::abs (data[i]);
                sumOfSquares += (double) data[i] * data[i];
                peak = juce::jmax (peak, magnitude);
                clippedSamples += magnitude >= 1.0f ? 1 : 0;
                ++samples;
            }
        }
    }

    double rmsDbfs() const noexcept { return toDb (samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0); }
    double peakDbfs() const noexcept { return toDb (peak); }

    static double toDb (double gain) noexcept
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }
};
