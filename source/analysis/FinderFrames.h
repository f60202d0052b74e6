#pragma once

#include "analysis/PeakDetector.h"
#include "dsp/HalfBandDecimator.h"
#include "dsp/ThreeQuarterResampler.h"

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
// whatever rate the host runs at. From 60 kHz up to 80 kHz, which no
// halving brings into that range, the playing is brought to three quarters
// of its rate instead (64 kHz to 48). Below 60 kHz the frames are the
// analyzer's, bit for bit (the pedal hands the finder the analyzer's own
// there, and does not push here).
//
// Everything is sized on construction; setSampleRate and push allocate
// nothing, for the analyzer thread.
class FinderFrames
{
public:
    static constexpr int MAX_DECIMATION = 8;
    // The rate of what the frames are taken from, for input at sampleRate:
    // halved one, two or three times, the most that leaves at least 40 kHz,
    // or brought to three quarters from 60 to 80 kHz.
    static double frameRateFor (double sampleRate) noexcept;

    FinderFrames();

    // Starts over for input at this rate.
    void setSampleRate (double sampleRate) noexcept;
    // Whether the frames are its own (the rate brought down), not the
    // analyzer's.
    bool readsOwnFrames() const noexcept { return factor > 1 || threeQuarters; }
    double frameRate() const noexcept { return framesRate; }

    // At most AnalyzerState::HOP_SIZE samples at the input rate. True when a
    // new frame is ready; addTo hands it to the finder.
    bool push (const float* samples, int count) noexcept;
    void addTo (ResonanceFinder& finder) const noexcept;

private:
    double framesRate = 48000.0;
    int factor = 1;
    bool threeQuarters = false;
    HalfBandDecimator stages[3];                 // 2, 4 and 8 times
    ThreeQuarterResampler lowering;              // from 60 to 80 kHz
    float brought[AnalyzerState::HOP_SIZE] = {}; // a push's samples after the stages
    std::unique_ptr<AnalyzerState> frames;       // large: on the heap
};
