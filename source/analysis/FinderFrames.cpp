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
// Below 80 kHz no halving leaves 40 kHz, and the analyzer's frames there
// have bins up to 39 Hz wide: at 64 kHz 31 Hz, where a Q 50 boost at
// 1.8 kHz is hardly wider than one and reads like a partial. From 60 kHz up
// the rate is brought to three quarters (45 to 60 kHz, 64 kHz to 48).
constexpr double LOWEST_THREE_QUARTERS_RATE = 60000.0;

// 1, 2, 4 or 8: the largest that leaves at least 40 kHz.
int decimationFor (double sampleRate) noexcept
{
    int factor = 1;
    while (factor < FinderFrames::MAX_DECIMATION && sampleRate / (2 * factor) >= LOWEST_FRAME_RATE)
        factor *= 2;
    return factor;
}

// Whether, with no halving, the rate is brought to three quarters.
bool threeQuartersFor (double sampleRate) noexcept
{
    return decimationFor (sampleRate) == 1 && sampleRate >= LOWEST_THREE_QUARTERS_RATE;
}
} // namespace

double FinderFrames::frameRateFor (double sampleRate) noexcept
{
    return threeQuartersFor (sampleRate) ? sampleRate * 0.75 : sampleRate / decimationFor (sampleRate);
}

FinderFrames::FinderFrames() : frames (std::make_unique<AnalyzerState>())
{
    setSampleRate (48000.0);
}

void FinderFrames::setSampleRate (double sampleRate) noexcept
{
    framesRate = frameRateFor (sampleRate);
    factor = decimationFor (sampleRate);
    threeQuarters = threeQuartersFor (sampleRate);
    for (auto& stage : stages)
        stage.reset();
    lowering.reset();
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
    if (threeQuarters)
    {
        count = lowering.process (run, count, brought);
        run = brought;
    }
    // A frame every HOP_SIZE samples exactly, wherever the pushes end: the
    // phase advance the finder reads is a hop's. Three quarters of a push
    // is not a whole hop, so the frame is taken where the hop ends and the
    // rest of the push goes in after it.
    const int first = std::min (count, AnalyzerState::HOP_SIZE - frames->hopCounter);
    frames->pushSamples (run, first);
    if (! frames->frameReady)
        return false;
    frames->frameReady = false;
    frames->transformFrame (frameRate());
    frames->pushSamples (run + first, count - first);
    return true;
}

void FinderFrames::addTo (ResonanceFinder& finder) const noexcept
{
    const auto [from, to] = AnalyzerState::magnitudeBins (frameRate());
    finder.addFrame (frames->magnitudeDb.data(), frames->cosDelta.data(), frames->sinDelta.data(), from, to);
}

