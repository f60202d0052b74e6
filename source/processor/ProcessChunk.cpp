#include "processor/CorvaneProcessor.h"

#include "dsp/Decibels.h"
#include "dsp/NotchQuad.h"

namespace
{
void applyGain (juce::dsp::Gain<float>& stage, float gainDb, juce::AudioBuffer<float>& buffer)
{
    stage.setGainLinear (decibelsToGain (gainDb));
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace

void CorvaneProcessor::processChunk (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals; // FTZ and DAZ for the whole chunk, restored on return

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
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
    const auto settings = params.read();
    if (settings.bypass)
    {
        toneStage.followBypassed (buffer, numChannels, isSane (buffer, numChannels));
        bypassDelay.process (buffer.getArrayOfWritePointers(), numDelayed, numSamples);
        // A project opened with the pedal bypassed still gets its learning.
        takeSlotRestore();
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

    advanceLearningWindow (step, settings.learnLocked);

    applyGain (inputGain, settings.inputGainDb, buffer);
    inputMeter.process (buffer);

    dryBuffer.makeCopyOf (buffer, true);
    feedAnalyzer (buffer);

    const bool delta = settings.delta;
    const float depthDb = delta ? DELTA_DEPTH_DB : settings.depthDb;
    updateResonanceSlots (depthDb, step);

    const bool post = settings.routing == Routing::post;
    runSuppressorPass (buffer, SuppressorPass::Pre);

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
            runSuppressorPass (buffer, SuppressorPass::Post);
    }

    applyGain (outputGain, settings.outputGainDb, buffer);
    outputMeter.process (buffer);
}

bool CorvaneProcessor::isSane (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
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

void CorvaneProcessor::clearSignalState() noexcept
{
    for (auto& slot : resonanceSlots)
        for (int ch = 0; ch < 2; ++ch)
        {
            slot.preSection[ch].clearState();
            slot.postSection[ch].clearState();
        }

    toneStage.reset();
    bypassDelay.reset();

    inputMeter.meanSquare = 0.0f;
    outputMeter.meanSquare = 0.0f;
}

void CorvaneProcessor::feedAnalyzer (const juce::AudioBuffer<float>& chunk)
{
    if (chunk.getNumChannels() == 0)
        return;

    learner.feed (chunk.getReadPointer (0), chunk.getNumSamples());
}

namespace
{
// One sample of one channel through the four slots of a pass.
inline float throughSlots (NotchSection* const (&sections)[4], const float (&gains)[4], float x) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        const float y = sections[k]->processSample (x);
        const float d = 1.0f - gains[k];
        x = (1.0f - d) * x + d * y;
    }
    return x;
}

// While every gain is exactly 1 each slot passes its input unchanged, so the
// four sections all see the same input and can run side by side; their
// memories still advance, ready for the moment a slot starts to cut.
inline void advanceTransparentSlots (NotchSection* const (&sections)[4], float x) noexcept
{
    for (int k = 0; k < 4; ++k)
        sections[k]->processSample (x);
}

template <int NumChannels>
void runPass (ResonanceSlots& slots, SuppressorPass pass, juce::AudioBuffer<float>& buffer)
{
    float gains[4];
    bool transparent = true;
    for (size_t k = 0; k < 4; ++k)
    {
        gains[k] = slots[k].getGain();
        transparent = transparent && gains[k] == 1.0f;
    }

    NotchSection* sections[(size_t) NumChannels][4];
    float* data[(size_t) NumChannels];
    for (int ch = 0; ch < NumChannels; ++ch)
    {
        data[ch] = buffer.getWritePointer (ch);
        for (size_t k = 0; k < 4; ++k)
            sections[ch][k] = &slots[k].sections (pass)[ch];
    }

    // Both channels in one loop: two independent recursions keep the
    // processor busy where one alone would wait on its own results.
    const int numSamples = buffer.getNumSamples();
    if (transparent)
    {
#if OZO_STEREO_BELL_SSE
        NotchQuad first (sections[0]);
        if constexpr (NumChannels == 2)
        {
            NotchQuad second (sections[1]);
            for (int i = 0; i < numSamples; ++i)
            {
                first.advance (data[0][i]);
                second.advance (data[1][i]);
            }
            second.storeState (sections[1]);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                first.advance (data[0][i]);
        }
        first.storeState (sections[0]);
#else
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < NumChannels; ++ch)
                advanceTransparentSlots (sections[ch], data[ch][i]);
#endif
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < NumChannels; ++ch)
            data[ch][i] = throughSlots (sections[ch], gains, data[ch][i]);
}
} // namespace

void CorvaneProcessor::runSuppressorPass (juce::AudioBuffer<float>& buffer, SuppressorPass pass)
{
    if (buffer.getNumChannels() >= 2)
        runPass<2> (resonanceSlots, pass, buffer);
    else if (buffer.getNumChannels() == 1)
        runPass<1> (resonanceSlots, pass, buffer);
}
