#pragma once

#include <cmath>

// One biquad in transposed direct form II, a0 normalised to 1.
// The default is a pass-through section.
struct NotchSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    float processSample (float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clearState() noexcept { s1 = s2 = 0.0f; }

    // Audio-EQ-cookbook notch with Q 75 (alpha = sin w0 / 150). The state is
    // kept, so a moved notch continues without a click of its own.
    void setNotch (float frequencyHz, float sampleRate) noexcept
    {
        const float w0 = 6.2831855f * frequencyHz / sampleRate;
        const float alpha = std::sin (w0) / 150.0f;
        const float c = -2.0f * std::cos (w0);
        const float a0 = 1.0f + alpha;
        b0 = b2 = 1.0f / a0;
        b1 = a1 = c / a0;
        a2 = (1.0f - alpha) / a0;
    }
};
