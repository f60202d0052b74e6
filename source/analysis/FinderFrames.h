#pragma once

#include "analysis/PeakDetector.h"
#include "dsp/HalfBandDecimator.h"

#include <memory>
#include <utility>

class ResonanceFinder;

// The frames the resonance finder reads. Its statistics are set for the
// analyzer's 2048-point frames at 44.1 or 48 kHz: bins 21.5 to 23.4 Hz
// wide, a Q 40 boost at 3 kHz three of them across, a hop of about 11 ms.
// At 80 kHz and above the same frames would have bins twice as wide or
// more, and a narrow boost would read narrower than a partial
// (Q 50 at 1.8 kHz is 36 Hz wide). So there the playing is first brought
// down by two, four or eight (half-band stages) to 40 to 48 kHz, and the
// finder reads frames of its own, with about the same bins and hops
// whatever rate the host runs at. Below 80 kHz the frames are the
// analyzer's, bit for bit (the pedal hands the finder the analyzer's own
// there, and does not push here).
//
// Everything is sized on construction; setSampleRate and push allocate
// nothing, for the analyzer thread.
class FinderFrames
{
public:
    static constexpr int MAX_DECIMATION = 8;
    // 1, 2, 4 or 8: the largest that leaves at least 40 kHz.
    static int decimationFor (double sampleRate) noexcept;

    FinderFrames();

    // Starts over for input at this rate.
    void setSampleRate (double sampleRate) noexcept;
    int decimation() const noexcept { return factor; }
    // The rate of what the frames are taken from.
    double frameRate() const noexcept { return inputRate / factor; }

    // At most AnalyzerState::HOP_SIZE samples at the input rate. True when a
    // new frame is ready; addTo hands it to the finder.
    bool push (const float* samples, int count) noexcept;
    void addTo (ResonanceFinder& finder) const noexcept;

private:
    double inputRate = 48000.0;
    int factor = 1;
    HalfBandDecimator stages[3];                 // 2, 4 and 8 times
    float brought[AnalyzerState::HOP_SIZE] = {}; // a push's samples after the stages
    std::unique_ptr<AnalyzerState> frames;       // large: on the heap
};
