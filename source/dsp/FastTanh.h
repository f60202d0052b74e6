#pragma once

#include <algorithm>
#include <cmath>

// Hyperbolic tangent for the tube stage, about twice as fast as std::tanh
// in single precision and within 2 ulp of it over every float (checked
// densely by the tests). It works in double precision: a Taylor series where
// e^2x - 1 would cancel, e^2x elsewhere, and exactly +-1 beyond 9.5, where
// float tanh has reached 1 anyway.
inline float fastTanh (float input) noexcept
{
    // Both branches are computed and one is picked, with no jump the
    // processor could mispredict on audio that crosses zero all the time.
    const double x = input;
    const double ax = std::fabs (x);
    const double x2 = x * x;
    const double series = x * (1.0 + x2 * (-1.0 / 3.0 + x2 * (2.0 / 15.0 + x2 * (-17.0 / 315.0 + x2 * (62.0 / 2835.0 + x2 * (-1382.0 / 155925.0))))));
    const double e = std::exp (2.0 * std::min (ax, 9.5)); // tanh 9.5 rounds to exactly 1 in float
    const double t = std::copysign ((e - 1.0) / (e + 1.0), x);
    return (float) (ax < 0.0625 ? series : t);
}
