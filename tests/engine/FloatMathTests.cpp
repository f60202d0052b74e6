// The analyzer's own log10, sine and cosine: the C library's bits on
// Linux, the same on every platform, and within the library's own error of
// the exact value.
#include "analysis/FloatBits.h"
#include "analysis/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
// Every 61st float by default; OZO_EVERY_FLOAT=1 walks all of them.
std::uint32_t stride()
{
    return std::getenv ("OZO_EVERY_FLOAT") != nullptr ? 1u : 61u;
}

bool sameBits (float a, float b)
{
    return floatBits (a) == floatBits (b) || (std::isnan (a) && std::isnan (b));
}

// How far a is from the exact value, in units of the float's last place.
double ulpsFrom (float a, double exact)
{
    const float nearest = (float) exact;
    const double ulp = std::nextafter (std::fabs (nearest), std::numeric_limits<float>::infinity()) - std::fabs (nearest);
    return std::fabs ((double) a - exact) / ulp;
}

// Where the analyzer takes sines and cosines: the change of a phase from one
// frame to the next, -2 pi to 2 pi.
constexpr std::uint32_t TOP_OF_PHASE_CHANGES = 0x41000000; // 8
} // namespace

TEST (FloatMath, StaysNearTheExactValue)
{
    double worstLog = 0.0, worstSin = 0.0, worstCos = 0.0;
    for (std::uint32_t bits = 0x00000001; bits < 0x7f800000u; bits += stride())
    {
        const float x = floatWithBits (bits);
        worstLog = std::max (worstLog, ulpsFrom (log10Float (x), std::log10 ((double) x)));
    }
    for (std::uint32_t bits = 0x00800000; bits < TOP_OF_PHASE_CHANGES; bits += stride())
    {
        const float x = floatWithBits (bits);
        for (const float v : { x, -x })
        {
            worstSin = std::max (worstSin, ulpsFrom (sinFloat (v), std::sin ((double) v)));
            worstCos = std::max (worstCos, ulpsFrom (cosFloat (v), std::cos ((double) v)));
        }
    }
    EXPECT_LT (worstLog, 2.5); // fdlibm's log10f is within about two units
    EXPECT_LT (worstSin, 1.0);
    EXPECT_LT (worstCos, 1.0);
}

TEST (FloatMath, GivesTheEdgesTheirValues)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (log10Float (0.0f), -inf);
    EXPECT_EQ (log10Float (-0.0f), -inf);
    EXPECT_TRUE (std::isnan (log10Float (-1.0f)));
    EXPECT_TRUE (std::isnan (log10Float (nan)));
    EXPECT_EQ (log10Float (inf), inf);
    EXPECT_EQ (log10Float (1.0f), 0.0f);
    EXPECT_EQ (log10Float (1000.0f), 3.0f);
    EXPECT_NEAR (log10Float (std::numeric_limits<float>::denorm_min()), -44.853f, 0.001f);
    for (const float x : { inf, -inf, nan })
    {
        EXPECT_TRUE (std::isnan (sinFloat (x)));
        EXPECT_TRUE (std::isnan (cosFloat (x)));
    }
    EXPECT_EQ (sinFloat (1.0e-30f), 1.0e-30f);
    EXPECT_EQ (cosFloat (1.0e-30f), 1.0f);
    EXPECT_EQ (sinFloat (-0.0f), -0.0f);
    // Far out, where the range is reduced by integer arithmetic.
    EXPECT_NEAR (sinFloat (1.0e6f), std::sin (1.0e6), 1.0e-7);
    EXPECT_NEAR (cosFloat (1.0e6f), std::cos (1.0e6), 1.0e-7);
}

#if defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ == 36
// Debian 12's C library, whose float functions these are: the same bits,
// over every float for the logarithm and over the phase changes for the
// sine and cosine. (Further out the library's variant for processors with
// fused multiply-adds reduces the range a little otherwise.)
TEST (FloatMath, KeepsTheCLibrarysBits)
{
    std::uint32_t logMismatches = 0, sinMismatches = 0, cosMismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += stride())
    {
        const float x = floatWithBits ((std::uint32_t) bits);
        logMismatches += sameBits (log10Float (x), std::log10 (x)) ? 0u : 1u;
    }
    for (std::uint32_t bits = 0; bits < TOP_OF_PHASE_CHANGES; bits += stride())
    {
        const float x = floatWithBits (bits);
        for (const float v : { x, -x })
        {
            sinMismatches += sameBits (sinFloat (v), std::sin (v)) ? 0u : 1u;
            cosMismatches += sameBits (cosFloat (v), std::cos (v)) ? 0u : 1u;
        }
    }
    EXPECT_EQ (logMismatches, 0u);
    EXPECT_EQ (sinMismatches, 0u);
    EXPECT_EQ (cosMismatches, 0u);
}
#endif
