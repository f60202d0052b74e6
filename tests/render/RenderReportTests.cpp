// The report on broken audio: NaN and infinite samples are counted on their
// own, the levels and the plot are those of the finite samples, and a broken
// render never reads as silence.
#include "RenderTestSupport.h"

#include "LevelStats.h"
#include "Report.h"

#include <limits>

using namespace ozo::render_test;

namespace
{
juce::AudioBuffer<float> sine1k()
{
    juce::AudioBuffer<float> tone (1, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.25f * (float) std::sin (twoPi * 1000.0 * i / 48000.0));
    tone.setSample (0, 12000, std::numeric_limits<float>::quiet_NaN());
    tone.setSample (0, 30000, std::numeric_limits<float>::infinity());
    return tone;
}
} // namespace

TEST (RenderReport, NonFiniteSamplesAreCountedApartFromTheLevels)
{
    juce::AudioBuffer<float> buffer (2, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float left[4] = { 0.5f, nan, -0.5f, inf };
    const float right[4] = { 0.5f, -inf, -0.5f, 0.25f };
    buffer.copyFrom (0, 0, left, 4);
    buffer.copyFrom (1, 0, right, 4);
    LevelStats stats;
    stats.add (buffer, 2, 0, 4);
    EXPECT_EQ (stats.nonFiniteSamples, 3);
    EXPECT_EQ (stats.samples, 5);
    EXPECT_NEAR (stats.peakDbfs(), 20.0 * std::log10 (0.5), 1e-9);
    EXPECT_NEAR (stats.rmsDbfs(), 10.0 * std::log10 ((4 * 0.25 + 0.0625) / 5.0), 1e-9);
    EXPECT_EQ (stats.clippedSamples, 0);

    RenderResult result;
    result.sampleRate = 48000.0;
    result.input = stats;
    result.output.nonFiniteSamples = 8;
    std::ostringstream report;
    printReport (result, report);
    EXPECT_NE (report.str().find ("Broken:   3 input and 8 output samples are NaN or infinite"), std::string::npos) << report.str();
}

TEST (RenderReport, ABrokenSampleInTheInputKeepsItsLevelsAndPlot)
{
    // A 32-bit float file with one NaN and one +inf sample in a 1 kHz tone.
    ScratchFolder folder;
    auto tone = sine1k();
    writeWav (folder / "in.wav", tone, 48000.0, 32);
    const auto run = render ({ "--plot", (folder / "p.png").getFullPathName(), (folder / "in.wav").getFullPathName(),
                               (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_NE (run.out.find ("Broken:   2 input and 0 output samples"), std::string::npos) << run.out;
    EXPECT_EQ (run.out.find ("-inf"), std::string::npos) << "levels of the finite samples: " << run.out;
    EXPECT_TRUE ((folder / "p.png").existsAsFile());
}
