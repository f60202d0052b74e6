#include "dsp/LevelMeter.h"

#include <cmath>

void LevelMeter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // One-pole time constants of 50 ms (rise) and 150 ms (fall), per sample.
    attackCoeff = 1.0f - std::exp (-1.0f / (0.05f * (float) sampleRate));
    releaseCoeff = 1.0f - std::exp (-1.0f / (0.15f * (float) sampleRate));
    clipHoldSamples = (int) (sampleRate * 1.5);
    meanSquare = 0.0f;
    clipHoldCounter = 0;
    levelDb.store (-100.0f, std::memory_order_relaxed);
    clipped.store (false, std::memory_order_relaxed);
}

void LevelMeter::process (const juce::AudioBuffer<float>& buffer)
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    const float* left = buffer.getReadPointer (0);
    const float* right = numChannels > 1 ? buffer.getReadPointer (1) : nullptr;
    const float channelScale = 1.0f / (float) numChannels;

    float ms = meanSquare;
    int holdCounter = clipHoldCounter;

    for (int i = 0; i < numSamples; ++i)
    {
        float sumSquares = left[i] * left[i];
        float peak = std::abs (left[i]);
        if (right != nullptr)
        {
            sumSquares += right[i] * right[i];
            peak = juce::jmax (peak, std::abs (right[i]));
        }

        const float m = numChannels == 1 ? sumSquares : sumSquares * channelScale;
        const float coeff = m > ms ? attackCoeff : releaseCoeff; // a select, not a jump
        ms += (m - ms) * coeff;

        if (peak >= 1.0f)
            holdCounter = clipHoldSamples;
        else if (holdCounter > 0)
            --holdCounter;
    }

    meanSquare = ms;
    clipHoldCounter = holdCounter;

    const float rms = std::sqrt (juce::jmax (ms, 0.0f));
    const float db = rms > 0.0f ? juce::jmax (20.0f * std::log10 (rms), -100.0f) : -100.0f;
    levelDb.store (db, std::memory_order_relaxed);
    clipped.store (holdCounter > 0, std::memory_order_relaxed);
}
