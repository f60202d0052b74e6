// The ring buffer between the audio thread and the analyzer, and the
// analyzer's hop bookkeeping.
#include "EngineFixture.h"

using namespace ozo::test;

TEST (AnalysisRing, WritesOnlyWhatFitsAndSplitsAtTheWrap)
{
    AnalysisRingBuffer ring;
    std::vector<float> src (70000, 1.0f);
    EXPECT_EQ (ring.write (src.data(), 0, 2.0f), 0);

    // An empty ring takes at most capacity - 1 samples; the tail is dropped.
    EXPECT_EQ (ring.write (src.data(), 70000, 2.0f), 65535);
    EXPECT_EQ (ring.available(), 65535);
    EXPECT_EQ (ring.write (src.data(), 10, 2.0f), 0);
    EXPECT_EQ (ring.data[0], 2.0f);

    // Free most of it, then a chunk near the end wraps to the start.
    std::vector<float> sink (65536);
    EXPECT_EQ (ring.read (sink.data(), 65530), 65530);
    for (size_t i = 0; i < 10; ++i)
        src[i] = (float) i;
    EXPECT_EQ (ring.write (src.data(), 10, 1.0f), 10);
    EXPECT_EQ (ring.data[65535], 0.0f);
    EXPECT_EQ (ring.data[0], 1.0f);
    EXPECT_EQ (ring.data[8], 9.0f);
    EXPECT_EQ (ring.writeIndex.load(), 9);

    EXPECT_EQ (ring.read (sink.data(), 512), 15);
    EXPECT_EQ (sink[5], 0.0f);
    EXPECT_EQ (sink[14], 9.0f);
    EXPECT_EQ (ring.available(), 0);
}

TEST (AnalysisFeed, ChannelZeroRaisedBySixDbAndOnlyIt)
{
    // A processed chunk through the engine: channel 0 only reaches the ring.
    Engine engine;
    engine.prepare (48000.0, 100, 2, 2, false);
    engine.learner.stop(); // the ring keeps what is fed
    juce::AudioBuffer<float> chunk (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        chunk.setSample (0, i, 0.25f);
        chunk.setSample (1, i, 0.9f);
    }
    engine.process (chunk, EngineSettings {});
    EXPECT_EQ (engine.learner.analysisRing.available(), 100);
    EXPECT_FLOAT_EQ (engine.learner.analysisRing.data[99], 0.25f * 1.995262f);
    EXPECT_FALSE (engine.learner.analysisReady.wait (0)) << "no whole hop yet: the analyzer sleeps on";

    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, EngineSettings {});
    EXPECT_EQ (engine.learner.analysisRing.available(), 100);
    EXPECT_FALSE (engine.learner.analysisReady.wait (0)) << "nothing written: no wake-up";

    for (int n = 0; n < 39; ++n)
        engine.process (chunk, EngineSettings {});
    EXPECT_FALSE (engine.learner.analysisReady.wait (0)) << "4000 samples: seven whole hops, the analyzer sleeps on";
    engine.process (chunk, EngineSettings {});
    EXPECT_TRUE (engine.learner.analysisReady.wait (0)) << "4100 samples: eight hops are ready, the analyzer is woken";
}

TEST (AnalyzerHistory, OneFramePerHopOfFiveHundredTwelve)
{
    AnalyzerState state;
    int frames = 0;
    for (int i = 0; i < 4096; ++i)
    {
        state.pushSample ((float) i);
        if (state.frameReady)
        {
            state.frameReady = false;
            ++frames;
            EXPECT_EQ ((i + 1) % 512, 0);
        }
    }
    EXPECT_EQ (frames, 8);
    EXPECT_EQ (state.history[(size_t) state.historyWritePos], 2048.0f) << "the write position holds the oldest sample";
}

TEST (AnalyzerHistory, RunsOfSamplesLandAsSingleOnesDo)
{
    // Runs that wrap around the end of the history and straddle hops.
    AnalyzerState single, runs;
    int next = 0;
    for (const int count : { 512, 300, 511, 1, 0, 512, 137, 400, 512, 512, 75, 512 })
    {
        std::vector<float> samples ((size_t) count);
        for (auto& s : samples)
            s = (float) next++;
        for (const float s : samples)
            single.pushSample (s);
        runs.pushSamples (samples.data(), count);

        EXPECT_EQ (runs.frameReady, single.frameReady) << "after a run of " << count;
        EXPECT_EQ (runs.hopCounter, single.hopCounter);
        EXPECT_EQ (runs.historyWritePos, single.historyWritePos);
        EXPECT_EQ (runs.history, single.history);
        single.frameReady = runs.frameReady = false;
    }
}

TEST (AnalyzerThread, DrainsTheRingAndPublishes)
{
    // The running thread sleeps through seven whole hops and a part; the
    // sample that completes the eighth wakes it, and it analyses all eight.
    Learner learner;
    learner.prepare (48000.0, false);
    juce::Thread::sleep (100); // asleep, waiting for its first signal
    std::vector<float> silence (4095, 0.0f);
    learner.feed (silence.data(), 4095);
    juce::Thread::sleep (120);
    EXPECT_EQ (learner.analysisRing.available(), 4095);
    EXPECT_EQ (learner.recentFrames.read().newest, 0u);

    learner.feed (silence.data(), 1);
    for (int i = 0; i < 200 && learner.recentFrames.read().newest < 8; ++i)
        juce::Thread::sleep (5);
    learner.stop();
    EXPECT_EQ (learner.analysisRing.available(), 0);
    EXPECT_EQ (learner.recentFrames.read().newest, 8u) << "one frame a hop";
}

TEST (AnalyzerThread, WokenOnlyWhenAHopIsReady)
{
    // The chain signals the analyzer once for every eight hops (4096 samples)
    // it feeds, whatever the block size, and once a hop while a learning
    // window is open: never for a chunk that completes no group. Counted,
    // not timed.
    struct Case
    {
        int block;
        int blocks;
        bool learning;
        std::uint32_t expected;
    };
    const Case cases[] = {
        { 32, 1875, false, 14 }, // 60000 samples: 117 hops completed, 14 groups of eight
        { 64, 900, false, 14 },
        { 512, 110, false, 13 },
        { 100, 600, false, 14 },
        { 2048, 28, false, 14 }, // cut into chunks at the steps
        { 32, 1875, true, 117 }, // a window lasts three seconds: all of it
        { 512, 110, true, 110 },
    };
    // Less than the ring holds, so nothing is dropped however far the
    // analyzer lags.
    for (const auto& c : cases)
    {
        auto rig = makeEngine (48000.0, c.block);
        rig->engine.learner.learnRequested = c.learning;
        const std::uint32_t before = rig->engine.learner.analyzerWakeUps.load();
        run (*rig, whiteNoise ((size_t) (c.block * c.blocks), 0.3f, 4), c.block);
        EXPECT_EQ (rig->engine.learner.analyzerWakeUps.load() - before, c.expected) << "block " << c.block << (c.learning ? ", learning" : "");

        // And every hop of every group was analysed all the same (a woken
        // analyzer also takes the hops that arrive while it works).
        const int hopsPerWake = c.learning ? 1 : Learner::HOPS_PER_WAKE;
        const auto groupedHops = c.expected * (std::uint32_t) hopsPerWake;
        for (int i = 0; i < 400 && rig->engine.learner.recentFrames.read().newest < groupedHops; ++i)
            juce::Thread::sleep (5);
        rig->engine.learner.stop();
        const auto analysed = rig->engine.learner.recentFrames.read().newest;
        EXPECT_GE (analysed, groupedHops) << "block " << c.block;
        EXPECT_EQ (rig->engine.learner.analysisRing.available(), c.block * c.blocks - (int) analysed * AnalyzerState::HOP_SIZE) << "block " << c.block;
        EXPECT_LT (rig->engine.learner.analysisRing.available(), hopsPerWake * AnalyzerState::HOP_SIZE) << "block " << c.block;
    }
}
