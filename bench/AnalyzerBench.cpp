// One analysis frame (2048-point transform, scoring, publishing).
#include "analysis/PeakDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void analyseFrameBench (benchmark::State& state, double rate)
{
    AnalyzerState analyzer;
    std::array<std::atomic<float>, 4> published;
    juce::Random random (5);
    for (int i = 0; i < 2048 * 8; ++i)
    {
        const double t = i / rate;
        analyzer.pushSample ((float) (0.3 * std::sin (2.0 * 3.14159265 * 3200.0 * t) + 0.2 * std::sin (2.0 * 3.14159265 * 7500.0 * t))
                            + 0.05f * (2.0f * random.nextFloat() - 1.0f));
        if (analyzer.frameReady)
        {
            analyzer.frameReady = false;
            analyzer.analyseFrame (rate, published.data());
        }
    }
    for (auto _ : state)
        analyzer.analyseFrame (rate, published.data());
}

const bool registered = []
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        benchmark::RegisterBenchmark (("AnalyseFrame/" + std::to_string ((int) rate)).c_str(), analyseFrameBench, rate)->Unit (benchmark::kNanosecond);
    return true;
}();
} // namespace
