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

#if OZO_FAST_TANH_SSE
    // saturate for four samples at once, step by step the same float
    // operations, so each comes out exactly as saturate gives it.
    __m128 saturateFour (__m128 x) const noexcept
    {
        __m128 u = _mm_mul_ps (_mm_set1_ps (tubeDrive), x);
        const __m128 positive = _mm_cmpgt_ps (u, _mm_setzero_ps());
        u = _mm_mul_ps (u, _mm_or_ps (_mm_and_ps (positive, _mm_set1_ps (1.0f)), _mm_andnot_ps (positive, _mm_set1_ps (1.3f))));
        const __m128 shaped = _mm_add_ps (u, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.15f), u), u));
        const __m128 s = _mm_movelh_ps (fast_tanh::lowPair (shaped), fast_tanh::lowPair (_mm_movehl_ps (shaped, shaped)));
        return _mm_add_ps (_mm_mul_ps (_mm_set1_ps (tubeMix), _mm_mul_ps (s, _mm_set1_ps (tubeNorm))),
                           _mm_mul_ps (_mm_set1_ps (1.0f - tubeMix), x));
    }
#endif

    // Saturation and trim over a run of one channel. Kept apart from the EQ
    // bells' loop: those wait on their own recursion, while these samples are
    // independent and stream through four at a time.
    void processBlock (float* data, int numSamples) const noexcept
    {
        int i = 0;
#if OZO_FAST_TANH_SSE
        const __m128 trim = _mm_set1_ps (tubeTrim);
        for (; i + 4 <= numSamples; i += 4)
            _mm_storeu_ps (data + i, _mm_mul_ps (saturateFour (_mm_loadu_ps (data + i)), trim));
#endif
        for (; i < numSamples; ++i)
            data[i] = saturate (data[i]) * tubeTrim;
    }
};
