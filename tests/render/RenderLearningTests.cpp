// Learned slots through the renderer: carried in by a saved state, carried
// over from a learning file, and carried out again for a host.
#include "RenderTestSupport.h"

#include "DemoPhrase.h"
#include "RenderLoop.h"

#include <array>
#include <atomic>
#include <thread>

using namespace ozo::render_test;

namespace
{
constexpr double RATE = 48000.0;

double toneChangeDb (const std::vector<float>& in, const std::vector<float>& out, double hz)
{
    // Half a second in, once the notch filters have settled, for one second.
    const auto from = (size_t) (RATE / 2), length = (size_t) RATE;
    return 20.0 * std::log10 (amplitudeAt (out, hz, RATE, from, length) / amplitudeAt (in, hz, RATE, from, length));
}

// A saved state as the plug-in writes it: DEPTH -10 (a 30 dB cut) and two
// locked slots whose cut has reached the depth.
juce::MemoryBlock savedStateWithSlots (const std::vector<std::pair<int, float>>& lockedSlots)
{
    CorvaneProcessor processor;
    processor.prepareToPlay (RATE, 512);
    auto* depth = processor.getParameterState().getParameter ("DEPTH");
    depth->setValueNotifyingHost (depth->convertTo0to1 (-10.0f));
    SlotRecords records;
    for (const auto& [index, hz] : lockedSlots)
        records.slot[(size_t) index] = { 1, hz, std::pow (10.0f, -30.0f / 20.0f) };
    processor.restoreSlots (records);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.releaseResources();
    return state;
}
} // namespace

TEST (RenderLearning, SavedStateBringsItsSlotsAndTheyCut)
{
    ScratchFolder folder;
    const auto stateFile = folder / "project.state";
    const auto saved = savedStateWithSlots ({ { 1, 4000.0f }, { 3, 9000.0f } });
    ASSERT_TRUE (stateFile.replaceWithData (saved.getData(), saved.getSize()));

    const auto input = tonesInNoise (RATE, (size_t) (2 * RATE), { 4000.0, 6000.0, 9000.0 }, 0.1f, 0.01f, 3);
    writeWav (folder / "in.wav", toBuffer ({ input }), RATE);

    const auto run = render ({ "--state-in", stateFile.getFullPathName(), "--state-out", (folder / "after.state").getFullPathName(),
                               (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;

    // The report shows the saved slots where they were saved.
    const auto slots = printedSlots (run.out);
    ASSERT_EQ (slots.size(), 4u) << run.out;
    const struct { const char* state; double hz; } expected[] = { { "free", 0.0 }, { "locked", 4000.0 }, { "free", 0.0 }, { "locked", 9000.0 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (slots[(size_t) i].index, i);
        EXPECT_EQ (slots[(size_t) i].state, expected[i].state) << i;
        EXPECT_NEAR (slots[(size_t) i].hz, expected[i].hz, 0.05) << i;
        if (slots[(size_t) i].state == "locked")
        {
            EXPECT_NEAR (slots[(size_t) i].cutDb, -30.0, 0.1) << i;
        }
    }

    // They cut their tones by the saved depth from the first second on, and
    // leave a tone between them alone.
    const auto inRead = channel (readAudio (folder / "in.wav"), 0);
    const auto out = channel (readAudio (folder / "out.wav"), 0);
    EXPECT_NEAR (toneChangeDb (inRead, out, 4000.0), -30.0, 1.0);
    EXPECT_NEAR (toneChangeDb (inRead, out, 9000.0), -30.0, 1.0);
    EXPECT_NEAR (toneChangeDb (inRead, out, 6000.0), 0.0, 0.3);

    // The state written afterwards gives a host the same slots again.
    juce::MemoryBlock after;
    ASSERT_TRUE ((folder / "after.state").loadFileAsData (after));
    CorvaneProcessor host;
    host.setStateInformation (after.getData(), (int) after.getSize());
    host.prepareToPlay (RATE, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    host.processBlock (silence, midi);
    for (int i = 0; i < 4; ++i)
    {
        const auto& slot = host.getEngine().suppressor.slots[(size_t) i];
        EXPECT_EQ (slot.getState() == SlotState::Locked, std::string (expected[i].state) == "locked") << i;
        if (slot.getState() == SlotState::Locked)
        {
            EXPECT_NEAR (slot.getFreq(), expected[i].hz, 0.01) << i;
        }
    }
    EXPECT_NEAR (host.getParameterState().getRawParameterValue ("DEPTH")->load(), -10.0f, 1e-6f);
}

TEST (RenderLearning, LearnFromFileLocksItsToneAndTheInputIsCutThere)
{
    ScratchFolder folder;
    const auto learn = tonesInNoise (RATE, (size_t) (4 * RATE), { 4000.0 }, 0.1f, 0.02f, 1);
    const auto input = tonesInNoise (RATE, (size_t) (2 * RATE), { 4000.0 }, 0.1f, 0.02f, 2);
    writeWav (folder / "learn.wav", toBuffer ({ learn }), RATE);
    writeWav (folder / "in.wav", toBuffer ({ input }), RATE);

    const auto learned = render ({ "--learn-from", (folder / "learn.wav").getFullPathName(), "--set", "DEPTH=-10",
                                   (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (learned.status, 0) << learned.err;
    const auto* slot = lockedNear (printedSlots (learned.out), 4000.0, 3.0);
    ASSERT_NE (slot, nullptr) << learned.out;

    // The same input without learning: the reference for everything but the tone.
    const auto plain = render ({ "--set", "DEPTH=-10", (folder / "in.wav").getFullPathName(), (folder / "plain.wav").getFullPathName() });
    ASSERT_EQ (plain.status, 0) << plain.err;

    const auto in = channel (readAudio (folder / "in.wav"), 0);
    const auto out = channel (readAudio (folder / "out.wav"), 0);
    const auto reference = channel (readAudio (folder / "plain.wav"), 0);

    // DEPTH -10 is a 30 dB cut; the tone sits within a Hz or two of the notch
    // the analyzer placed, where a Q 75 notch is still nearly that deep.
    const double toneDb = toneChangeDb (in, out, 4000.0);
    EXPECT_LT (toneDb, -24.0);
    EXPECT_GT (toneDb, -36.0);
    EXPECT_NEAR (toneChangeDb (in, reference, 4000.0), 0.0, 0.3);

    // The noise a few percent away from the tone passes as if nothing was learned.
    for (const double hz : { 3000.0, 3700.0, 4300.0, 5000.0 })
        EXPECT_NEAR (10.0 * std::log10 (bandPower (out, hz, RATE) / bandPower (reference, hz, RATE)), 0.0, 0.2) << hz;
}

TEST (RenderLearning, LearnOnTheInputCutsTheToneOnceTheSlotLocks)
{
    ScratchFolder folder;
    const auto input = tonesInNoise (RATE, (size_t) (6 * RATE), { 5000.0 }, 0.1f, 0.02f, 4);
    writeWav (folder / "in.wav", toBuffer ({ input }), RATE);

    const auto run = render ({ "--learn", "--set", "DEPTH=-10", (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;
    ASSERT_NE (lockedNear (printedSlots (run.out), 5000.0, 3.0), nullptr) << run.out;

    // Learn starts with the file: the slot locks within the first tenth of a
    // second, so the first 50 ms pass uncut, and the cut then fades in.
    const auto in = channel (readAudio (folder / "in.wav"), 0);
    const auto out = channel (readAudio (folder / "out.wav"), 0);
    const auto db = [&] (double fromSeconds, double seconds)
    {
        const auto from = (size_t) (fromSeconds * RATE), length = (size_t) (seconds * RATE);
        return 20.0 * std::log10 (amplitudeAt (out, 5000.0, RATE, from, length) / amplitudeAt (in, 5000.0, RATE, from, length));
    };
    EXPECT_NEAR (db (0.0, 0.05), 0.0, 0.5);
    EXPECT_LT (db (1.0, 0.5), db (0.3, 0.5) - 3.0);
    EXPECT_LT (db (5.5, 0.5), -24.0);
}

// Learning offline on the demo phrase: the same slots, and the same cut at
// the same moment, at every host block size a DAW may use.
TEST (RenderLearning, DemoLearnsTheSameAtEveryBlockSize)
{
    const auto phrase = DemoPhrase::synthesize();
    struct Snapshot
    {
        std::array<SlotState, 4> states;
        std::array<float, 4> freqs, gains;
    };
    // The slots every 8192 samples: a point every block size reaches.
    const auto learn = [&phrase] (int block)
    {
        Engine p;
        prepareForFile (p, 1, DemoPhrase::SAMPLE_RATE, block);
        EngineSettings settings;
        settings.depthDb = -30.0f;
        p.learner.learnRequested = true;
        std::vector<Snapshot> trace;
        juce::AudioBuffer<float> buffer (1, block);
        for (int start = 0; start + block <= phrase.getNumSamples(); start += block)
        {
            buffer.copyFrom (0, 0, phrase, 0, start, block);
            p.processBlock (buffer, settings);
            if ((start + block) % 8192 == 0)
            {
                Snapshot s;
                for (size_t i = 0; i < 4; ++i)
                {
                    s.states[i] = p.suppressor.slots[i].getState();
                    s.freqs[i] = p.suppressor.slots[i].getFreq();
                    s.gains[i] = p.suppressor.slots[i].getGain();
                }
                trace.push_back (s);
            }
        }
        return trace;
    };

    const auto reference = learn (512);
    ASSERT_FALSE (reference.empty());
    int locked = 0;
    bool whistle = false;
    for (size_t i = 0; i < 4; ++i)
        if (reference.back().states[i] == SlotState::Locked)
        {
            ++locked;
            whistle = whistle || std::abs (reference.back().freqs[i] - (float) DemoPhrase::WHISTLE_HZ) < 5.0f;
            EXPECT_LT (reference.back().gains[i], 0.04f) << "the cut reaches -30 dB by the end";
        }
    EXPECT_GE (locked, 2);
    EXPECT_TRUE (whistle) << "the 7930 Hz whistle is learned";

    for (const int block : { 32, 64, 128, 256, 1024, 8192 })
    {
        const auto trace = learn (block);
        ASSERT_EQ (trace.size(), reference.size()) << block;
        for (size_t t = 0; t < trace.size(); ++t)
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_EQ (trace[t].states[i], reference[t].states[i]) << "block " << block << ", slot " << i << " at " << (t + 1) * 8192;
                EXPECT_NEAR (trace[t].freqs[i], reference[t].freqs[i], 1.0f) << "block " << block << ", slot " << i;
                EXPECT_NEAR (trace[t].gains[i], reference[t].gains[i], 1e-4f) << "block " << block << ", slot " << i;
            }
    }
}

// Offline learning does not depend on how busy the machine is: the same file
// and options give the same slots and the same file on every run, while other
// threads keep every core busy.
TEST (RenderLearning, LearningTheSameFileGivesTheSameResultUnderLoad)
{
    ScratchFolder folder;
    writeWav (folder / "take.wav", DemoPhrase::synthesize(), DemoPhrase::SAMPLE_RATE);

    std::atomic<bool> stop { false };
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < juce::jmax (2u, std::thread::hardware_concurrency()); ++i)
        busy.emplace_back ([&stop]
        {
            volatile double x = 1.0;
            while (! stop.load (std::memory_order_relaxed))
                x = x * 1.0000001 + 1e-9;
        });

    std::string firstReport;
    juce::MemoryBlock firstOutput;
    for (int run = 0; run < 3; ++run)
    {
        const auto out = folder / (juce::String ("out") + juce::String (run) + ".wav").toRawUTF8();
        const auto result = render ({ "--learn", "--set", "DEPTH=-10", (folder / "take.wav").getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.status, 0) << result.err;
        // The report without the line naming the output file.
        const auto report = result.out.substr (0, result.out.find ("Wrote:"));
        juce::MemoryBlock written;
        ASSERT_TRUE (out.loadFileAsData (written));
        if (run == 0)
        {
            firstReport = report;
            firstOutput = written;
            continue;
        }
        EXPECT_EQ (report, firstReport) << "run " << run;
        EXPECT_TRUE (written == firstOutput) << "run " << run;
    }
    stop = true;
    for (auto& t : busy)
        t.join();
    EXPECT_NE (firstReport.find ("locked"), std::string::npos) << firstReport;
}
