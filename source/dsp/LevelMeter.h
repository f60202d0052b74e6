#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// RMS level with separate rise and fall smoothing and a held clip flag.
// Written on the audio thread once per chunk; the editor polls levelDb and
// clipped without a lock.
struct LevelMeter
{
    double sampleRate = 44100.0;
    float attackCoeff = 0.1f;
    float releaseCoeff = 0.03f;
    float meanSquare = 0.0f;
    int clipHoldSamples = 0;
    int clipHoldCounter = 0;
    std::atomic<float> levelDb { -100.0f };
    std::atomic<bool> clipped { false };

    void prepare (double newSampleRate);
    void process (const juce::AudioBuffer<float>& buffer);

    // Two meters over their own buffers of the same length in one pass: each
    // meter's smoothing waits on its own last result, so two side by side
    // cost little more than one. Every value is what process gives.
    static void processTwo (LevelMeter& first, const juce::AudioBuffer<float>& firstBuffer,
                            LevelMeter& second, const juce::AudioBuffer<float>& secondBuffer);

private:
    struct Run;
};
