// Bringing the rate to three quarters for the finder from 60 to 80 kHz: the
// band it reads comes through untouched, what would fold into that band is
// gone, and the samples are the same however the input arrives.
#include "common/Measurements.h"
#include "common/RateStages.h"
#include "common/Signals.h"
#include "dsp/ThreeQuarterResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ozo::test;

namespace
{
std::vector<float> resampled (const std::vector<float>& in)
{
    return throughStage<ThreeQuarterResampler> (in);
}
} // namespace

TEST (ThreeQuarterResampler, KeepsTheBandAndRemovesWhatWouldFoldIntoIt)
{
    constexpr size_t settle = 100;
    const struct
    {
        double rate, hz, heardAt; // heardAt: where its image would land, 0 for the tone itself
        double lowestDb, highestDb;
    } cases[] = {
        { 64000.0, 100.0, 0.0, -0.002, 0.002 },   { 64000.0, 1500.0, 0.0, -0.002, 0.002 },
        { 64000.0, 9600.0, 0.0, -0.002, 0.002 },  { 64000.0, 13000.0, 0.0, -0.002, 0.002 }, // the top of the finder's band
        { 60000.0, 13000.0, 0.0, -0.002, 0.002 }, { 79000.0, 13000.0, 0.0, -0.002, 0.002 },
        // Three times up leaves images of every tone at the raised rate's
        // multiples; kept, 64 kHz - f would land at 16 kHz - f.
        { 64000.0, 3000.0, 13000.0, -400.0, -85.0 }, { 64000.0, 6000.0, 10000.0, -400.0, -85.0 },
        { 64000.0, 13000.0, 3000.0, -400.0, -85.0 }, { 60000.0, 9000.0, 6000.0, -400.0, -85.0 },
        // The raised rate's top, 32 kHz: as it would land at 13 kHz from 60 kHz.
        { 60000.0, 28000.0, 13000.0, -400.0, -85.0 }, { 76000.0, 9000.0, 10000.0, -400.0, -85.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SCOPED_TRACE (c.hz);
        const double outRate = c.rate * 0.75;
        const auto measure = (size_t) outRate; // a second: whole cycles of every whole number of hertz
        const auto out = resampled (sine (c.hz, c.rate, (size_t) ((double) (settle + measure) / 0.75) + 8, 0.5f));
        ASSERT_GE (out.size(), settle + measure);
        const double at = c.heardAt > 0.0 ? c.heardAt : c.hz;
        const double db = 20.0 * std::log10 (amplitudeAt (out, at, outRate, settle, measure) / 0.5 + 1.0e-30);
        EXPECT_GE (db, c.lowestDb);
        EXPECT_LE (db, c.highestDb);
    }
}

TEST (ThreeQuarterResampler, GivesTheSameSamplesHoweverTheInputIsCut)
{
    const auto in = whiteNoise (10007, 0.5f);
    const auto whole = resampled (in);
    ASSERT_EQ (whole.size(), in.size() / 4 * 3 + std::min<size_t> (3, in.size() % 4));

    // Pieces of every length modulo four, so calls end anywhere in a four;
    // and in place, as after the half-band stages.
    for (const bool inPlace : { false, true })
    {
        SCOPED_TRACE (inPlace ? "in place" : "into another buffer");
        ThreeQuarterResampler resampler;
        EXPECT_EQ (throughStageInPieces (resampler, in, { 1, 2, 3, 5, 511, 512, 6 }, inPlace), whole);
    }

    // reset starts it over.
    ThreeQuarterResampler resampler;
    std::vector<float> scratch (in.size());
    resampler.process (in.data(), 999, scratch.data());
    resampler.reset();
    std::vector<float> again (in.size());
    again.resize ((size_t) resampler.process (in.data(), (int) in.size(), again.data()));
    EXPECT_EQ (again, whole);
}
