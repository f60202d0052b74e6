// ozo-render as a program, and its built-in demo.
#include "RenderTestSupport.h"

using namespace ozo::render_test;

// Starts the executable through juce::ChildProcess, which by default collects standard output and
// standard error together, so both texts checked here may come from either stream.
TEST (RenderProgram, RendersAFileAndReportsAnErrorAsAProcess)
{
    ScratchFolder folder;
    writeWav (folder / "in.wav", toBuffer ({ tonesInNoise (44100.0, 44100, { 440.0 }, 0.2f, 0.05f, 9) }), 44100.0);

    juce::ChildProcess good;
    ASSERT_TRUE (good.start (juce::StringArray { OZO_RENDER_EXE, (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() }));
    // Read to the end before waiting: a child blocked on a full pipe would never finish.
    const auto report = good.readAllProcessOutput();
    ASSERT_TRUE (good.waitForProcessToFinish (60000));
    EXPECT_EQ (good.getExitCode(), 0u) << report;
    EXPECT_TRUE (report.contains ("Latency:  60 samples")) << report;
    EXPECT_EQ (readAudio (folder / "out.wav").getNumSamples(), 44100);

    juce::ChildProcess bad;
    ASSERT_TRUE (bad.start (juce::StringArray { OZO_RENDER_EXE, (folder / "missing.wav").getFullPathName(), (folder / "out2.wav").getFullPathName() }));
    const auto message = bad.readAllProcessOutput();
    ASSERT_TRUE (bad.waitForProcessToFinish (60000));
    EXPECT_NE (bad.getExitCode(), 0u);
    EXPECT_TRUE (message.startsWith ("ozo-render: cannot find")) << message;
    // A failure is reported as exactly one line, and no output file may be left.
    EXPECT_EQ (juce::StringArray::fromLines (message.trimEnd()).size(), 1) << message;
    EXPECT_FALSE ((folder / "out2.wav").exists());
}

// Checks the demo twice over: the slots it prints must include a locked one near each fault, and
// the audio it writes must show both faults reduced.
TEST (RenderProgram, DemoLearnsTheResonanceAndTheWhistleAndCutsThem)
{
    ScratchFolder folder;
    const auto demoFolder = folder / "demo";
    const auto run = render ({ "--out-dir", demoFolder.getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;

    const auto slots = printedSlots (run.out);
    EXPECT_NE (lockedNear (slots, 2980.0, 5.0), nullptr) << run.out;
    EXPECT_NE (lockedNear (slots, 7930.0, 5.0), nullptr) << run.out;

    double rate = 0.0;
    const auto in = channel (readAudio (demoFolder.getChildFile ("demo-in.wav"), &rate), 0);
    const auto out = channel (readAudio (demoFolder.getChildFile ("demo-out.wav")), 0);
    ASSERT_EQ (rate, 48000.0);
    ASSERT_EQ (in.size(), out.size());

    // The two faults drop by most of the 30 dB; the guitar keeps its level.
    const auto from = (size_t) rate, length = (size_t) (4 * rate);
    // These are amplitudes, hence the factor 20: below -20 dB means that less than a tenth of the
    // tone is left.
    for (const double hz : { 2980.0, 7930.0 })
        EXPECT_LT (20.0 * std::log10 (amplitudeAt (out, hz, rate, from, length) / amplitudeAt (in, hz, rate, from, length)), -20.0) << hz;
    // These are powers, hence the factor 10: 0.5 dB allows a change of about 12 percent in power.
    for (const double hz : { 196.0, 330.0 })
        EXPECT_NEAR (10.0 * std::log10 (bandPower (out, hz, rate) / bandPower (in, hz, rate)), 0.0, 0.5) << hz;

    const auto picture = juce::ImageFileFormat::loadFrom (demoFolder.getChildFile ("demo-spectrum.png"));
    EXPECT_TRUE (picture.isValid());
    EXPECT_GT (picture.getWidth(), picture.getHeight());

    // The phrase is the same on every run, byte for byte.
    const auto again = render ({ "--out-dir", (folder / "again").getFullPathName() });
    // A second run into another folder; only its input file is compared with the first.
    ASSERT_EQ (again.status, 0) << again.err;
    juce::MemoryBlock first, second;
    ASSERT_TRUE (demoFolder.getChildFile ("demo-in.wav").loadFileAsData (first));
    ASSERT_TRUE ((folder / "again").getChildFile ("demo-in.wav").loadFileAsData (second));
    EXPECT_TRUE (first == second);
}
