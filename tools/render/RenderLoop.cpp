/*
 * Streams a file through the engine block by block, handing the input and the processed samples to
 * the pass's callbacks. prepareForFile comes before runRenderPass, which expects a prepared
 * engine. The stop flag is shared by the whole process and polled before each block; nothing here
 * clears it, so later passes stop too.
 */
#include "RenderLoop.h"

#include "ProgressBar.h"

namespace
{
std::atomic<bool> stopRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");
} // namespace

void prepareForFile (Engine& engine, int numChannels, double sampleRate, int blockSize)
{
    engine.prepare (sampleRate, blockSize, numChannels, numChannels, true);
}

juce::Result runRenderPass (Engine& engine, const EngineSettings& settings, AudioFileSource& source, const RenderPass& pass)
{
    const int channels = source.numChannels();
    const juce::int64 fileLength = source.lengthInSamples();
    const int latency = pass.compensateLatency ? engine.getLatencySamples() : 0;
    const juce::int64 totalLength = fileLength + latency;

    juce::AudioBuffer<float> buffer (channels, pass.blockSize);
    juce::int64 toTrim = latency;

    for (juce::int64 position = 0; position < totalLength; position += pass.blockSize)
    {
        if (renderStopRequested())
            return juce::Result::fail ("interrupted; nothing was written");

        // 1000 samples with a latency of 60 in blocks of 512 run as 512, 512 and 36, of which 512,
        // 488 and 0 come from the file.
        const int numSamples = (int) juce::jmin ((juce::int64) pass.blockSize, totalLength - position);
        const int fromFile = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, fileLength - position);

        buffer.setSize (channels, numSamples, false, false, true);
        // What the file does not fill must be silence, not the previous block's output.
        buffer.clear();
        if (fromFile > 0)
            if (auto r = source.read (buffer, fromFile, position); r.failed())
                return r;

        if (pass.onInput && fromFile > 0)
            pass.onInput (buffer, fromFile);

        engine.processBlock (buffer, settings);

        // A latency longer than one block is used up over several.
        const int trimmed = (int) juce::jmin (toTrim, (juce::int64) numSamples);
        toTrim -= trimmed;
        if (pass.onOutput && numSamples > trimmed)
            if (auto r = pass.onOutput (buffer, trimmed, numSamples - trimmed); r.failed())
                return r;

        if (pass.progress != nullptr)
            pass.progress->advance (fromFile);
    }
    return juce::Result::ok();
}

void requestRenderStop() noexcept
{
    stopRequested.store (true);
}

bool renderStopRequested() noexcept
{
    return stopRequested.load();
}
