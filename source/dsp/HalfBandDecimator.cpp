/*
 * Runs a symmetric FIR over a ring of recent input, working out a sum only for every second
 * sample. The tap table is built once and shared by all instances. Ring position and pair phase
 * carry over between calls, so a stream can be cut into blocks anywhere.
 */
#include "dsp/HalfBandDecimator.h"

#include "dsp/KaiserWindow.h"

#include <cmath>

namespace
{
constexpr double KAISER_BETA = 10.0;
} // namespace

const std::array<float, HalfBandDecimator::PAIRS>& HalfBandDecimator::pairTaps() noexcept
{
    static const std::array<float, PAIRS> taps = []
    {
        constexpr double pi = 3.14159265358979323846;
        double raw[PAIRS], sum = 0.0;
        for (int j = 0; j < PAIRS; ++j)
        {
            const double n = 2 * j + 1;
            const double ratio = n / CENTRE;
            // At j = 7, n is 15 and the ratio exactly 1, so the root gets 0, never a negative.
            raw[j] = std::sin (pi * n / 2.0) / (pi * n) * besselI0 (KAISER_BETA * std::sqrt (1.0 - ratio * ratio)) / besselI0 (KAISER_BETA);
            sum += raw[j];
        }
        // The pairs bring the gain at 0 Hz to one with the centre's half.
        std::array<float, PAIRS> scaled {};
        for (int j = 0; j < PAIRS; ++j)
            scaled[(size_t) j] = (float) (raw[j] * 0.25 / sum);
        return scaled;
    }();
    return taps;
}

HalfBandDecimator::HalfBandDecimator() noexcept
{
    pairTaps(); // the table is made here, not on the first sample
}

void HalfBandDecimator::reset() noexcept
{
    history.fill (0.0f);
    newest = 0;
    odd = false;
}

int HalfBandDecimator::process (const float* in, int count, float* out) noexcept
{
    const auto& taps = pairTaps();
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        history[(size_t) newest] = history[(size_t) (newest + TAPS)] = in[i];
        newest = (newest + 1) % TAPS;
        // After a reset, 3 samples give 1 output and the next 3 give 2.
        odd = ! odd;
        if (odd)
            continue;
        // history[newest .. newest + TAPS - 1]: oldest to newest.
        const float* x = history.data() + newest;
        float sum = 0.5f * x[CENTRE];
        for (int j = 0; j < PAIRS; ++j)
            sum += taps[(size_t) j] * (x[CENTRE - (2 * j + 1)] + x[CENTRE + (2 * j + 1)]);
        // written never passes i, and in[i] is already in the history, so working in place loses
        // no input.
        out[written++] = sum;
    }
    return written;
}
