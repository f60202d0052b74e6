// Tube saturation: small-signal gain, asymmetry, harmonics and bounds.
#include "EngineFixture.h"

#include "dsp/TubeStage.h"

#include <cstdlib>
#include <cstring>
#include <limits>

using namespace ozo::test;

TEST (Tube, FastTanhStaysWithinTwoUlpOfTheLibrary)
{
    // Dense walk over every finite float magnitude, both signs.
    const auto ulps = [] (float a, float b)
    {
        auto key = [] (float f)
        {
            juce::int32 i;
            std::memcpy (&i, &f, 4);
            return i < 0 ? (juce::int64) std::numeric_limits<juce::int32>::min() - i : (juce::int64) i;
        };
        return std::abs (key (a) - key (b));
    };
    // Every 61st float by default; OZO_EVERY_FLOAT=1 walks all of them
    // (a few minutes), as was done for the figures in the README.
    const juce::uint32 step = std::getenv ("OZO_EVERY_FLOAT") != nullptr ? 1u : 61u;
    juce::int64 worst = 0;
    juce::uint32 scalarMismatches = 0;
    for (juce::uint32 bits = 0; bits < 0x7f800000u; bits += step)
    {
        float x;
        std::memcpy (&x, &bits, 4);
        const float positive = fastTanh (x), negative = fastTanh (-x);
        worst = std::max ({ worst, ulps (positive, std::tanh (x)), ulps (negative, std::tanh (-x)) });
        // The portable form must give the very same floats as the SSE2 one.
        scalarMismatches += (juce::uint32) ((float) fast_tanh::scalar (x) != positive) + (juce::uint32) ((float) fast_tanh::scalar (-x) != negative);
    }
    EXPECT_LE (worst, 2);
    EXPECT_EQ (scalarMismatches, 0u);
    EXPECT_EQ (fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
}

TEST (Tube, SmallSignalGainAndCeilingAcrossTheRange)
{
    // A small signal goes through the clean and the driven branch in
    // proportion to the amount, then the trim (0 to -3 dB); at full mix a
    // huge one meets the saturated ceiling.
    const auto levelDb = [] (float amount, float x)
    {
        TubeStage tube;
        tube.setAmount (amount);
        float samples[5] = { x, x, x, x, x }; // the four-wide path and the one after it
        tube.processBlock (samples, 5);
        EXPECT_EQ (samples[0], samples[4]);
        return 20.0 * std::log10 (samples[0] / x);
    };
    struct Case
    {
        float amount;
        double smallSignalDb;
    };
    const Case cases[] = { { 0.0f, 0.0 }, { 5.0f, 2.680 }, { 10.0f, 6.542 } };
    for (const auto& c : cases)
        EXPECT_NEAR (levelDb (c.amount, 1e-4f), c.smallSignalDb, 0.01) << c.amount;
    EXPECT_NEAR (20.0 * std::log10 (100.0) + levelDb (10.0f, 100.0f), -12.542, 0.01);

    // Off, every sample passes untouched.
    TubeStage off;
    off.setAmount (0.0f);
    float samples[7] = { 0.3f, -0.7f, 1e-30f, -2.0f, 0.0f, 5.0f, -1e-3f };
    const std::vector<float> before (samples, samples + 7);
    off.processBlock (samples, 7);
    EXPECT_EQ (std::vector<float> (samples, samples + 7), before);
    EXPECT_FALSE (off.isOn());
    off.setAmount (0.01f);
    EXPECT_FALSE (off.isOn());
}

TEST (Tube, NegativeHalfWavesAreDrivenHarder)
{
    TubeStage tube;
    tube.setAmount (10.0f);
    const float x = 1e-4f;
    const float up = tube.saturate (x) / x;
    const float down = tube.saturate (-x) / -x;
    EXPECT_NEAR (up, 9.0f / 3.0f, 0.01f);       // mix x norm x drive
    EXPECT_NEAR (down / up, 1.3f, 0.01f);
    // At full mix the saturated branch never leaves +-norm.
    for (float v = -100.0f; v <= 100.0f; v += 0.37f)
        ASSERT_LE (std::abs (tube.saturate (v)), 1.0f / 3.0f + 1e-6f);
}

TEST (Tube, AddsEvenHarmonicsOnlyWhenOn)
{
    const double rate = 48000.0;
    const auto in = sine (1000.0, rate, 48000, 0.5f);

    auto clean = makeEngine (rate, 512);
    clean->settings.eqLowDb = 0.009f; // section running, tube off
    const auto c = run (*clean, in, 512);

    auto driven = makeEngine (rate, 512);
    driven->settings.tubo = 10.0f;
    const auto d = run (*driven, in, 512);

    const auto level = [&] (const std::vector<float>& x, double f) { return 20.0 * std::log10 (amplitudeAt (x, f, rate, 24000, 24000) + 1e-12); };
    EXPECT_LT (level (c, 2000.0) - level (c, 1000.0), -90.0);
    EXPECT_GT (level (d, 2000.0) - level (d, 1000.0), -30.0);
    EXPECT_GT (level (d, 3000.0) - level (d, 1000.0), -40.0);
}

TEST (Tube, LoudNoiseStaysFiniteAndBounded)
{
    auto p = makeEngine (44100.0, 512);
    p->settings.tubo = 10.0f;
    p->settings.eqLowDb = 9.0f;
    p->settings.eqHighDb = 9.0f;
    const auto out = run (*p, whiteNoise (44100, 3.98f), 512); // +12 dBFS peaks
    for (const float y : out)
    {
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LT (std::abs (y), 4.0f);
    }
}
