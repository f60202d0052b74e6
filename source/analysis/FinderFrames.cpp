#include "analysis/FinderFrames.h"

#include "analysis/ResonanceFinder.h"

#include <algorithm>

namespace
{
// The frames' rate stays at 40 kHz or above. So 80 kHz, which no halving
// brings to 44.1 or 48, is read at 40 kHz: bins 19.5 Hz wide, near the 21.5
// and 23.4 the statistics are set for, where the analyzer's frames at
// 80 kHz have them 39 Hz wide. Halving 80 kHz, the stages are still flat to
// within 0.02 dB at the top of the finder's band (13 kHz is 0.16 of the
// rate), and what folds onto the band is 50 dB down at its top edge and
// 70 dB or more from 12 kHz down.
constexpr double LOWEST_FRAME_RATE = 40000.0;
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

