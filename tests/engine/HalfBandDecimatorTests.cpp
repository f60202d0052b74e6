// Halving the rate for the finder at 80 kHz and above: the band it reads
// comes through untouched, what would fold into that band is gone, and the
// samples are the same however the input arrives.
#include "common/Measurements.h"
#include "common/RateStages.h"
#include "common/Signals.h"
#include "dsp/HalfBandDecimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ozo::test;

namespace
{
std::vector<float> decimated (const std::vector<float>& in)
{
    return throughStage<HalfBandDecimator> (in);
}
} // namespace

TEST (HalfBandDecimator, KeepsTheBandAndRemovesWhatWouldFoldIntoIt)
{
    constexpr size_t settle = 100;
    const struct
    {
        double rate, hz;
        double lowestDb, highestDb; // of what comes out at hz, or where hz folds to
    } cases[] = {
        { 96000.0, 100.0, -0.001, 0.001 },   { 96000.0, 3000.0, -0.001, 0.001 },  { 96000.0, 9600.0, -0.001, 0.001 },
        { 96000.0, 13000.0, -0.001, 0.001 }, // the top of the finder's band
        { 96000.0, 35000.0, -400.0, -95.0 }, // folds to 13 kHz
        { 96000.0, 40000.0, -400.0, -95.0 }, { 96000.0, 47000.0, -400.0, -95.0 },
        // 80 kHz, the lowest rate the finder's frames are brought down from:
        // the band's top lies nearer the cut, and what folds onto it is less
        // far down.
        { 80000.0, 12000.0, -0.002, 0.001 }, // the top of the slots' range
        { 80000.0, 13000.0, -0.02, 0.001 },
        { 80000.0, 27000.0, -400.0, -50.0 }, // folds to 13 kHz
        { 80000.0, 28000.0, -400.0, -70.0 }, // folds to 12 kHz
        { 80000.0, 30000.0, -400.0, -95.0 }, { 80000.0, 39000.0, -400.0, -95.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SCOPED_TRACE (c.hz);
        const double halfRate = c.rate / 2.0;
        const auto measure = (size_t) halfRate; // whole cycles of every whole number of hertz
        const auto out = decimated (sine (c.hz, c.rate, 2 * (settle + measure), 0.5f));
        const double heardAt = c.hz < halfRate / 2.0 ? c.hz : halfRate - c.hz;
        const double db = 20.0 * std::log10 (amplitudeAt (out, heardAt, halfRate, settle, measure) / 0.5 + 1.0e-30);
        EXPECT_GE (db, c.lowestDb);
        EXPECT_LE (db, c.highestDb);
    }
}

TEST (HalfBandDecimator, GivesTheSameSamplesHoweverTheInputIsCut)
{
    const auto in = whiteNoise (10007, 0.5f);
    const auto whole = decimated (in);
    ASSERT_EQ (whole.size(), in.size() / 2);

    // Pieces of odd and even lengths, so calls end between the two samples
    // of a pair; and in place, as the second of two stages runs.
    for (const bool inPlace : { false, true })
    {
        SCOPED_TRACE (inPlace ? "in place" : "into another buffer");
        HalfBandDecimator decimator;
        EXPECT_EQ (throughStageInPieces (decimator, in, { 1, 2, 3, 7, 511, 512, 1 }, inPlace), whole);
    }

    // reset starts it over.
    HalfBandDecimator decimator;
    std::vector<float> scratch (in.size());
    decimator.process (in.data(), 999, scratch.data());
    decimator.reset();
    std::vector<float> again (in.size() / 2);
    again.resize ((size_t) decimator.process (in.data(), (int) in.size(), again.data()));
    EXPECT_EQ (again, whole);
}
