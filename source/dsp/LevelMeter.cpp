/*
 * Follows the loudness of up to two channels and holds a flag after full-scale peaks. A Run copies
 * the smoothing state out of the meter, steps through the buffer, then writes the state back and
 * stores the two atomics once. An empty buffer changes nothing, so the last reading stays.
 */
#include "dsp/LevelMeter.h"

#include <cmath>

void LevelMeter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // One-pole time constants of 50 ms (rise) and 150 ms (fall), per sample.
    attackCoeff = 1.0f - std::exp (-1.0f / (0.05f * (float) sampleRate));
    releaseCoeff = 1.0f - std::exp (-1.0f / (0.15f * (float) sampleRate));
    // The flag is held for 1.5 seconds, 72000 samples at 48 kHz.
    clipHoldSamples = (int) (sampleRate * 1.5);
    meanSquare = 0.0f;
    clipHoldCounter = 0;
    levelDb.store (-100.0f, std::memory_order_relaxed);
    clipped.store (false, std::memory_order_relaxed);
}

// One meter's pass over one buffer: the per-sample step, then publishing.
struct LevelMeter::Run
{
    LevelMeter& meter;
    const float* left;
    const float* right;
    int numChannels;
    float channelScale;
    float ms;
    int holdCounter;

    // The buffer needs at least one channel, which the callers check, as channelScale divides by
    // the count. numChannels must stay declared before channelScale, because members are
    // initialised in declaration order.
    Run (LevelMeter& m, const juce::AudioBuffer<float>& buffer)
        : meter (m),
          left (buffer.getReadPointer (0)),
          right (buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr),
          numChannels (juce::jmin (buffer.getNumChannels(), 2)),
          channelScale (1.0f / (float) numChannels),
          ms (m.meanSquare),
          holdCounter (m.clipHoldCounter)
    {
    }

    void step (int i) noexcept
    {
        float sumSquares = left[i] * left[i];
        float peak = std::abs (left[i]);
        if (right != nullptr)
        {
            sumSquares += right[i] * right[i];
            peak = juce::jmax (peak, std::abs (right[i]));
        }

        // The channels' squares are averaged: 1.0 on the left and silence on the right give 0.5,
        // while the peak is still 1.0 and sets the flag.
        const float m = numChannels == 1 ? sumSquares : sumSquares * channelScale;
        const float coeff = m > ms ? meter.attackCoeff : meter.releaseCoeff; // a select, not a jump
        ms += (m - ms) * coeff;

        // Each full-scale sample restarts the hold, so it runs from the last one.
        if (peak >= 1.0f)
            holdCounter = meter.clipHoldSamples;
        else if (holdCounter > 0)
            --holdCounter;
    }

    void publish() noexcept
    {
        meter.meanSquare = ms;
        meter.clipHoldCounter = holdCounter;

        const float rms = std::sqrt (juce::jmax (ms, 0.0f));
        // Zero is caught before the logarithm, and quieter levels stop at -100 dB; an rms of 0.5
        // reads about -6 dB.
        const float db = rms > 0.0f ? juce::jmax (20.0f * std::log10 (rms), -100.0f) : -100.0f;
        meter.levelDb.store (db, std::memory_order_relaxed);
        meter.clipped.store (holdCounter > 0, std::memory_order_relaxed);
    }
};

void LevelMeter::process (const juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0 || numSamples == 0)
        return;

    Run run (*this, buffer);
    for (int i = 0; i < numSamples; ++i)
        run.step (i);
    run.publish();
}

void LevelMeter::processTwo (LevelMeter& first, const juce::AudioBuffer<float>& firstBuffer,
                             LevelMeter& second, const juce::AudioBuffer<float>& secondBuffer)
{
    const int numSamples = firstBuffer.getNumSamples();
    if (secondBuffer.getNumSamples() != numSamples || firstBuffer.getNumChannels() == 0 || secondBuffer.getNumChannels() == 0
        || numSamples == 0)
    {
        // Separate passes cover unequal lengths, and process itself skips an empty buffer.
        first.process (firstBuffer);
        second.process (secondBuffer);
        return;
    }

    // The meters must be two different objects: each Run starts from its own copy of the state,
    // and the later publish would overwrite the earlier one.
    Run a (first, firstBuffer), b (second, secondBuffer);
    for (int i = 0; i < numSamples; ++i)
    {
        a.step (i);
        b.step (i);
    }
    a.publish();
    b.publish();
}
