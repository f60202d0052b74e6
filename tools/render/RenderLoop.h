#pragma once

#include "AudioFileIO.h"

#include "engine/Engine.h"

#include <functional>

class ProgressBar;

// Prepares the engine for the file's channels (mono or stereo, the same in
// and out), rate and block size, offline: it analyses every hop itself
// before the next step, so a file learns the same on every run.
void prepareForFile (Engine& engine, int numChannels, double sampleRate, int blockSize);

// One pass of a file through a prepared engine, in blocks, with one set of
// settings for the whole file.
struct RenderPass
{
    int blockSize = 512;

    // Trims the engine's latency from the start and renders
    // that much silence after the file, so the output lines up with it.
    bool compensateLatency = false;

    // Called with each block as read, before processing (numChannels, numSamples).
    std::function<void (const juce::AudioBuffer<float>&, int)> onInput;

    // Called with the processed samples that belong to the output.
    std::function<juce::Result (const juce::AudioBuffer<float>&, int start, int numSamples)> onOutput;

    ProgressBar* progress = nullptr;
};

juce::Result runRenderPass (Engine& engine, const EngineSettings& settings, AudioFileSource& source, const RenderPass& pass);

// Safe to call from a signal handler (Ctrl-C): the pass in progress stops at
// its next block with an error, so the usual clean-up removes what was written.
void requestRenderStop() noexcept;
bool renderStopRequested() noexcept;
