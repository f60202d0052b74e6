/*
 * Measures a frequency's distance to its nearest semitone and sums weighted cosines of those
 * distances for the mean.
 */
#include "analysis/EqualTemperament.h"

#include <cmath>

namespace equal_temperament
{
double centsFromPitch (double hz) noexcept
{
    const double cents = 1200.0 * std::log2 (hz / A4_HZ);
    return cents - 100.0 * std::nearbyint (cents / 100.0);
}

void ScaleLean::add (double hz, double weight) noexcept
{
    // Negated tests turn away NaN as well as zero and negatives.
    if (! (hz > 0.0) || ! (weight > 0.0))
        return;
    towardPitches += weight * std::cos (2.0 * 3.14159265358979323846 * centsFromPitch (hz) / 100.0);
    weights += weight;
}
} // namespace equal_temperament
