#pragma once

#include <array>

// Halves the sample rate of one channel: a 31-tap half-band low-pass
// (a Kaiser-windowed sinc, cut at a quarter of the input rate) and every
// other sample kept. Flat to within 0.001 dB up to 0.14 of the input rate
// and 97 dB down from 0.36 of it, so at 96 kHz everything from 35 kHz up,
// which would fold into 0..13 kHz, is gone. Allocates nothing.
class HalfBandDecimator
{
public:
    static constexpr int TAPS = 31;
    static constexpr int CENTRE = TAPS / 2;

    HalfBandDecimator() noexcept;

    // An empty history, as after construction.
    void reset() noexcept;

    // Filters count input samples and writes every other one to out: count / 2
    // outputs, one more or one fewer when a call ends between the two of a
    // pair. Returns how many were written. in and out may be the same.
    int process (const float* in, int count, float* out) noexcept;

private:
    // The taps that are not zero: pairTaps()[j] weighs the samples
    // CENTRE - (2j + 1) and CENTRE + (2j + 1) from the oldest; the centre tap
    // is a half.
    static constexpr int PAIRS = (CENTRE + 1) / 2;
    static const std::array<float, PAIRS>& pairTaps() noexcept;

    // The newest TAPS samples, twice over, so a run of them is contiguous.
    std::array<float, 2 * TAPS> history {};
    int newest = 0;     // where the next sample goes
    bool odd = false;   // the next sample is the second of a pair
};
