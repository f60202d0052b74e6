#include "engine/Engine.h"

#include "dsp/Decibels.h"

namespace
{
// Every sample times the gain, at once (no ramp): one vector multiply per
// channel, with no per-sample bookkeeping.
void applyGain (float gainDb, juce::AudioBuffer<float>& buffer)
{
    const float gain = decibelsToGain (gainDb);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), gain, buffer.getNumSamples());
}
} // namespace

void Engine::prepare (double sr, int maxBlock, int numInputs, int numOutputs, bool offline)
{
    numInputChannels = numInputs;
    numOutputChannels = numOutputs;
    maxChunkSamples = juce::jmax (maxBlock, 0);

    inputMeter.prepare (sr);
    outputMeter.prepare (sr);

    suppressor.prepare (sr);
    slotStepPhase = 0;

    // The dry copy takes every channel of a chunk (surplus outputs too), so
    // copying into it never has to grow it on the audio thread.
    const int dryChannels = juce::jmax (numInputs, numOutputs);
    if (dryBuffer.getNumChannels() != dryChannels || dryBuffer.getNumSamples() != maxBlock)
        dryBuffer.setSize (dryChannels, maxBlock, false, false, false);

    toneStage.prepare (sr, maxBlock, numInputs);
    // Every path around the oversampler is delayed as much as it.
    bypassDelay.prepare (toneStage.getLatencySamples(), maxBlock, 0);

    // Last: a live analyzer thread starts (or keeps running).
    learner.prepare (sr, offline);
}

void Engine::release()
{
    learner.stop();
}

void Engine::process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings)
{
    const juce::ScopedNoDenormals noDenormals; // FTZ and DAZ for the whole chunk, restored on return

    const int numInputs = numInputChannels;
    const int numOutputs = numOutputChannels;
    const int numSamples = buffer.getNumSamples();

    for (int ch = numInputs; ch < numOutputs && ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Called before any prepare (no host does that, but nothing is sized
    // yet): the input passes untouched.
    if (! toneStage.isPrepared())
        return;

    const int numChannels = juce::jmin (numInputs, buffer.getNumChannels());
    const int numDelayed = juce::jmin (numChannels, 2);

    // Steps fall every SLOT_STEP_SAMPLES of audio, counted through bypass
    // too; a bypassed or silenced chunk simply takes none.
    const bool step = slotStepPhase == 0 && numSamples > 0;
    slotStepPhase = (slotStepPhase + numSamples) % SLOT_STEP_SAMPLES;

    // Bypassed: the input exactly, delayed by the latency the host is told.
    // The tone section's delay takes the input too, so that nothing older
    // comes out of it when the pedal is switched back on.
    if (settings.bypass)
    {
        toneStage.followBypassed (buffer, numChannels, isSane (buffer, numChannels));
        bypassDelay.process (buffer.getArrayOfWritePointers(), numDelayed, numSamples);
        // A project opened with the pedal bypassed still gets its learning,
        // and slots set by hand still take their places.
        suppressor.takeRestore();
        suppressor.takeEdits (settings.learnLocked);
        return;
    }

    // A NaN, an infinity or a sample far beyond any real level from upstream
    // would live on in every filter memory and in the analyzer's averages (or
    // overflow on the way there). Such a chunk leaves as silence, is not
    // analysed, and the filters start clean with the next chunk.
    if (! isSane (buffer, numChannels))
    {
        buffer.clear();
        clearSignalState();
        return;
    }

    bypassDelay.push (buffer.getArrayOfReadPointers(), numDelayed, numSamples);

    learner.analyseWaitingHops();

    // A state loaded comes in first, then slots set by hand (on a step), then
    // a Learn that clears them all: each was asked for after the one before.
    suppressor.takeRestore();
    if (step)
        suppressor.takeEdits (settings.learnLocked);

    // A new Learn starts from scratch: earlier cuts stop at once.
    if (learner.advanceWindow (step, settings.learnLocked))
        suppressor.startLearning();

    applyGain (settings.inputGainDb, buffer);

    // The input meter reads this copy at the end of the chunk, beside the
    // output meter; delta listening plays what the suppressor takes out of it.
    dryBuffer.makeCopyOf (buffer, true);
    feedAnalyzer (buffer);

    const bool delta = settings.delta;
    const float depthDb = delta ? DELTA_DEPTH_DB : settings.depthDb;
    CandidateFrame frame;
    const bool learning = learner.learningActive.load();
    const bool newFrame = step && learning && learner.takeNewFrame (frame);
    suppressor.update (depthDb, step, learning, newFrame ? &frame : nullptr);

    const bool post = settings.routing == Routing::post;
    suppressor.runPass (buffer, SuppressorPass::Pre);

    if (delta)
    {
        // Only what the suppressor removed, 9 dB louder.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            const float* dry = dryBuffer.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = DELTA_GAIN * (dry[i] - out[i]);
        }
        // Through the same delay as the skipped tone section, so switching
        // between the two is seamless.
        toneStage.passDelayed (buffer, numChannels);
    }
    else
    {
        toneStage.process (buffer, numChannels, settings);

        if (post)
            suppressor.runPass (buffer, SuppressorPass::Post);
    }

    suppressor.finishChunk (numSamples);
    applyGain (settings.outputGainDb, buffer);
    LevelMeter::processTwo (inputMeter, dryBuffer, outputMeter, buffer);
}

bool Engine::isSane (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // One pass counting samples outside the limit; a NaN fails every
    // comparison, so it counts too.
    int outside = 0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            outside += std::abs (data[i]) <= INPUT_LIMIT ? 0 : 1;
    }
    return outside == 0;
}

void Engine::clearSignalState() noexcept
{
    suppressor.clearMemories();
    toneStage.reset();
    bypassDelay.reset();

    inputMeter.meanSquare = 0.0f;
    outputMeter.meanSquare = 0.0f;
}

void Engine::feedAnalyzer (const juce::AudioBuffer<float>& chunk)
{
    if (chunk.getNumChannels() == 0)
        return;

    learner.feed (chunk.getReadPointer (0), chunk.getNumSamples());
}

