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

TEST (Tube, SettingsAcrossTheRange)
{
    struct Case
    {
        float amount, mix, drive, norm, trimDb;
    };
    const Case cases[] = { { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f }, { 5.0f, 0.5f, 5.0f, 0.4472136f, -1.5f }, { 10.0f, 1.0f, 9.0f, 1.0f / 3.0f, -3.0f } };
    for (const auto& c : cases)
    {
        TubeStage tube;
        tube.setAmount (c.amount);
        EXPECT_FLOAT_EQ (tube.tubeMix, c.mix);
        EXPECT_FLOAT_EQ (tube.tubeDrive, c.drive);
        EXPECT_NEAR (tube.tubeNorm, c.norm, 1e-6f);
        EXPECT_NEAR (20.0f * std::log10 (tube.tubeTrim), c.trimDb, 1e-4f);
    }
    TubeStage off;
    off.setAmount (0.0f);
    EXPECT_EQ (off.tubeTrim, 1.0f) << "trim is exactly unity while the tube is off";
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

    auto clean = makeProcessor (rate, 512);
    setParam (*clean, ParamID::EQ_LOW, 0.01f); // section running, tube off
    const auto c = run (*clean, in, 512);

    auto driven = makeProcessor (rate, 512);
    setParam (*driven, ParamID::TUBO, 10.0f);
    const auto d = run (*driven, in, 512);

    const auto level = [&] (const std::vector<float>& x, double f) { return 20.0 * std::log10 (amplitudeAt (x, f, rate, 24000, 24000) + 1e-12); };
    EXPECT_LT (level (c, 2000.0) - level (c, 1000.0), -90.0);
    EXPECT_GT (level (d, 2000.0) - level (d, 1000.0), -30.0);
    EXPECT_GT (level (d, 3000.0) - level (d, 1000.0), -40.0);
}

TEST (Tube, LoudNoiseStaysFiniteAndBounded)
{
    auto p = makeProcessor (44100.0, 512);
    setParam (*p, ParamID::TUBO, 10.0f);
    setParam (*p, ParamID::EQ_LOW, 10.0f);
    setParam (*p, ParamID::EQ_HIGH, 10.0f);
    const auto out = run (*p, whiteNoise (44100, 3.98f), 512); // +12 dBFS peaks
    for (const float y : out)
    {
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LT (std::abs (y), 4.0f);
    }
}
