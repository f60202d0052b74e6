#pragma once

#include "dsp/Decibels.h"
#include "dsp/FastTanh.h"

#include <cmath>

// Asymmetric tube-style saturation, run at four times the host rate.
// Negative half-waves are driven 1.3 times harder and a square term before the
// tanh adds even harmonics; the saturated branch is mixed with the clean one
// in proportion to the amount, then trimmed by up to 3 dB.
struct TubeStage
{
    float amount = 0.0f; // raw "TUBO", 0..10
    float tubeMix = 0.0f;
    float tubeDrive = 1.0f;
    float tubeNorm = 1.0f;
    float tubeTrim = 1.0f;

    static constexpr float ON_THRESHOLD = 0.01f;

    void setAmount (float newAmount) noexcept
    {
        amount = newAmount;
        tubeMix = amount / 10.0f;
        tubeDrive = 1.0f + 0.8f * amount;
        tubeNorm = 1.0f / std::sqrt (tubeDrive);
        tubeTrim = decibelsToGain ((amount / 10.0f) * -3.0f);
    }

    bool isOn() const noexcept { return amount > ON_THRESHOLD; }

    float saturate (float x) const noexcept
    {
        float u = tubeDrive * x;
        u *= u > 0.0f ? 1.0f : 1.3f; // a select, not a jump
        const float s = fastTanh (u + 0.15f * u * u);
        return tubeMix * (s * tubeNorm) + (1.0f - tubeMix) * x;
    }
};
