#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Level measurements the test suites share.
namespace ozo::test
{
constexpr double twoPi = 6.283185307179586;

// Amplitude of the component at freq over [from, from + length), by quadrature
// correlation: harmonics, other tones and noise hardly count.
inline double amplitudeAt (const std::vector<float>& x, double freq, double sampleRate, size_t from, size_t length)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < from + length; ++i)
    {
        const double phase = twoPi * freq * (double) i / sampleRate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) length;
}

// Power of x around freq: Hann-windowed DFT bins averaged over segments, so a
// noise floor can be compared between two outputs without leakage from afar.
inline double bandPower (const std::vector<float>& x, double freq, double sampleRate, size_t segment = 4800)
{
    double total = 0.0;
    int segments = 0;
    for (size_t start = 0; start + segment <= x.size(); start += segment / 2, ++segments)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < segment; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) segment);
            const double phase = twoPi * freq * (double) i / sampleRate;
            re += w * x[start + i] * std::cos (phase);
            im += w * x[start + i] * std::sin (phase);
        }
        total += re * re + im * im;
    }
    return segments > 0 ? total / segments : 0.0;
}

// Delay of y behind x in samples: the peak of their cross-correlation over
// lags 0..maxLag (y measured over [from, from + length), from >= maxLag),
// refined by a parabola through the peak and its two neighbours.
inline double delayByCrossCorrelation (const std::vector<float>& x, const std::vector<float>& y, int maxLag, size_t from, size_t length)
{
    std::vector<double> c ((size_t) maxLag + 1, 0.0);
    for (int lag = 0; lag <= maxLag; ++lag)
        for (size_t i = from; i < from + length; ++i)
            c[(size_t) lag] += (double) y[i] * x[i - (size_t) lag];

    size_t best = 0;
    for (size_t lag = 1; lag < c.size(); ++lag)
        if (c[lag] > c[best])
            best = lag;
    if (best == 0 || best + 1 >= c.size())
        return (double) best;
    const double a = c[best - 1], b = c[best], d = c[best + 1];
    const double curve = a - 2.0 * b + d;
    return (double) best + (curve < 0.0 ? 0.5 * (a - d) / curve : 0.0);
}
} // namespace ozo::test
