// Engine lifecycle: how host blocks are cut into chunks, the analyzer
// thread's start and stop, what a re-prepare keeps.
#include "EngineFixture.h"

using namespace ozo::test;

namespace
{
// Processes a block and records every chunk it was cut into.
struct ChunkSpy : EngineRig
{
    struct Chunk
    {
        int numSamples;
        const float* firstChannel;
    };
    std::vector<Chunk> chunks;

    void processWatched (juce::AudioBuffer<float>& block)
    {
        engine.forEachChunk (block, [this] (juce::AudioBuffer<float>& chunk)
        {
            chunks.push_back ({ chunk.getNumSamples(), chunk.getNumChannels() > 0 ? chunk.getReadPointer (0) : nullptr });
            engine.process (chunk, settings);
        });
    }
};
} // namespace

TEST (Lifecycle, HostBlocksAreCutIntoChunksOnTheHostsMemory)
{
    struct Case
    {
        int prepared;
        int hostBlock;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { 256, 1000, { 256, 256, 256, 232 } },
        { 256, 256, { 256 } },
        { 256, 100, { 100 } },
        { 256, 0, { 0 } },
        { 64, 129, { 64, 64, 1 } },
    };

    for (const auto& c : cases)
    {
        ChunkSpy spy;
        spy.prepare (48000.0, c.prepared);
        juce::AudioBuffer<float> buffer (2, c.hostBlock);
        buffer.clear();
        spy.processWatched (buffer);

        ASSERT_EQ (spy.chunks.size(), c.expected.size()) << "host block " << c.hostBlock;
        int offset = 0;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (spy.chunks[i].numSamples, c.expected[i]);
            if (c.hostBlock > 0)
            {
                EXPECT_EQ (spy.chunks[i].firstChannel, buffer.getReadPointer (0) + offset) << "chunk " << i << " is a copy";
            }
            offset += c.expected[i];
        }
        spy.engine.release();
    }
}

TEST (Lifecycle, AnalyzerThreadFollowsPrepareAndRelease)
{
    EngineRig p;
    EXPECT_FALSE (p.engine.learner.isAnalyzerRunning());
    EXPECT_EQ (p.engine.learner.getAnalyzerName(), "AnalyzerThread");

    // Before any prepare there is no analyzer to stop, and release is harmless.
    EXPECT_TRUE (p.engine.learner.stop());
    p.engine.release();

    p.prepare (44100.0, 512);
    EXPECT_TRUE (p.engine.learner.isAnalyzerRunning());
    p.prepare (96000.0, 64); // re-prepare keeps the one thread
    EXPECT_TRUE (p.engine.learner.isAnalyzerRunning());

    p.engine.release();
    EXPECT_FALSE (p.engine.learner.isAnalyzerRunning());
    p.prepare (48000.0, 256);
    EXPECT_TRUE (p.engine.learner.isAnalyzerRunning());

    // Offline (a bounce) the processing thread analyses: no analyzer thread.
    p.offline = true;
    p.prepare (48000.0, 256);
    EXPECT_FALSE (p.engine.learner.isAnalyzerRunning());
    p.offline = false;
    p.prepare (48000.0, 256);
    EXPECT_TRUE (p.engine.learner.isAnalyzerRunning());
}

TEST (Lifecycle, RunningAnalyzerEndsOnItsOwnWhenStopped)
{
    // The analyzer sleeps with no timeout between wake-ups: a stop must wake
    // it, whether it is asleep with nothing to do or still has hops to
    // analyse, or the host's release hangs until the thread is killed.
    for (const bool asleep : { true, false })
        for (const int blocksFed : { 0, 8, 40 })
        {
            auto p = makeEngine (48000.0, 512);
            run (*p, sine (2500.0, 48000.0, (size_t) (512 * blocksFed), 0.3f), 512);
            if (asleep)
            {
                for (int i = 0; i < 2000 && p->engine.learner.analysisRing.available() >= AnalyzerState::HOP_SIZE; ++i)
                    juce::Thread::sleep (1);
                juce::Thread::sleep (20); // on its way back to sleep
            }
            EXPECT_TRUE (p->engine.learner.stop()) << (asleep ? "asleep, " : "at once, ") << blocksFed << " blocks fed";
            EXPECT_FALSE (p->engine.learner.isAnalyzerRunning());
        }
}

TEST (Lifecycle, ProcessingBeforePrepareOnlyPassesAudioThrough)
{
    EngineRig p;
    p.settings.eqLowDb = 9.0f;
    juce::AudioBuffer<float> buffer (2, 300), original (2, 300);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            buffer.setSample (ch, i, 0.001f * (float) (i - ch));
    original.makeCopyOf (buffer);
    p.process (buffer);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
}

TEST (Lifecycle, LatencyIsSixtySamplesAtEveryRateAndBlockSize)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int block : { 1, 32, 441, 512, 4096 })
        {
            EngineRig p;
            EXPECT_EQ (p.engine.getLatencySamples(), 0);
            p.prepare (rate, block);
            EXPECT_EQ (p.engine.getLatencySamples(), 60) << rate << " Hz, " << block;
            EXPECT_FLOAT_EQ (p.engine.toneStage.oversampler->getLatencyInSamples(), 59.5f);
            p.engine.release();
        }
}

TEST (Lifecycle, PrepareKeepsLockedSlotsAndCancelsOnlyTheLearningWindow)
{
    // A buffer-size or rate change (or an offline bounce) re-prepares: the
    // learned notches stay, redesigned for the new rate with clear memories.
    auto p = makeEngine (48000.0, 480);
    p->engine.learner.stop();
    p->settings.depthDb = -30.0f;
    p->engine.suppressor.slots[1].setState (SlotState::Locked);
    p->engine.suppressor.slots[1].setFreq (3300.0f);
    p->engine.suppressor.slots[2].setState (SlotState::Locked);
    p->engine.suppressor.slots[2].setFreq (15000.0f); // above half the next rate
    p->engine.suppressor.slots[3].setState (SlotState::Candidate);
    p->engine.suppressor.slots[3].setFreq (5000.0f);
    run (*p, std::vector<float> (48000, 0.0f), 480); // the cuts fade in
    const float cut = p->engine.suppressor.slots[1].getGain();
    ASSERT_LT (cut, 0.05f);
    p->engine.learner.learningActive = true;

    p->prepare (22050.0, 256);
    EXPECT_FALSE (p->engine.learner.learningActive.load());
    EXPECT_EQ (p->engine.learner.learnCountdownSamples, 0);
    EXPECT_EQ (p->engine.suppressor.slots[1].getState(), SlotState::Locked);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[1].getFreq(), 3300.0f);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[1].getGain(), cut);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[1].designedFreq, -1.0f);
    EXPECT_EQ (p->engine.suppressor.slots[2].getState(), SlotState::Locked);
    EXPECT_EQ (p->engine.suppressor.slots[3].getState(), SlotState::Free);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[3].getGain(), 1.0f);

    // The kept notch cuts at once at the new rate; the slot above the new
    // Nyquist frequency cuts nothing, as a restored one would, and keeps
    // its frequency for a rate that carries it.
    auto reference = makeEngine (22050.0, 256);
    const auto tone = sine (3300.0, 22050.0, 22050);
    const auto cutTone = run (*p, tone, 256);
    const auto plain = run (*reference, tone, 256);
    const double db = 20.0 * std::log10 (amplitudeAt (cutTone, 3300.0, 22050.0, 11025, 11025) / amplitudeAt (plain, 3300.0, 22050.0, 11025, 11025));
    EXPECT_LT (db, -20.0);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[1].designedFreq, 3300.0f);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[2].designedFreq, 0.0f);
    EXPECT_FLOAT_EQ (p->engine.suppressor.slots[2].getFreq(), 15000.0f);
    const auto low = sine (2000.0, 22050.0, 22050);
    const double lowDb = 20.0 * std::log10 (amplitudeAt (run (*p, low, 256), 2000.0, 22050.0, 11025, 11025)
                                            / amplitudeAt (run (*reference, low, 256), 2000.0, 22050.0, 11025, 11025));
    EXPECT_NEAR (lowDb, 0.0, 0.05) << "nothing cut at 2 kHz";
}

TEST (Lifecycle, MonoLayoutBuildsOneChannelOversamplerAndDryBuffer)
{
    auto p = makeEngine (48000.0, 256, 1);
    EXPECT_EQ (p->engine.dryBuffer.getNumChannels(), 1);
    EXPECT_EQ (p->engine.dryBuffer.getNumSamples(), 256);
}
