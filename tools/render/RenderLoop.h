#pragma once

#include "AudioFileIO.h"

#include "processor/CorvaneProcessor.h"

#include <functional>

class ProgressBar;

// Sets the bus layout to the file's (mono or stereo, the same in and out)
// and prepares the processor as a host does before an offline render.
juce::Result prepareForFile (CorvaneProcessor& processor, int numChannels, double sampleRate, int blockSize);

// One pass of a file through a prepared processor, in host blocks.
struct RenderPass
{
    int blockSize = 512;

    // Trims the processor's reported latency from the start and renders
    // that much silence after the file, so the output lines up with it.
    bool compensateLatency = false;

    // Called with each block as read, before processing (numChannels, numSamples).
    std::function<void (const juce::AudioBuffer<float>&, int)> onInput;

    // Called with the processed samples that belong to the output.
    std::function<juce::Result (const juce::AudioBuffer<float>&, int start, int numSamples)> onOutput;

    ProgressBar* progress = nullptr;
};

juce::Result runRenderPass (CorvaneProcessor& processor, AudioFileSource& source, const RenderPass& pass);

// Safe to call from a signal handler (Ctrl-C): the pass in progress stops at
// its next block with an error, so the usual clean-up removes what was written.
void requestRenderStop() noexcept;
