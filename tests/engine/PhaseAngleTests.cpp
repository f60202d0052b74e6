// The analyzer's bin phases: four at a time must give exactly what one at a
// time gives, and on Linux exactly what the C library's atan2 gave before.
#include "analysis/PhaseAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
float fromBits (std::uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b));
}

struct Pairs
{
    std::vector<float> y, x;
    void add (float yy, float xx)
    {
        y.push_back (yy);
        x.push_back (xx);
    }
};

// Pairs of every kind a transform can give and some it cannot: bins on the
// unit circle at every angle and a wide range of sizes, parts close to and
// far apart in size, exactly 1, zeros of both signs, subnormals, infinities
// and NaNs, in groups of four mixing the ordinary with the odd.
Pairs pairsOfEveryKind()
{
    Pairs p;
    std::mt19937 random (11);
    const auto next = [&random] { return (std::uint32_t) random(); };
    for (int i = 0; i < 400000; ++i)
    {
        const float radius = std::ldexp (1.0f + (float) (next() % 1000) / 1000.0f, (int) (next() % 90) - 45);
        const float angle = (float) (next() % 1000000) * 6.2831853e-6f - 3.1415927f;
        p.add (radius * std::sin (angle), radius * std::cos (angle));
    }
    for (int i = 0; i < 400000; ++i)
    {
        // Random signs and mantissas, exponents within 40 of each other.
        const std::uint32_t ey = 80 + next() % 100, ex = 80 + next() % 100;
        p.add (fromBits ((next() & 0x807fffffu) | (ey << 23)), fromBits ((next() & 0x807fffffu) | (ex << 23)));
    }
    for (int i = 0; i < 400000; ++i)
        p.add (fromBits (next()), fromBits (next())); // any bits at all

    const float odd[] = { 0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::denorm_min(), -1.0e-40f, std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(), 3.0e-39f, 0.5f, 2.4375f };
    for (const float a : odd)
        for (const float b : odd)
        {
            p.add (a, b);
            p.add (0.3f, 0.7f); // ordinary neighbours in the same group of four
            p.add (a, 0.25f);
            p.add (-0.6f, b);
        }
    return p;
}
} // namespace

TEST (PhaseAngle, FourWideMatchesOneAtATime)
{
    const auto p = pairsOfEveryKind();
    std::vector<float> fourWide (p.y.size());
    phaseAngles (p.y.data(), p.x.data(), fourWide.data(), (int) p.y.size());
    for (size_t i = 0; i < p.y.size(); ++i)
        ASSERT_TRUE (sameBits (fourWide[i], phaseAngle (p.y[i], p.x[i]))) << "atan2 (" << p.y[i] << ", " << p.x[i] << ")";

    // Runs that end part-way through a group of four.
    for (const int count : { 0, 1, 3, 5, 7 })
    {
        std::vector<float> out ((size_t) count + 1, 42.0f);
        phaseAngles (p.y.data() + 1, p.x.data() + 1, out.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (sameBits (out[(size_t) i], phaseAngle (p.y[(size_t) i + 1], p.x[(size_t) i + 1])));
        EXPECT_EQ (out[(size_t) count], 42.0f) << "nothing written past the run";
    }
}

TEST (PhaseAngle, SameBitsAsTheCLibraryOnLinux)
{
#if defined(__GLIBC__)
    const auto p = pairsOfEveryKind();
    for (size_t i = 0; i < p.y.size(); ++i)
        ASSERT_TRUE (sameBits (phaseAngle (p.y[i], p.x[i]), std::atan2 (p.y[i], p.x[i]))) << "atan2 (" << p.y[i] << ", " << p.x[i] << ")";

    // atan itself over a stride through every float (x = 1 takes it directly).
    for (std::uint64_t u = 0; u <= 0xffffffffu; u += 997)
    {
        const float y = fromBits ((std::uint32_t) u);
        ASSERT_TRUE (sameBits (phaseAngle (y, 1.0f), std::atan2 (y, 1.0f))) << "atan (" << y << ")";
    }
#else
    GTEST_SKIP() << "the C library here is not the one the analyzer's angles were first taken from";
#endif
}

TEST (PhaseAngle, QuadrantsAndAxes)
{
    constexpr float pi = 3.14159265f;
    struct Case
    {
        float y, x, expected;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f },       { 1.0f, 0.0f, pi / 2 },     { 0.0f, -1.0f, pi },         { -0.0f, -1.0f, -pi },
        { -1.0f, 0.0f, -pi / 2 },   { 1.0f, 1.0f, pi / 4 },     { 1.0f, -1.0f, 3 * pi / 4 }, { -1.0f, -1.0f, -3 * pi / 4 },
        { -1.0f, 1.0f, -pi / 4 },   { 1.0e-30f, 1.0f, 1.0e-30f }, { 1.0f, 1.0e-30f, pi / 2 },
    };
    for (const auto& c : cases)
    {
        float out[4];
        const float y[4] = { c.y, c.y, c.y, c.y }, x[4] = { c.x, c.x, c.x, c.x };
        phaseAngles (y, x, out, 4);
        EXPECT_NEAR (out[0], c.expected, 1.0e-6f) << "atan2 (" << c.y << ", " << c.x << ")";
    }
}
