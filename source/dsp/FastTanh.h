#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_FAST_TANH_SSE 1
#else
 #define OZO_FAST_TANH_SSE 0
#endif

// Hyperbolic tangent for the tube stage, within 2 ulp of std::tanh in single
// precision over every float (checked over all of them, and densely by the
// tests), and cheap enough to run twice per sample at four times the rate.
//
// It works in double precision, where rounding errors stay far below a float
// ulp: a Taylor series where e^2x - 1 would cancel (|x| < 1/16), else
// (e^2x - 1) / (e^2x + 1), with e^2x from a Taylor polynomial of e^r on
// |r| <= ln2 / 2 scaled by 2^k. Beyond 9.5 float tanh has reached 1 anyway,
// so the argument of e is capped there. Both branches are computed and one is
// picked: audio crosses zero all the time, and a jump would be mispredicted.
//
// The scalar and the SSE2 forms do the same double operations in the same
// order, so they agree bit for bit (tested); the SSE2 form does a stereo pair
// in one register.
namespace fast_tanh
{
constexpr double LOG2E = 1.4426950408889634;
constexpr double LN2_HIGH = 6.93147180369123816490e-01; // few enough bits that k x LN2_HIGH is exact
constexpr double LN2_LOW = 1.90821492927058770002e-10;
constexpr double ROUNDING = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer
constexpr double SERIES_LIMIT = 0.0625;
constexpr double EXPONENT_CAP = 9.5;

// 1 / n! for n = 13 down to 2: e^r = 1 + r (1 + r (1/2 + r (1/6 + ...))).
constexpr double INVERSE_FACTORIALS[12] = {
    1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
    1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 1.0 / 2.0,
};

// tanh x = x - x^3/3 + 2x^5/15 - 17x^7/315 + 62x^9/2835 - 1382x^11/155925
constexpr double SERIES[5] = { -1.0 / 3.0, 2.0 / 15.0, -17.0 / 315.0, 62.0 / 2835.0, -1382.0 / 155925.0 };

inline double scalar (double x) noexcept
{
    const double ax = std::fabs (x);
    const double x2 = x * x;
    const double series = x * (1.0 + x2 * (SERIES[0] + x2 * (SERIES[1] + x2 * (SERIES[2] + x2 * (SERIES[3] + x2 * SERIES[4])))));

    // e^y for y = 2 |x| in [0, 19]: y = k ln2 + r.
    const double y = 2.0 * (EXPONENT_CAP < ax ? EXPONENT_CAP : ax); // as minpd: a NaN passes through
    const double k = (y * LOG2E + ROUNDING) - ROUNDING;
    const double r = (y - k * LN2_HIGH) - k * LN2_LOW;
    double p = INVERSE_FACTORIALS[0];
    for (int n = 1; n < 12; ++n)
        p = p * r + INVERSE_FACTORIALS[n];
    p = p * r + 1.0;
    p = p * r + 1.0;
    const double e = std::ldexp (p, k == k ? (int) k : 0); // a NaN stays NaN through p

    const double t = std::copysign ((e - 1.0) / (e + 1.0), x);
    return ax < SERIES_LIMIT ? series : t;
}

#if OZO_FAST_TANH_SSE
inline __m128d pair (__m128d x) noexcept
{
    const __m128d signMask = _mm_set1_pd (-0.0);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d ax = _mm_andnot_pd (signMask, x);
    const __m128d x2 = _mm_mul_pd (x, x);

    __m128d s = _mm_set1_pd (SERIES[4]);
    for (int n = 3; n >= 0; --n)
        s = _mm_add_pd (_mm_set1_pd (SERIES[n]), _mm_mul_pd (x2, s));
    const __m128d series = _mm_mul_pd (x, _mm_add_pd (one, _mm_mul_pd (x2, s)));

    const __m128d y = _mm_mul_pd (_mm_set1_pd (2.0), _mm_min_pd (_mm_set1_pd (EXPONENT_CAP), ax));
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (LOG2E)), _mm_set1_pd (ROUNDING));
    const __m128d k = _mm_sub_pd (shifted, _mm_set1_pd (ROUNDING));
    const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (k, _mm_set1_pd (LN2_HIGH))), _mm_mul_pd (k, _mm_set1_pd (LN2_LOW)));
    __m128d p = _mm_set1_pd (INVERSE_FACTORIALS[0]);
    for (int n = 1; n < 12; ++n)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (INVERSE_FACTORIALS[n]));
    p = _mm_add_pd (_mm_mul_pd (p, r), one);
    p = _mm_add_pd (_mm_mul_pd (p, r), one);

    // 2^k: the integer k sits in the low mantissa bits of the shifted sum;
    // moved into the exponent field and biased, it is the double 2^k.
    const __m128i kBits = _mm_slli_epi64 (_mm_castpd_si128 (shifted), 52);
    const __m128d scale = _mm_castsi128_pd (_mm_add_epi64 (kBits, _mm_castpd_si128 (one)));
    const __m128d e = _mm_mul_pd (p, scale);

    const __m128d q = _mm_div_pd (_mm_sub_pd (e, one), _mm_add_pd (e, one));
    const __m128d t = _mm_or_pd (_mm_andnot_pd (signMask, q), _mm_and_pd (signMask, x));
    const __m128d useSeries = _mm_cmplt_pd (ax, _mm_set1_pd (SERIES_LIMIT));
    return _mm_or_pd (_mm_and_pd (useSeries, series), _mm_andnot_pd (useSeries, t));
}

// The two low lanes of a float register, as floats in the two low lanes.
inline __m128 lowPair (__m128 x) noexcept
{
    return _mm_cvtpd_ps (pair (_mm_cvtps_pd (x)));
}
#endif
} // namespace fast_tanh

inline float fastTanh (float input) noexcept
{
#if OZO_FAST_TANH_SSE
    return _mm_cvtss_f32 (fast_tanh::lowPair (_mm_set_ss (input)));
#else
    return (float) fast_tanh::scalar (input);
#endif
}
