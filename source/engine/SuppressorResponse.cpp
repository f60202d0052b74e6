/*
 * Evaluates each slot's notch transfer function at one frequency and multiplies the complex
 * results, so phase counts as well as level.
 */
#include "engine/SuppressorResponse.h"

#include <cmath>
#include <complex>

float suppressorResponseDb (const SlotRecords& slots, bool post, double sampleRate, float hz) noexcept
{
    const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;

    std::complex<double> total = 1.0;
    for (const auto& slot : slots.slot)
    {
        const double cut = 1.0 - (double) slot.gain;
        // Written negated so that a NaN gain is skipped too.
        if (! (cut > 0.0))
            continue;

        // The notch as the audio thread designs it.
        const float f = SlotTracking::notchFrequency (slot.freq, sampleRate);
        if (! (f > 0.0f))
            continue;
        NotchSection notch;
        notch.setNotch (f, (float) sampleRate);
        const auto h = ((double) notch.b0 + (double) notch.b1 * z1 + (double) notch.b2 * z2)
                     / (1.0 + (double) notch.a1 * z1 + (double) notch.a2 * z2);
        // Dry and notched signal mixed: where h is 0, a gain of 0.25 leaves 0.25, about -12 dB.
        total *= (1.0 - cut) + cut * h;
    }

    const double magnitude = std::abs (total) * (post ? std::abs (total) : 1.0);
    // The floor keeps log10 off zero and limits the result to -120 dB.
    return (float) (20.0 * std::log10 (std::max (magnitude, 1.0e-6)));
}
