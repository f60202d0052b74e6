/*
 * Computes the four-quadrant arctangent of y and x in float, one pair at a time or over whole
 * arrays. phaseAngles takes groups of four through SSE2 where it is available and all four pairs
 * pass allOrdinary; other groups, and the pairs left over at the end, go through phaseAngle. That
 * function settles NaN, zeros and infinities first, then hands |y/x| to arcTangent and puts the
 * quadrant back. The four-wide path repeats the scalar operations in the same order, so a change
 * to a constant, a threshold or the order of a sum has to be made in both. No state is kept
 * between calls.
 */
#include "analysis/PhaseAngle.h"

#include "analysis/FloatBits.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_PHASE_ANGLE_SSE 1
#else
 #define OZO_PHASE_ANGLE_SSE 0
#endif

// The constants and the steps below are fdlibm's (e_atan2f.c and s_atanf.c):
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
// Developed at SunPro, a Sun Microsystems, Inc. business. Permission to use,
// copy, modify, and distribute this software is freely granted, provided
// that this notice is preserved.
// Conversion to float by Ian Lance Taylor, Cygnus Support.

namespace
{
// atan of 0.5, 1, 1.5 and infinity, indexed by id in arcTangent. ATAN_LO holds what rounding
// ATAN_HI to float leaves out.
constexpr float ATAN_HI[] = { 4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f };
constexpr float ATAN_LO[] = { 5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f };
// Coefficients of the odd series for atan, close to 1/3, -1/5, 1/7 and so on; the even indices are
// summed in s1, the odd ones in s2.
constexpr float AT[] = { 3.3333334327e-01f,  -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f,
                         9.0908870101e-02f,  -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f,
                         4.9768779427e-02f,  -3.6531571299e-02f, 1.6285819933e-02f };
constexpr float PI = 3.1415927410e+00f;
// PI as a float is slightly too large, so this correction is negative: PI + PI_LO is closer to pi
// than a single float can be.
constexpr float PI_LO = -8.7422776573e-08f;
constexpr float PI_OVER_2 = 1.5707963705e+00f;
constexpr float PI_OVER_4 = 7.8539818525e-01f;
// Far below half a unit in the last place of the constants it is added to, so with rounding to
// nearest PI + TINY is still PI.
constexpr float TINY = 1.0e-30f;

// Signed on purpose: a set sign bit, that of -0 included, makes the result negative. For floats
// that are not negative, the integers sort as the floats do, which is why the thresholds below are
// bit patterns.
std::int32_t bitsOf (float f) noexcept
{
    return (std::int32_t) floatBits (f);
}

float withBits (std::int32_t i) noexcept
{
    return floatWithBits ((std::uint32_t) i);
}

// Uses atan (x) = atan (c) + atan ((x - c) / (1 + c * x)) with c of 0.5, 1, 1.5 or infinity to
// bring the argument near zero, where a short polynomial is enough. For x = 0.6, c is 0.5: the
// argument becomes 0.2 / 2.6 = 0.0769, its arctangent 0.0768, and adding 0.4636 gives 0.5404.
float arcTangent (float x) noexcept
{
    const std::int32_t hx = bitsOf (x);
    const std::int32_t ix = hx & 0x7fffffff;
    int id;
    if (ix >= 0x4c000000) // |x| >= 2^25
    {
        if (ix > 0x7f800000)
            return x + x; // NaN
        return hx > 0 ? ATAN_HI[3] + ATAN_LO[3] : -ATAN_HI[3] - ATAN_LO[3];
    }
    if (ix < 0x3ee00000) // |x| < 0.4375
    {
        // Here x^3 / 3 is too small to change x in float.
        if (ix < 0x31000000) // |x| < 2^-29
            return x;
        id = -1;
    }
    else
    {
        // From here on x has lost its sign; hx still holds it for the return at the end.
        x = std::fabs (x);
        if (ix < 0x3f980000) // |x| < 1.1875
        {
            if (ix < 0x3f300000) // 7/16 <= |x| < 11/16
            {
                id = 0;
                // (x - 0.5) / (1 + 0.5 * x) with both parts doubled.
                x = (2.0f * x - 1.0f) / (2.0f + x);
            }
            else // 11/16 <= |x| < 19/16
            {
                id = 1;
                x = (x - 1.0f) / (x + 1.0f);
            }
        }
        else if (ix < 0x401c0000) // |x| < 2.4375
        {
            id = 2;
            x = (x - 1.5f) / (1.0f + 1.5f * x);
        }
        else // 2.4375 <= |x| < 2^25
        {
            id = 3;
            x = -1.0f / x;
        }
    }
    const float z = x * x;
    const float w = z * z;
    const float s1 = z * (AT[0] + w * (AT[2] + w * (AT[4] + w * (AT[6] + w * (AT[8] + w * AT[10])))));
    const float s2 = w * (AT[1] + w * (AT[3] + w * (AT[5] + w * (AT[7] + w * AT[9]))));
    if (id < 0)
        return x - x * (s1 + s2);
    // The low part joins the small terms before the large ATAN_HI is involved; added to ATAN_HI
    // directly it would be rounded away.
    const float r = ATAN_HI[id] - ((x * (s1 + s2) - ATAN_LO[id]) - x);
    return hx < 0 ? -r : r;
}

// The quadrant from the signs: 0 (+y, +x), 1 (-y, +x), 2 (+y, -x), 3 (-y, -x).
int quadrantOf (std::int32_t hy, std::int32_t hx) noexcept
{
    // Reads sign bits, so -0 counts as negative, which a comparison with 0.0f would miss: y = -0
    // and x = -1 give 3, hence -pi.
    return (hy < 0 ? 1 : 0) | (hx < 0 ? 2 : 0);
}
} // namespace

float phaseAngle (float y, float x) noexcept
{
    const std::int32_t hx = bitsOf (x);
    const std::int32_t ix = hx & 0x7fffffff;
    const std::int32_t hy = bitsOf (y);
    const std::int32_t iy = hy & 0x7fffffff;
    if (ix > 0x7f800000 || iy > 0x7f800000)
        return x + y; // NaN
    // The quotient would be y itself, and arcTangent keeps its sign, so no quadrant step is
    // needed.
    if (hx == 0x3f800000)
        return arcTangent (y); // x = 1
    const int m = quadrantOf (hy, hx);

    // Tested before x = 0, so two zeros are settled here by the sign of x.
    if (iy == 0)
    {
        switch (m)
        {
            case 0:
            case 1: return y;
            case 2: return PI + TINY;
            default: return -PI - TINY;
        }
    }
    if (ix == 0)
        return hy < 0 ? -PI_OVER_2 - TINY : PI_OVER_2 + TINY;

    if (ix == 0x7f800000)
    {
        if (iy == 0x7f800000)
        {
            switch (m)
            {
                case 0: return PI_OVER_4 + TINY;
                case 1: return -PI_OVER_4 - TINY;
                case 2: return 3.0f * PI_OVER_4 + TINY;
                default: return -3.0f * PI_OVER_4 - TINY;
            }
        }
        switch (m)
        {
            case 0: return 0.0f;
            case 1: return -0.0f;
            case 2: return PI + TINY;
            default: return -PI - TINY;
        }
    }
    if (iy == 0x7f800000)
        return hy < 0 ? -PI_OVER_2 - TINY : PI_OVER_2 + TINY;

    // Roughly the difference in exponents: for y = 8 and x = 2 the patterns differ by 0x01000000,
    // which shifts down to 2, and y/x is 2^2.
    const std::int32_t k = (iy - ix) >> 23;
    float z;
    // Past these limits the quotient no longer affects the rounded angle. A tiny quotient with
    // positive x is still divided out, because there it is the answer.
    if (k > 60) // |y/x| > 2^60
        z = PI_OVER_2 + 0.5f * PI_LO;
    else if (hx < 0 && k < -60) // |y|/x < -2^60
        z = 0.0f;
    else
        z = arcTangent (std::fabs (y / x));

    // z lies in 0..pi/2. For y = 1 and x = -1 it is pi/4, and case 2 gives pi - pi/4 = 2.356.
    // PI_LO is applied to z first, while the sum is still small enough to hold it.
    switch (m)
    {
        case 0: return z;
        case 1: return withBits (bitsOf (z) ^ std::int32_t (0x80000000u));
        case 2: return PI - (z - PI_LO);
        default: return (z - PI_LO) - PI;
    }
}

#if OZO_PHASE_ANGLE_SSE
namespace
{
// Works bit by bit, so each mask lane must be all ones or all zeros.
__m128 select (__m128 mask, __m128 ifSet, __m128 otherwise) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
}

// A signed integer comparison, in step with float order only for lanes whose sign bit is clear.
__m128 lessThan (__m128i bits, std::int32_t limit) noexcept
{
    return _mm_castsi128_ps (_mm_cmplt_epi32 (bits, _mm_set1_epi32 (limit)));
}

// True in lanes the four-wide path takes: both parts finite and normal, x
// not exactly 1, and |y/x| between about 2^-21 and 2^21, so that arcTangent
// would take neither its tiny nor its huge branch and phaseAngle none of its
// special cases.
bool allOrdinary (__m128i hy, __m128i hx) noexcept
{
    const __m128i magnitude = _mm_set1_epi32 (0x7fffffff);
    const __m128i iy = _mm_and_si128 (hy, magnitude);
    const __m128i ix = _mm_and_si128 (hx, magnitude);
    const __m128i largestSubnormal = _mm_set1_epi32 (0x007fffff);
    const __m128i infinity = _mm_set1_epi32 (0x7f800000);
    // One integer range rules out zeros and subnormals below, infinities and NaN above.
    __m128i ok = _mm_and_si128 (_mm_cmpgt_epi32 (iy, largestSubnormal), _mm_cmplt_epi32 (iy, infinity));
    ok = _mm_and_si128 (ok, _mm_and_si128 (_mm_cmpgt_epi32 (ix, largestSubnormal), _mm_cmplt_epi32 (ix, infinity)));
    ok = _mm_andnot_si128 (_mm_cmpeq_epi32 (hx, _mm_set1_epi32 (0x3f800000)), ok);
    const __m128i k = _mm_srai_epi32 (_mm_sub_epi32 (iy, ix), 23);
    ok = _mm_and_si128 (ok, _mm_and_si128 (_mm_cmpgt_epi32 (k, _mm_set1_epi32 (-21)), _mm_cmplt_epi32 (k, _mm_set1_epi32 (21))));
    // A single lane that fails sends all four to the scalar path.
    return _mm_movemask_ps (_mm_castsi128_ps (ok)) == 0xf;
}

// arcTangent's steps for four positive t at once: each lane's reduction is
// chosen by the same thresholds, and each lane computes exactly what its
// branch would (t / 1 is t itself, so the smallest range shares the division).
__m128 arcTangentOfPositive (__m128 t) noexcept
{
    const __m128i it = _mm_castps_si128 (t);
    const __m128 below0 = lessThan (it, 0x3ee00000);
    const __m128 below1 = lessThan (it, 0x3f300000);
    const __m128 below2 = lessThan (it, 0x3f980000);
    const __m128 below3 = lessThan (it, 0x401c0000);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 oneHalfTimes = _mm_set1_ps (1.5f);

    // From the largest range down, each narrower one overriding.
    __m128 num = _mm_set1_ps (-1.0f);
    __m128 den = t;
    __m128 hi = _mm_set1_ps (ATAN_HI[3]);
    __m128 lo = _mm_set1_ps (ATAN_LO[3]);
    num = select (below3, _mm_sub_ps (t, oneHalfTimes), num);
    den = select (below3, _mm_add_ps (one, _mm_mul_ps (oneHalfTimes, t)), den);
    hi = select (below3, _mm_set1_ps (ATAN_HI[2]), hi);
    lo = select (below3, _mm_set1_ps (ATAN_LO[2]), lo);
    num = select (below2, _mm_sub_ps (t, one), num);
    den = select (below2, _mm_add_ps (t, one), den);
    hi = select (below2, _mm_set1_ps (ATAN_HI[1]), hi);
    lo = select (below2, _mm_set1_ps (ATAN_LO[1]), lo);
    // A t of 0.5 is below three of the limits, and this last match holds: num = 0, den = 2.5, so
    // the result is ATAN_HI[0] with its low part, atan (0.5).
    num = select (below1, _mm_sub_ps (_mm_mul_ps (two, t), one), num);
    den = select (below1, _mm_add_ps (two, t), den);
    hi = select (below1, _mm_set1_ps (ATAN_HI[0]), hi);
    lo = select (below1, _mm_set1_ps (ATAN_LO[0]), lo);
    // hi and lo keep the values of the range above in these lanes; the final select drops the sum
    // made from them.
    num = select (below0, t, num);
    den = select (below0, one, den);

    const __m128 x = _mm_div_ps (num, den);
    const __m128 z = _mm_mul_ps (x, x);
    const __m128 w = _mm_mul_ps (z, z);
    const auto c = [] (int i) { return _mm_set1_ps (AT[i]); };
    // The names count coefficients from one: odd runs over AT[0], AT[2] to AT[10], as s1 does in
    // arcTangent, and even over the rest, as s2 does.
    __m128 odd = _mm_add_ps (c (8), _mm_mul_ps (w, c (10)));
    odd = _mm_add_ps (c (6), _mm_mul_ps (w, odd));
    odd = _mm_add_ps (c (4), _mm_mul_ps (w, odd));
    odd = _mm_add_ps (c (2), _mm_mul_ps (w, odd));
    odd = _mm_add_ps (c (0), _mm_mul_ps (w, odd));
    const __m128 s1 = _mm_mul_ps (z, odd);
    __m128 even = _mm_add_ps (c (7), _mm_mul_ps (w, c (9)));
    even = _mm_add_ps (c (5), _mm_mul_ps (w, even));
    even = _mm_add_ps (c (3), _mm_mul_ps (w, even));
    even = _mm_add_ps (c (1), _mm_mul_ps (w, even));
    const __m128 s2 = _mm_mul_ps (w, even);

    const __m128 xs = _mm_mul_ps (x, _mm_add_ps (s1, s2));
    const __m128 small = _mm_sub_ps (x, xs);
    const __m128 reduced = _mm_sub_ps (hi, _mm_sub_ps (_mm_sub_ps (xs, lo), x));
    return select (below0, small, reduced);
}
} // namespace
#endif

void phaseAngles (const float* y, const float* x, float* out, int count) noexcept
{
    // Shared by both loops: with count = 10 the groups cover 0..7 and the last loop 8 and 9.
    // Without SSE2 the last loop does it all.
    int i = 0;
#if OZO_PHASE_ANGLE_SSE
    const __m128 signBit = _mm_castsi128_ps (_mm_set1_epi32 (std::int32_t (0x80000000u)));
    const __m128 pi = _mm_set1_ps (PI);
    const __m128 piLo = _mm_set1_ps (PI_LO);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 vy = _mm_loadu_ps (y + i);
        const __m128 vx = _mm_loadu_ps (x + i);
        if (! allOrdinary (_mm_castps_si128 (vy), _mm_castps_si128 (vx)))
        {
            for (int lane = 0; lane < 4; ++lane)
                out[i + lane] = phaseAngle (y[i + lane], x[i + lane]);
            continue;
        }

        // Clearing the sign bit of the quotient is the fabs of the scalar path.
        const __m128 z = arcTangentOfPositive (_mm_andnot_ps (signBit, _mm_div_ps (vy, vx)));
        // The arithmetic shift copies the sign bit across the lane, giving the full mask select
        // needs.
        const __m128 yNegative = _mm_castsi128_ps (_mm_srai_epi32 (_mm_castps_si128 (vy), 31));
        const __m128 xNegative = _mm_castsi128_ps (_mm_srai_epi32 (_mm_castps_si128 (vx), 31));
        // All three outcomes are computed and the signs choose: this one is cases 0 and 1 of
        // phaseAngle, upperLeft is case 2 and lowerLeft the default.
        const __m128 rightHalf = _mm_xor_ps (z, _mm_and_ps (yNegative, signBit));
        const __m128 upperLeft = _mm_sub_ps (pi, _mm_sub_ps (z, piLo));
        const __m128 lowerLeft = _mm_sub_ps (_mm_sub_ps (z, piLo), pi);
        _mm_storeu_ps (out + i, select (xNegative, select (yNegative, lowerLeft, upperLeft), rightHalf));
    }
#endif
    for (; i < count; ++i)
        out[i] = phaseAngle (y[i], x[i]);
}
