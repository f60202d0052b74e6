#pragma once

#include <array>

// Brings one channel down to three quarters of its rate: three times up, a
// 57-tap low-pass (a Kaiser-windowed sinc, cut at an eighth of the raised
// rate, the lowered rate's half), and every fourth sample kept; run as its
// three phases of 19 taps. From 60 kHz up it is flat to within 0.001 dB to
// 13 kHz, and what would fold onto 0..13 kHz is 85 dB down or more: at
// 64 kHz in, 48 kHz out. Allocates nothing.
class ThreeQuarterResampler
{
public:
    static constexpr int TAPS = 57;
    static constexpr int PHASES = 3;
    static constexpr int PHASE_TAPS = TAPS / PHASES;
    static constexpr int RUN = 20; // a phase's taps and a zero, in fours

    ThreeQuarterResampler() noexcept;

    // An empty history, as after construction.
    void reset() noexcept;

    // Takes count input samples and writes three for every four: count * 3 / 4
    // outputs, one more or one fewer when a call ends inside a four. Returns
    // how many were written. in and out may be the same.
    int process (const float* in, int count, float* out) noexcept;

private:
    // phaseTaps()[p][RUN - 1 - j] weighs the input j samples before the
    // newest, for the output that falls p thirds of an input sample after
    // it; [p][0] is zero.
    using PhaseTaps = std::array<std::array<float, RUN>, PHASES>;
    static const PhaseTaps& phaseTaps() noexcept;

    // The newest RUN samples, twice over, so a run of them is contiguous.
    std::array<float, 2 * RUN> history {};
    int newest = 0; // where the next sample goes
    int inFour = 0; // the next sample's place in its four (0..3)
};
