#pragma once

// For the Kaiser-windowed sincs the rate stages are made of: the modified
// Bessel function of the first kind, order 0, by its series, the window's
// weight at r of the way out from the centre being
// besselI0 (beta * sqrt (1 - r * r)) / besselI0 (beta).
inline double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}
