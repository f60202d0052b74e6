#include "FindPass.h"

#include "ProgressBar.h"
#include "RenderLoop.h"

#include "analysis/FinderFrames.h"
#include "engine/Engine.h"

juce::Result runFindPass (AudioFileSource& source, float inputGainDb, ProgressBar* progress, FinderResult& result,
                          FinderCandidates* candidates)
{
    constexpr int HOP = AnalyzerState::HOP_SIZE;
    constexpr int HOPS_PER_READ = 16;

    const double rate = source.sampleRate();
    const float gain = juce::Decibels::decibelsToGain (inputGainDb, -1000.0f) * Learner::ANALYSIS_FEED_GAIN;

    // Both keep their tables on the heap themselves.
    FinderFrames frames;
    frames.setSampleRate (rate);
    ResonanceFinder finder;
    finder.prepare (AnalyzerState::FRAME_SIZE, HOP, 0.0);
    finder.setSampleRate (frames.frameRate());

    juce::AudioBuffer<float> buffer (source.numChannels(), HOP * HOPS_PER_READ);
    const juce::int64 length = source.lengthInSamples();

    for (juce::int64 position = 0; position < length; position += buffer.getNumSamples())
    {
        if (renderStopRequested())
            return juce::Result::fail ("interrupted; nothing was written");

        const int count = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), length - position);
        if (auto r = source.read (buffer, count, position); r.failed())
            return r;

        for (int done = 0; done < count; done += HOP)
        {
            // A hop with a NaN, an infinity or an absurd sample on any channel
            // is left out, as the pedal leaves out a chunk with one: in the
            // finder's running sums it would void every statistic it touched.
            const int n = juce::jmin (HOP, count - done);
            juce::AudioBuffer<float> hop (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), done, n);
            if (! Engine::isSane (hop, hop.getNumChannels()))
                continue;
            hop.applyGain (0, 0, n, gain);
            if (frames.push (hop.getReadPointer (0), n))
                frames.addTo (finder);
        }
        if (progress != nullptr)
            progress->advance (count);
    }

    result = finder.find();
    if (candidates != nullptr)
        *candidates = finder.lastCandidates();
    return juce::Result::ok();
}
