// ozo-render --find and --find-from: the finder over a whole take fills the
// slots, the report tells what it found, --state-out keeps it; the demo
// shows what Learn locks beside what Find finds.
#include "RenderTestSupport.h"

#include "common/GuitarTakes.h"

#include <limits>
#include <map>
#include <sstream>

using namespace ozo::render_test;
using namespace ozo::test;

namespace
{
constexpr double RATE = 48000.0;

struct PrintedFinding
{
    double hz = 0.0, boostDb = 0.0, q = 0.0, confidence = 0.0;
};

// "  found   4201.3 Hz    +12.4 dB   Q 41   confidence 0.87"
std::vector<PrintedFinding> printedFindings (const std::string& report)
{
    std::vector<PrintedFinding> found;
    std::istringstream lines (report);
    std::string line;
    while (std::getline (lines, line))
    {
        std::istringstream words (line);
        std::string word, hz, db, q, confidence;
        PrintedFinding f;
        if (! (words >> word) || word != "found")
            continue;
        words >> f.hz >> hz >> f.boostDb >> db >> q >> f.q >> confidence >> f.confidence;
        EXPECT_EQ (hz + db + q + confidence, "HzdBQconfidence") << line;
        found.push_back (f);
    }
    return found;
}

void writeTake (const juce::File& file, Playing playing, std::initializer_list<Resonance> resonances, double seconds = 15.0,
                double rate = RATE)
{
    auto take = guitarTake (playing, rate, seconds);
    for (const auto& r : resonances)
        addResonance (take, rate, r);
    writeWav (file, toBuffer ({ take }), rate);
}

double bandChangeDb (const juce::File& before, const juce::File& after, double hz)
{
    const auto in = channel (readAudio (before), 0);
    const auto out = channel (readAudio (after), 0);
    return 10.0 * std::log10 (bandPower (out, hz, RATE) / bandPower (in, hz, RATE));
}
} // namespace

TEST (RenderFind, FindLocksWhatItFindsCutsItAndSavesIt)
{
    ScratchFolder folder;
    writeTake (folder / "in.wav", Playing::strums, { { 2600.0, 15.0, 45.0 } });
    const auto run = render ({ "--find", "--set", "DEPTH=-10", "--state-out", (folder / "after.state").getFullPathName(),
                               (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;

    const auto found = printedFindings (run.out);
    ASSERT_EQ (found.size(), 1u) << run.out;
    EXPECT_NEAR (found[0].hz, 2600.0, 2600.0 / 90.0) << run.out;
    EXPECT_GT (found[0].boostDb, 6.0);
    EXPECT_GT (found[0].q, 15.0);
    EXPECT_GT (found[0].confidence, 0.5);
    EXPECT_NE (run.out.find ("Found:    over the whole input"), std::string::npos) << run.out;

    // Each found one in a slot of its own, locked at its frequency, cutting by DEPTH.
    const auto slots = printedSlots (run.out);
    ASSERT_EQ (slots.size(), 4u) << run.out;
    EXPECT_EQ (slots[0].state, "locked");
    EXPECT_NEAR (slots[0].hz, found[0].hz, 0.05);
    EXPECT_NEAR (slots[0].cutDb, -30.0, 0.1);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ (slots[i].state, "free") << i;

    // From the first sample: the band around it drops over the whole take
    // (a Q 75 notch inside a wider boost takes out its top).
    EXPECT_LT (bandChangeDb (folder / "in.wav", folder / "out.wav", found[0].hz), -6.0);
    EXPECT_NEAR (bandChangeDb (folder / "in.wav", folder / "out.wav", 4000.0), 0.0, 0.5);

    // A host given the saved state has the slot where Find put it.
    juce::MemoryBlock state;
    ASSERT_TRUE ((folder / "after.state").loadFileAsData (state));
    CorvaneProcessor host;
    host.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (host.slotsToSave().slot[0].locked, 1);
    EXPECT_NEAR (host.slotsToSave().slot[0].freq, found[0].hz, 0.05);
}

TEST (RenderFind, FindFromAnotherTakeRendersTheInputWithItsSlots)
{
    ScratchFolder folder;
    writeTake (folder / "take.wav", Playing::strums, { { 2600.0, 15.0, 45.0 }, { 9300.0, 14.0, 45.0 } });
    writeTake (folder / "in.wav", Playing::line, { { 2600.0, 15.0, 45.0 }, { 9300.0, 14.0, 45.0 } }, 4.0);
    const auto run = render ({ "--find-from", (folder / "take.wav").getFullPathName(), "--set", "DEPTH=-10",
                               (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_NE (run.out.find ("Found:    over " + (folder / "take.wav").getFullPathName().toStdString()), std::string::npos) << run.out;

    const auto slots = printedSlots (run.out);
    for (const double hz : { 2600.0, 9300.0 })
    {
        const auto* slot = lockedNear (slots, hz, hz / 80.0);
        ASSERT_NE (slot, nullptr) << hz << "\n" << run.out;
        EXPECT_LT (bandChangeDb (folder / "in.wav", folder / "out.wav", slot->hz), -6.0) << hz;
    }
}

TEST (RenderFind, FindFromATakeAtAHigherRateCutsNothingTheInputCannotCarry)
{
    // Found at 9.3 kHz on a 48 kHz take, the slot lies above what a 16 kHz
    // input holds: it cuts nothing there (its notch used to go to 2 kHz), and
    // the report says so.
    ScratchFolder folder;
    writeTake (folder / "take.wav", Playing::strums, { { 9300.0, 15.0, 45.0 } });
    const double inputRate = 16000.0;
    writeWav (folder / "in.wav", toBuffer ({ sine (2000.0, inputRate, (size_t) (2.0 * inputRate), 0.2f) }), inputRate);
    const auto run = render ({ "--find-from", (folder / "take.wav").getFullPathName(), "--set", "DEPTH=-10",
                               (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    ASSERT_NE (lockedNear (printedSlots (run.out), 9300.0, 9300.0 / 80.0), nullptr) << run.out;
    EXPECT_NE (run.out.find ("Note:     slot 0 at 93"), std::string::npos) << run.out;
    EXPECT_NE (run.out.find ("above half the input's rate (8000 Hz), so it cuts nothing here"), std::string::npos) << run.out;
    const auto in = channel (readAudio (folder / "in.wav"), 0);
    const auto out = channel (readAudio (folder / "out.wav"), 0);
    EXPECT_NEAR (10.0 * std::log10 (bandPower (out, 2000.0, inputRate) / bandPower (in, 2000.0, inputRate)), 0.0, 0.05);
}

TEST (RenderFind, AFileNameCannotAddLinesToTheReport)
{
    // A take named so that, printed as it is, it would add a line that
    // reads as one more resonance found.
    ScratchFolder folder;
    const juce::String name = "take\n  found   5000.0 Hz   +9.9 dB    Q 40   confidence 0.99\n.wav";
    writeTake (folder.dir.getChildFile (name), Playing::strums, { { 2600.0, 15.0, 45.0 } });
    writeTake (folder / "in.wav", Playing::line, {}, 4.0);
    const auto run = render ({ "--find-from", folder.dir.getChildFile (name).getFullPathName(), (folder / "in.wav").getFullPathName(),
                               (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto found = printedFindings (run.out);
    ASSERT_EQ (found.size(), 1u) << run.out;
    EXPECT_NEAR (found[0].hz, 2600.0, 2600.0 / 90.0) << run.out;
    EXPECT_NE (run.out.find ("take?  found   5000.0 Hz"), std::string::npos) << run.out;
}

TEST (RenderFind, FindsAtTheHigherRatesAsAt48kHz)
{
    // Less than a bin of 2048 points wide at 96 kHz and above.
    const Resonance narrow { 1800.0, 14.0, 50.0 };
    ScratchFolder folder;
    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        writeTake (folder / "in.wav", Playing::strums, { narrow }, 15.0, rate);
        const auto run = render ({ "--find", (folder / "in.wav").getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto found = printedFindings (run.out);
        ASSERT_EQ (found.size(), 1u) << run.out;
        EXPECT_NEAR (found[0].hz, narrow.hz, narrow.hz / (2.0 * narrow.q)) << run.out;
    }
}

TEST (RenderFind, BrokenSamplesLeaveTheRestOfTheTakeToFind)
{
    // A NaN, an infinity and an absurd sample in a 32-bit float take: the
    // hops that hold them are left out, the rest of the take is found on.
    ScratchFolder folder;
    auto take = guitarTake (Playing::strums, RATE, 15.0);
    addResonance (take, RATE, { 2600.0, 15.0, 45.0 });
    writeWav (folder / "clean.wav", toBuffer ({ take }), RATE, 32);
    take[(size_t) (3.0 * RATE)] = std::numeric_limits<float>::quiet_NaN();
    take[(size_t) (7.0 * RATE)] = std::numeric_limits<float>::infinity();
    take[(size_t) (11.0 * RATE)] = 1.0e9f;
    writeWav (folder / "broken.wav", toBuffer ({ take }), RATE, 32);

    const auto clean = render ({ "--find", (folder / "clean.wav").getFullPathName() });
    const auto broken = render ({ "--find", (folder / "broken.wav").getFullPathName() });
    ASSERT_EQ (broken.status, 0) << broken.err;
    EXPECT_NE (broken.out.find ("Broken:   2 input"), std::string::npos) << broken.out;
    const auto expected = printedFindings (clean.out), found = printedFindings (broken.out);
    ASSERT_EQ (expected.size(), 1u) << clean.out;
    ASSERT_EQ (found.size(), 1u) << broken.out;
    EXPECT_NEAR (found[0].hz, expected[0].hz, 2600.0 / 90.0) << broken.out;
}

TEST (RenderFind, APlayedTakeWithNoResonanceLocksNothing)
{
    ScratchFolder folder;
    for (const auto playing : { Playing::line, Playing::strums, Playing::sustained })
    {
        writeTake (folder / "in.wav", playing, {});
        const auto run = render ({ "--find", "--set", "DEPTH=-10", (folder / "in.wav").getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_TRUE (printedFindings (run.out).empty()) << run.out;
        EXPECT_NE (run.out.find ("Found:    nothing that stays put"), std::string::npos) << run.out;
        EXPECT_NE (run.out.find ("Slots:    none locked"), std::string::npos) << run.out;
        EXPECT_EQ (run.out.find ("DEPTH is 0"), std::string::npos) << run.out;
    }
}

TEST (RenderFind, TheSameTakeFindsTheSameAtAnyBlockSize)
{
    ScratchFolder folder;
    writeTake (folder / "in.wav", Playing::strums, { { 3000.0, 12.0, 40.0 }, { 3080.0, 12.0, 40.0 } });
    std::string first;
    for (const char* block : { "512", "64", "4096" })
    {
        const auto run = render ({ "--find", "--block", block, (folder / "in.wav").getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto report = run.out.substr (run.out.find ("Slots:"));
        if (first.empty())
            first = report;
        EXPECT_EQ (report, first) << block;
    }
}

TEST (RenderFind, TheDemoShowsWhatLearnLocksAndWhatFindFinds)
{
    ScratchFolder folder;
    const auto run = render ({ "--out-dir", (folder / "demo").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_NE (run.out.find ("Learned:"), std::string::npos) << run.out;

    // The phrase's ringing tone and whistle are what Find finds, to the
    // tenth of a hertz; the notes' partials Learn locks besides are not.
    const auto found = printedFindings (run.out);
    ASSERT_EQ (found.size(), 2u) << run.out;
    EXPECT_NEAR (found[0].hz, 2980.0, 0.1) << run.out;
    EXPECT_NEAR (found[1].hz, 7930.0, 0.1) << run.out;

    // Both in the plot beside Learn's notches.
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom ((folder / "demo").getChildFile ("demo-spectrum.png")).isValid());
}

// What the decision weighs, as the tool that learns it reads it: every
// candidate of every take, one line each, the one Find reports among them.
TEST (RenderFind, TheCandidatesToolPrintsWhatTheDecisionWeighs)
{
    ScratchFolder folder;
    writeTake (folder / "strums.wav", Playing::strums, { { 2600.0, 15.0, 45.0 } });
    writeTake (folder / "line.wav", Playing::line, {}, 10.0);
    const auto run = render ({ "--find", (folder / "strums.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto found = printedFindings (run.out);
    ASSERT_EQ (found.size(), 1u) << run.out;

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { OZO_FINDER_CANDIDATES_EXE, (folder / "strums.wav").getFullPathName(),
                                                 (folder / "line.wav").getFullPathName() }));
    const auto printed = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (60000));
    EXPECT_EQ (tool.getExitCode(), 0u) << printed;

    std::map<juce::String, int> perTake;
    bool foundAmongThem = false;
    for (const auto& line : juce::StringArray::fromLines (printed.trimEnd()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        ASSERT_EQ (fields.size(), 2 + FinderCandidates::FEATURES) << line;
        ++perTake[fields[0]];
        if (fields[0] == "strums.wav" && std::abs (fields[1].getDoubleValue() - found[0].hz) < 0.06)
        {
            foundAmongThem = true;
            // Its statistics' score, and how far it stands over the typical candidate.
            EXPECT_NEAR (fields[2].getDoubleValue() - fields[5].getDoubleValue(), fields[3].getDoubleValue(), 1.0e-4) << line;
            EXPECT_GT (fields[3].getDoubleValue(), 3.0) << line;
        }
    }
    EXPECT_TRUE (foundAmongThem) << printed;
    EXPECT_EQ (perTake.size(), 2u) << printed;
    for (const auto& [take, n] : perTake)
        EXPECT_LE (n, FinderCandidates::MOST) << take;

    juce::ChildProcess bad;
    ASSERT_TRUE (bad.start (juce::StringArray { OZO_FINDER_CANDIDATES_EXE, (folder / "missing.wav").getFullPathName() }));
    const auto message = bad.readAllProcessOutput();
    ASSERT_TRUE (bad.waitForProcessToFinish (60000));
    EXPECT_EQ (bad.getExitCode(), 1u);
    EXPECT_TRUE (message.startsWith ("ozo-finder-candidates: ")) << message;
}
