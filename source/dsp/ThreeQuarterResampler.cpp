#include "dsp/ThreeQuarterResampler.h"

#include "dsp/KaiserWindow.h"

#include <cmath>

namespace
{
constexpr double KAISER_BETA = 9.0;

// sin (pi n / 4) for a whole n, from a table: the taps come out the same
// bits whatever the machine's sine.
double sinQuarterPi (int n) noexcept
{
    constexpr double h = 0.70710678118654752440;
    static constexpr double eighths[8] = { 0.0, h, 1.0, h, 0.0, -h, -1.0, -h };
    return eighths[((n % 8) + 8) % 8];
}
} // namespace

const ThreeQuarterResampler::PhaseTaps& ThreeQuarterResampler::phaseTaps() noexcept
{
    static const PhaseTaps taps = []
    {
        constexpr double pi = 3.14159265358979323846;
        constexpr int centre = TAPS / 2;
        double raw[TAPS], sum = 0.0;
        for (int t = 0; t < TAPS; ++t)
        {
            const int n = t - centre;
            const double ratio = (double) n / centre;
            const double sinc = n == 0 ? 0.25 : sinQuarterPi (n) / (pi * n); // cut at an eighth
            raw[t] = sinc * besselI0 (KAISER_BETA * std::sqrt (1.0 - ratio * ratio)) / besselI0 (KAISER_BETA);
            sum += raw[t];
        }
        // Three times up leaves one sample of three: each phase's taps sum
        // to about one, all of them to three.
        PhaseTaps phases {};
        for (int p = 0; p < PHASES; ++p)
            for (int j = 0; j < PHASE_TAPS; ++j)
                phases[(size_t) p][(size_t) (RUN - 1 - j)] = (float) (raw[p + PHASES * j] * PHASES / sum);
        return phases;
    }();
    return taps;
}

ThreeQuarterResampler::ThreeQuarterResampler() noexcept
{
    phaseTaps(); // the table is made here, not on the first sample
}

void ThreeQuarterResampler::reset() noexcept
{
    history.fill (0.0f);
    newest = 0;
    inFour = 0;
}

int ThreeQuarterResampler::process (const float* in, int count, float* out) noexcept
{
    const auto& taps = phaseTaps();
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        history[(size_t) newest] = history[(size_t) (newest + RUN)] = in[i];
        newest = (newest + 1) % RUN;
        const int phase = inFour;
        inFour = (inFour + 1) % 4;
        // Outputs fall at 0, 4/3 and 8/3 input samples into each four: after
        // its first three samples, none after the fourth.
        if (phase == 3)
            continue;
        // history[newest .. newest + RUN - 1]: oldest to newest. Four sums
        // side by side, each over every fourth tap, then added in one fixed
        // order: the same bits on every machine, four taps to an instruction
        // where the compiler can.
        const float* x = history.data() + newest;
        const float* h = taps[(size_t) phase].data();
        float sums[4] = {};
        for (int j = 0; j < RUN; j += 4)
            for (int lane = 0; lane < 4; ++lane)
                sums[lane] += h[j + lane] * x[j + lane];
        out[written++] = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }
    return written;
}
