#pragma once

#include <cmath>

// The engine's one decibel-to-gain rule: single precision, with -100 dB and
// below meaning exact silence rather than a tiny gain.
inline float decibelsToGain (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}
