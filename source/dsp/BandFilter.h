#pragma once

#include <cmath>

// Peaking bell built on a topology-preserving state-variable filter: the
// normalised band-pass (2 R bp) is added back scaled by (A - 1), so the
// centre frequency leaves as A x input and far-away frequencies pass as is.
struct BandFilter
{
    float sampleRate = 44100.0f;
    float g = 0.0f; // tan (w T / 2)
    float R = 0.5f; // damping, 1 / (2 Q)
    float A = 1.0f; // linear gain at the centre
    float s1 = 0.0f;
    float s2 = 0.0f;

    void setSampleRate (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        s1 = s2 = 0.0f;
    }

    // angularHz is 2 pi f (rad/s); gainDb has no floor.
    void setBell (float angularHz, float damping, float gainDb) noexcept
    {
        const float T = 1.0f / sampleRate;
        A = std::pow (10.0f, gainDb / 20.0f);
        g = 0.5f * (2.0f / T) * std::tan (0.5f * angularHz * T) * T;
        R = damping;
    }

    // The per-sample arithmetic with the coefficient terms worked out once;
    // they are the very values processSample computes each time.
    struct Kernel
    {
        float g, feedback, denominator, bandGain;

        float process (float x, float& state1, float& state2) const noexcept
        {
            const float hp = (x - feedback * state1 - state2) / denominator;
            const float bp = g * hp + state1;
            const float lp = g * bp + state2;
            state1 = g * hp + bp;
            state2 = g * bp + lp;
            return x + bandGain * bp;
        }
    };

    Kernel kernel() const noexcept
    {
        const float twoR = 2.0f * R;
        return { g, twoR + g, 1.0f + twoR * g + g * g, (A - 1.0f) * twoR };
    }

    float processSample (float x) noexcept
    {
        return kernel().process (x, s1, s2);
    }
};
