#include "analysis/FinderFrames.h"

#include "analysis/ResonanceFinder.h"

#include <algorithm>

namespace
{
// A rate this close under 44.1 kHz still counts as it.
constexpr double LOWEST_FRAME_RATE = 44000.0;
} // namespace

int FinderFrames::decimationFor (double sampleRate) noexcept
{
    int factor = 1;
    while (factor < MAX_DECIMATION && sampleRate / (2 * factor) >= LOWEST_FRAME_RATE)
        factor *= 2;
    return factor;
}

FinderFrames::FinderFrames() : frames (std::make_unique<AnalyzerState>())
{
    setSampleRate (inputRate);
}

void FinderFrames::setSampleRate (double sampleRate) noexcept
{
    inputRate = sampleRate;
    factor = decimationFor (sampleRate);
    for (auto& stage : stages)
        stage.reset();
    frames->clearHistory();
}

bool FinderFrames::push (const float* samples, int count) noexcept
{
    count = std::clamp (count, 0, AnalyzerState::HOP_SIZE);
    const float* run = samples;
    for (int stage = 0, f = 1; f < factor; ++stage, f *= 2)
    {
        count = stages[stage].process (run, count, brought);
        run = brought;
    }
    frames->pushSamples (run, count);
    if (! frames->frameReady)
        return false;
    frames->frameReady = false;
    frames->transformFrame (frameRate());
    return true;
}

void FinderFrames::addTo (ResonanceFinder& finder) const noexcept
{
    const auto [from, to] = AnalyzerState::magnitudeBins (frameRate());
    finder.addFrame (frames->magnitudeDb.data(), frames->cosDelta.data(), frames->sinDelta.data(), from, to);
}

