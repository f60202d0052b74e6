#include "analysis/FloatMath.h"

#include "analysis/FloatBits.h"

#include <cstdint>
#include <limits>

// A multiply and an add stay two roundings, as the library has them.
#if defined(__clang__)
 #pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
 #pragma GCC optimize("fp-contract=off")
#endif

// log10f is fdlibm's (e_log10f.c):
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
// Developed at SunPro, a Sun Microsystems, Inc. business. Permission to use,
// copy, modify, and distribute this software is freely granted, provided
// that this notice is preserved.
//
// logf, sinf and cosf, their tables and polynomials are glibc's
// (sysdeps/ieee754/flt-32: e_logf.c, e_logf_data.c, s_sinf.c, s_cosf.c,
// s_sincosf.h, s_sincosf_data.c, sincosf_poly.h), from Arm's optimized
// routines: Copyright (C) 2017-2022 Free Software Foundation, Inc.; Copyright
// (c) 2017-2018 Arm Ltd. The GNU C Library is free software under the GNU
// Lesser General Public License, version 2.1 or later.

namespace
{
// ------------------------------------------------------------------ logf
struct LogTableEntry
{
    double invc, logc;
};
constexpr int LOGF_TABLE_BITS = 4;
constexpr LogTableEntry LOGF_TABLE[1 << LOGF_TABLE_BITS] = {
    { 0x1.661ec79f8f3bep+0, -0x1.57bf7808caadep-2 }, { 0x1.571ed4aaf883dp+0, -0x1.2bef0a7c06ddbp-2 },
    { 0x1.49539f0f010bp+0, -0x1.01eae7f513a67p-2 },  { 0x1.3c995b0b80385p+0, -0x1.b31d8a68224e9p-3 },
    { 0x1.30d190c8864a5p+0, -0x1.6574f0ac07758p-3 }, { 0x1.25e227b0b8eap+0, -0x1.1aa2bc79c81p-3 },
    { 0x1.1bb4a4a1a343fp+0, -0x1.a4e76ce8c0e5ep-4 }, { 0x1.12358f08ae5bap+0, -0x1.1973c5a611cccp-4 },
    { 0x1.0953f419900a7p+0, -0x1.252f438e10c1ep-5 }, { 0x1p+0, 0x0p+0 },
    { 0x1.e608cfd9a47acp-1, 0x1.aa5aa5df25984p-5 },  { 0x1.ca4b31f026aap-1, 0x1.c5e53aa362eb4p-4 },
    { 0x1.b2036576afce6p-1, 0x1.526e57720db08p-3 },  { 0x1.9c2d163a1aa2dp-1, 0x1.bc2860d22477p-3 },
    { 0x1.886e6037841edp-1, 0x1.1058bc8a07ee1p-2 },  { 0x1.767dcf5534862p-1, 0x1.4043057b6ee09p-2 },
};
constexpr double LOGF_LN2 = 0x1.62e42fefa39efp-1;
constexpr double LOGF_POLY[] = { -0x1.00ea348b88334p-2, 0x1.5575b0be00b6ap-2, -0x1.ffffef20a4123p-2 };
constexpr std::uint32_t LOGF_OFF = 0x3f330000;

float logFloat (float x) noexcept
{
    std::uint32_t ix = floatBits (x);
    if (ix == 0x3f800000)
        return 0.0f;
    if (ix - 0x00800000 >= 0x7f800000 - 0x00800000)
    {
        // Below 2^-126, infinite or NaN.
        if (ix * 2 == 0)
            return -std::numeric_limits<float>::infinity();
        if (ix == 0x7f800000)
            return x;
        if ((ix & 0x80000000) || ix * 2 >= 0xff000000)
            return std::numeric_limits<float>::quiet_NaN();
        ix = floatBits (x * 0x1p23f); // subnormal: normalised
        ix -= 23 << 23;
    }
    // x = 2^k z, z in [OFF, 2 OFF] and exact, in one of 16 pieces with c
    // near its centre: log (x) = log1p (z / c - 1) + log (c) + k ln 2.
    const std::uint32_t tmp = ix - LOGF_OFF;
    const int i = (int) ((tmp >> (23 - LOGF_TABLE_BITS)) % (1 << LOGF_TABLE_BITS));
    const int k = (std::int32_t) tmp >> 23; // arithmetic shift
    const std::uint32_t iz = ix - (tmp & 0x1ffu << 23);
    const double invc = LOGF_TABLE[i].invc;
    const double logc = LOGF_TABLE[i].logc;
    const double z = (double) floatWithBits (iz);
    const double r = z * invc - 1;
    const double y0 = logc + (double) k * LOGF_LN2;
    const double r2 = r * r;
    double y = LOGF_POLY[1] * r + LOGF_POLY[2];
    y = LOGF_POLY[0] * r2 + y;
    y = y * r2 + (y0 + r);
    return (float) y;
}

// ------------------------------------------------------------- sinf, cosf
struct SinCosTable
{
    double sign[4]; // of the sine in quadrants 0..3
    double hpiInv;  // 2 / pi, times 2^24
    double hpi;     // pi / 2
    double c0, c1, c2, c3, c4; // the cosine's polynomial
    double s1, s2, s3;         // the sine's
};
// The second computes -cos (x), for the negation free.
constexpr SinCosTable SINCOSF_TABLE[2] = {
    { { 1.0, -1.0, -1.0, 1.0 }, 0x1.45F306DC9C883p+23, 0x1.921FB54442D18p0, 0x1p0, -0x1.ffffffd0c621cp-2,
      0x1.55553e1068f19p-5, -0x1.6c087e89a359dp-10, 0x1.99343027bf8c3p-16, -0x1.555545995a603p-3, 0x1.1107605230bc4p-7,
      -0x1.994eb3774cf24p-13 },
    { { 1.0, -1.0, -1.0, 1.0 }, 0x1.45F306DC9C883p+23, 0x1.921FB54442D18p0, -0x1p0, 0x1.ffffffd0c621cp-2,
      -0x1.55553e1068f19p-5, 0x1.6c087e89a359dp-10, -0x1.99343027bf8c3p-16, -0x1.555545995a603p-3, 0x1.1107605230bc4p-7,
      -0x1.994eb3774cf24p-13 },
};
// 4 / pi to 192 bits, 8 new bits an entry.
constexpr std::uint32_t INV_PIO4[24] = { 0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44,
                                         0x6e4e4415, 0x4e441529, 0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1,
                                         0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0, 0x34ddc0db, 0xddc0db62,
                                         0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041 };
constexpr double PI63 = 0x1.921FB54442D18p-62; // 2 pi 2^-64
constexpr float PIO4 = 0x1.921FB6p-1f;

std::uint32_t absTop12 (float x) noexcept
{
    return (floatBits (x) >> 20) & 0x7ff;
}

// To within pi / 4 and its quadrant, for |x| <= 120.
double reduceFast (double x, const SinCosTable* p, int* quadrant) noexcept
{
    const double r = x * p->hpiInv;
    const int n = ((std::int32_t) r + 0x800000) >> 24;
    *quadrant = n;
    return x - n * p->hpi;
}

// The same from 2 up, by integer arithmetic on the float's bits.
double reduceLarge (std::uint32_t xi, int* quadrant) noexcept
{
    const std::uint32_t* arr = &INV_PIO4[(xi >> 26) & 15];
    const int shift = (xi >> 23) & 7;
    xi = (xi & 0xffffff) | 0x800000;
    xi <<= shift;
    std::uint64_t res0 = (std::uint32_t) (xi * arr[0]);
    const std::uint64_t res1 = (std::uint64_t) xi * arr[4];
    const std::uint64_t res2 = (std::uint64_t) xi * arr[8];
    res0 = (res2 >> 32) | (res0 << 32);
    res0 += res1;
    const std::uint64_t n = (res0 + (1ULL << 61)) >> 62;
    res0 -= n << 62;
    const double x = (double) (std::int64_t) res0;
    *quadrant = (int) n;
    return x * PI63;
}

// The sine of x (x2 its square), or with an odd quadrant the cosine.
float sinPoly (double x, double x2, const SinCosTable* p, int n) noexcept
{
    if ((n & 1) == 0)
    {
        const double x3 = x * x2;
        const double s1 = p->s2 + x2 * p->s3;
        const double x7 = x3 * x2;
        const double s = x + x3 * p->s1;
        return (float) (s + x7 * s1);
    }
    const double x4 = x2 * x2;
    const double c2 = p->c3 + x2 * p->c4;
    const double c1 = p->c0 + x2 * p->c1;
    const double x6 = x4 * x2;
    const double c = c1 + x4 * p->c2;
    return (float) (c + x6 * c2);
}

// The sine (cosine 0) or cosine (cosine 1) of y.
float sinOrCos (float y, int cosine) noexcept
{
    double x = y;
    int n;
    const SinCosTable* p = &SINCOSF_TABLE[0];
    if (absTop12 (y) < absTop12 (PIO4))
    {
        if (absTop12 (y) < absTop12 (0x1p-12f))
            return cosine ? 1.0f : y;
        return sinPoly (x, x * x, p, cosine);
    }
    if (absTop12 (y) < absTop12 (120.0f))
    {
        x = reduceFast (x, p, &n);
        const double s = p->sign[n & 3];
        if (n & 2)
            p = &SINCOSF_TABLE[1];
        return sinPoly (x * s, x * x, p, n ^ cosine);
    }
    if (absTop12 (y) < absTop12 (std::numeric_limits<float>::infinity()))
    {
        const std::uint32_t xi = floatBits (y);
        const int sign = (int) (xi >> 31);
        x = reduceLarge (xi, &n);
        const double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2)
            p = &SINCOSF_TABLE[1];
        return sinPoly (x * s, x * x, p, n ^ cosine);
    }
    return std::numeric_limits<float>::quiet_NaN();
}
} // namespace

float log10Float (float x) noexcept
{
    constexpr float two25 = 3.3554432000e+07f; // 0x4c000000
    constexpr float ivln10 = 4.3429449201e-01f; // 0x3ede5bd9
    constexpr float log10_2hi = 3.0102920532e-01f; // 0x3e9a2080
    constexpr float log10_2lo = 7.9034151668e-07f; // 0x355427db

    std::int32_t hx = (std::int32_t) floatBits (x);
    std::int32_t k = 0;
    if (hx < 0x00800000) // x < 2^-126
    {
        if ((hx & 0x7fffffff) == 0)
            return -std::numeric_limits<float>::infinity();
        if (hx < 0)
            return std::numeric_limits<float>::quiet_NaN();
        k -= 25;
        x *= two25; // subnormal: scaled up
        hx = (std::int32_t) floatBits (x);
    }
    if (hx >= 0x7f800000)
        return x + x;
    k += (hx >> 23) - 127;
    const std::int32_t i = (std::int32_t) (((std::uint32_t) k & 0x80000000) >> 31);
    hx = (hx & 0x007fffff) | ((0x7f - i) << 23);
    const float y = (float) (k + i);
    x = floatWithBits ((std::uint32_t) hx);
    const float z = y * log10_2lo + ivln10 * logFloat (x);
    return z + y * log10_2hi;
}

float sinFloat (float x) noexcept
{
    return sinOrCos (x, 0);
}

float cosFloat (float x) noexcept
{
    return sinOrCos (x, 1);
}
