// ozo-render --find's pass over a whole take: a three-minute 48 kHz stereo
// WAV read from disk and analysed, on one core.
#include "FindPass.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// The take is written once before timing starts. Each iteration then opens the file afresh with a
// new source and result, so the figure covers opening, reading and analysis together.
void findPassBench (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int seconds = 180;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ozo-find-bench", ".wav", false);
    {
        // 48000 * 180 gives 8,640,000 samples per channel, about 69 MB of floats for two; the
        // enclosing scope frees them before the timed loop.
        juce::AudioBuffer<float> take (2, (int) rate * seconds);
        juce::Random random (9);
        for (int i = 0; i < take.getNumSamples(); ++i)
        {
            const float x = 0.1f * (float) std::sin (0.39 * i) + 0.02f * (2.0f * random.nextFloat() - 1.0f);
            take.setSample (0, i, x);
            take.setSample (1, i, x);
        }
        if (auto r = writeWavFile (file, take, rate); r.failed())
        {
            state.SkipWithError (r.getErrorMessage().toRawUTF8());
            return;
        }
    }

    for (auto _ : state)
    {
        std::unique_ptr<AudioFileSource> source;
        FinderResult result;
        // The order matters: source is dereferenced only once open has succeeded.
        if (AudioFileSource::open (file, source).failed() || runFindPass (*source, 0.0f, nullptr, result).failed())
            state.SkipWithError ("the find pass failed");
        benchmark::DoNotOptimize (result);
    }
    file.deleteFile();
}

const bool registered = []
{
    // The fixed count becomes part of the reported name, and the summary looks up
    // "FindPass/180s/iterations:3"; with another count its row silently disappears.
    benchmark::RegisterBenchmark ("FindPass/180s", findPassBench)->Unit (benchmark::kNanosecond)->Iterations (3);
    return true;
}();
} // namespace
