#pragma once

#include "common/Configurations.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The block sizes a live guitarist's host runs at, and the usual one.
inline constexpr int HOSTED_BLOCKS[] = { 32, 64, 128, 512 };

// The built bundle loaded as a DAW loads it, at 48 kHz, set to a
// configuration and prepared; nullptr when it does not load.
std::unique_ptr<juce::AudioPluginInstance> loadConfigured (const ozo::config::Configuration& config, int block, int channels);

// What the kernel counted for the plug-in's "AnalyzerThread" while audio
// streamed through it at real-time pace.
struct AnalyzerThreadLoad
{
    bool found = false;
    double shareOfCore = 0.0;    // its CPU time over the wall-clock time
    double wakeUpsPerSecond = 0.0; // the times it went to sleep and was woken
    // processBlock's own time per sample over the same stretch, each call
    // timed as it came due: the cost at the pace a live host calls it, with
    // the analyzer asleep between its wake-ups.
    double realTimeNsPerSample = 0.0;
};

AnalyzerThreadLoad measureAnalyzerThread (int block, double seconds);
