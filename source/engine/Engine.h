#pragma once

#include "dsp/LatencyDelay.h"
#include "dsp/LevelMeter.h"
#include "engine/EngineSettings.h"
#include "engine/Learner.h"
#include "engine/Suppressor.h"
#include "engine/ToneStage.h"

#include <juce_dsp/juce_dsp.h>

// The whole sound of the pedal, with no plug-in wrapper around it: what a
// host, the offline renderer or a test drives through prepare, process and
// the status it reads back. One chunk, in order: input gain, the dry copy
// and the analysis feed, the suppressor's first pass, then either the delta
// (what the suppressor removed, 9 dB louder) or the tone stage and, in POST,
// the second pass; then output gain, and the input meter (over the dry copy)
// and the output meter side by side. Bypass is the input delayed by the
// latency.
class Engine
{
public:
    static constexpr float DELTA_GAIN = 2.8183829f; // +9 dB
    static constexpr float DELTA_DEPTH_DB = -24.0f;
    // +100 dBFS: no real signal comes near it, and everything below it stays
    // finite through every filter and the analyzer's transform.
    static constexpr float INPUT_LIMIT = 1.0e5f;
    // No sample of the first numChannels is NaN, infinite or beyond INPUT_LIMIT.
    static bool isSane (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    // Learning and the slots' gains move in steps, one per SLOT_STEP_SAMPLES
    // of processed audio whatever the host's block size; a step falls on the
    // first sample of a chunk.
    static constexpr int SLOT_STEP_SAMPLES = 512; // one analysis hop
    // The sample rates the pedal is made for.
    static constexpr double MIN_SAMPLE_RATE = 8000.0;
    static constexpr double MAX_SAMPLE_RATE = 384000.0;

    // Sizes everything for chunks of up to maxBlockSamples. Offline (a
    // renderer, a host's bounce), learning analyses on the processing thread.
    void prepare (double sampleRate, int maxBlockSamples, int numInputChannels, int numOutputChannels, bool offline);
    // Stops the analyzer thread; everything else stays as it is.
    void release();
    bool isPrepared() const noexcept { return toneStage.isPrepared(); }
    // The latency every output carries: the oversampler's, in whole samples.
    int getLatencySamples() const noexcept { return toneStage.getLatencySamples(); }
    // How far the next slot step is: a chunk should end there.
    int samplesToNextStep() const noexcept { return SLOT_STEP_SAMPLES - slotStepPhase; }

    // One chunk of at most maxBlockSamples, in place.
    void process (juce::AudioBuffer<float>& chunk, const EngineSettings& settings);

    // A saved state's slots, from any thread: they replace the slots whole,
    // hand edits and a Learn click not taken yet included (a Learn clicked
    // after it clears them).
    void restoreSlots (const SlotRecords& records) noexcept
    {
        learner.learnRequested.store (false);
        suppressor.restoreSlots (records);
    }

    // The one way the message thread changes the slots (the editor's hand
    // edits): handed to the audio thread whole and taken at the next slot
    // step (any chunk while bypassed); dropped there while Learn Lock is on.
    void editSlots (const SlotEdits& edits) noexcept { suppressor.requestEdits (edits); }

    // A block of any length, in place: cut into chunks that end where the
    // next slot step falls and never exceed what prepare sized; each chunk
    // refers to the block's own memory and goes to processChunk, which
    // calls process with the settings of that moment. Blocks of 512 (or
    // any divisor of it) are never cut: the step falls on their first sample.
    template <typename ProcessChunk>
    void forEachChunk (juce::AudioBuffer<float>& block, ProcessChunk&& processChunk)
    {
        const int numSamples = block.getNumSamples();
        const auto chunkEnd = [this, numSamples] (int start)
        {
            const int longest = maxChunkSamples > 0 ? maxChunkSamples : numSamples;
            return juce::jmin (numSamples, start + juce::jmin (longest, samplesToNextStep()));
        };

        if (numSamples == 0 || chunkEnd (0) == numSamples)
        {
            processChunk (block);
            return;
        }

        for (int start = 0; start < numSamples;)
        {
            const int end = chunkEnd (start);
            juce::AudioBuffer<float> chunk (block.getArrayOfWritePointers(), block.getNumChannels(), start, end - start);
            processChunk (chunk);
            start = end;
        }
    }

    // The same with one settings value for the whole block.
    void processBlock (juce::AudioBuffer<float>& block, const EngineSettings& settings)
    {
        forEachChunk (block, [this, &settings] (juce::AudioBuffer<float>& chunk) { process (chunk, settings); });
    }

    // ---- the stages and the status, open to the wrapper, tools and tests
    LevelMeter inputMeter;
    LevelMeter outputMeter;
    Suppressor suppressor;
    juce::AudioBuffer<float> dryBuffer; // the chunk after the input gain, before the suppressor
    Learner learner;
    ToneStage toneStage;

private:
    void feedAnalyzer (const juce::AudioBuffer<float>& chunk);
    void clearSignalState() noexcept;

    int numInputChannels = 0;
    int numOutputChannels = 0;
    int maxChunkSamples = 0;  // what prepare sized everything for
    int slotStepPhase = 0;    // processed samples since the last step
    LatencyDelay bypassDelay; // the raw input, for bypass
};
