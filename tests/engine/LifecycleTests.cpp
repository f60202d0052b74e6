// Processor lifecycle: how host blocks are cut into chunks, the analyzer
// thread's start and stop, and the host-facing answers.
#include "EngineFixture.h"

#include <chrono>

using namespace ozo::test;

namespace
{
// Records every chunk the processor hands to its signal chain.
struct ChunkSpy : CorvaneProcessor
{
    struct Chunk
    {
        int numSamples;
        const float* firstChannel;
    };
    std::vector<Chunk> chunks;

    void processChunk (juce::AudioBuffer<float>& buffer) override
    {
        chunks.push_back ({ buffer.getNumSamples(), buffer.getNumChannels() > 0 ? buffer.getReadPointer (0) : nullptr });
        CorvaneProcessor::processChunk (buffer);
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
        spy.prepareToPlay (48000.0, c.prepared);
        juce::AudioBuffer<float> buffer (2, c.hostBlock);
        buffer.clear();
        juce::MidiBuffer midi;
        spy.processBlock (buffer, midi);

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
        spy.releaseResources();
    }
}

TEST (Lifecycle, AnalyzerThreadFollowsPrepareAndRelease)
{
    CorvaneProcessor p;
    EXPECT_FALSE (p.getEngine().learner.isAnalyzerRunning());
    EXPECT_EQ (p.getEngine().learner.getAnalyzerName(), "AnalyzerThread");

    // Release before any prepare returns at once.
    const auto t0 = std::chrono::steady_clock::now();
    p.releaseResources();
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (100));

    p.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (p.getEngine().learner.isAnalyzerRunning());
    p.prepareToPlay (96000.0, 64); // re-prepare keeps the one thread
    EXPECT_TRUE (p.getEngine().learner.isAnalyzerRunning());

    p.releaseResources();
    EXPECT_FALSE (p.getEngine().learner.isAnalyzerRunning());
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.getEngine().learner.isAnalyzerRunning());

    // Offline (a bounce) the processing thread analyses: no analyzer thread.
    p.setNonRealtime (true);
    p.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p.getEngine().learner.isAnalyzerRunning());
    p.setNonRealtime (false);
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.getEngine().learner.isAnalyzerRunning());
}

TEST (Lifecycle, RunningAnalyzerStopsQuicklyOnRelease)
{
    // The loop looks at the exit request at least every 50 ms, waiting or not.
    for (int round = 0; round < 5; ++round)
    {
        auto p = makeProcessor (48000.0, 512);
        juce::Thread::sleep (10 + 7 * round);
        const auto t0 = std::chrono::steady_clock::now();
        p.reset();
        EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (100));
    }
}

TEST (Lifecycle, ProcessingBeforePrepareOnlyPassesAudioThrough)
{
    CorvaneProcessor p;
    p.getParameterState().getParameter ("EQ_LOW")->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 300), original (2, 300);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            buffer.setSample (ch, i, 0.001f * (float) (i - ch));
    original.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
}

TEST (Lifecycle, LatencyIsSixtySamplesAtEveryRateAndBlockSize)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int block : { 1, 32, 441, 512, 4096 })
        {
            CorvaneProcessor p;
            EXPECT_EQ (p.getLatencySamples(), 0);
            p.prepareToPlay (rate, block);
            EXPECT_EQ (p.getLatencySamples(), 60) << rate << " Hz, " << block;
            EXPECT_FLOAT_EQ (p.getEngine().toneStage.oversampler->getLatencyInSamples(), 59.5f);
            p.releaseResources();
        }
}

TEST (Lifecycle, PrepareKeepsLockedSlotsAndCancelsOnlyTheLearningWindow)
{
    // A buffer-size or rate change (or an offline bounce) re-prepares: the
    // learned notches stay, redesigned for the new rate with clear memories.
    auto p = makeProcessor (48000.0, 480);
    p->getEngine().learner.stop();
    setParam (*p, ParamID::DEPTH, -10.0f);
    p->getEngine().suppressor.slots[1].setState (SlotState::Locked);
    p->getEngine().suppressor.slots[1].setFreq (3300.0f);
    p->getEngine().suppressor.slots[2].setState (SlotState::Locked);
    p->getEngine().suppressor.slots[2].setFreq (15000.0f); // above half the next rate
    p->getEngine().suppressor.slots[3].setState (SlotState::Candidate);
    p->getEngine().suppressor.slots[3].setFreq (5000.0f);
    run (*p, std::vector<float> (48000, 0.0f), 480); // the cuts fade in
    const float cut = p->getEngine().suppressor.slots[1].getGain();
    ASSERT_LT (cut, 0.05f);
    p->getEngine().learner.learningActive = true;

    p->prepareToPlay (22050.0, 256);
    EXPECT_FALSE (p->getEngine().learner.learningActive.load());
    EXPECT_EQ (p->getEngine().learner.learnCountdownSamples, 0);
    EXPECT_EQ (p->getEngine().suppressor.slots[1].getState(), SlotState::Locked);
    EXPECT_FLOAT_EQ (p->getEngine().suppressor.slots[1].getFreq(), 3300.0f);
    EXPECT_FLOAT_EQ (p->getEngine().suppressor.slots[1].getGain(), cut);
    EXPECT_FLOAT_EQ (p->getEngine().suppressor.slots[1].designedFreq, -1.0f);
    EXPECT_EQ (p->getEngine().suppressor.slots[2].getState(), SlotState::Locked);
    EXPECT_EQ (p->getEngine().suppressor.slots[3].getState(), SlotState::Free);
    EXPECT_FLOAT_EQ (p->getEngine().suppressor.slots[3].getGain(), 1.0f);

    // The kept notch cuts at once at the new rate; the slot above the new
    // Nyquist frequency sits at 2 kHz, as a restored one would.
    auto reference = makeProcessor (22050.0, 256);
    const auto tone = sine (3300.0, 22050.0, 22050);
    const auto cutTone = run (*p, tone, 256);
    const auto plain = run (*reference, tone, 256);
    const double db = 20.0 * std::log10 (amplitudeAt (cutTone, 3300.0, 22050.0, 11025, 11025) / amplitudeAt (plain, 3300.0, 22050.0, 11025, 11025));
    EXPECT_LT (db, -20.0);
    EXPECT_FLOAT_EQ (p->getEngine().suppressor.slots[1].designedFreq, 3300.0f);
    EXPECT_FLOAT_EQ (p->getEngine().suppressor.slots[2].designedFreq, 2000.0f);
}

TEST (Lifecycle, MonoLayoutBuildsOneChannelOversamplerAndDryBuffer)
{
    auto p = makeProcessor (48000.0, 256, 1);
    EXPECT_EQ (p->getTotalNumInputChannels(), 1);
    EXPECT_EQ (p->getEngine().dryBuffer.getNumChannels(), 1);
    EXPECT_EQ (p->getEngine().dryBuffer.getNumSamples(), 256);
}

TEST (HostAnswers, BusLayoutsProgramsMidiAndTail)
{
    CorvaneProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    EXPECT_EQ (p.getName(), "OZO Vantrel Guitar");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "");
}

TEST (HostAnswers, MidiEventsDoNotChangeTheAudio)
{
    auto a = makeProcessor (48000.0, 512);
    auto b = makeProcessor (48000.0, 512);
    setParam (*a, ParamID::TUBO, 5.0f);
    setParam (*b, ParamID::TUBO, 5.0f);
    const auto in = sine (440.0, 48000.0, 512);

    juce::AudioBuffer<float> withMidi (2, 512), without (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            withMidi.setSample (ch, i, in[(size_t) i]), without.setSample (ch, i, in[(size_t) i]);

    juce::MidiBuffer midi, none;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    a->processBlock (withMidi, midi);
    b->processBlock (without, none);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (withMidi.getSample (0, i), without.getSample (0, i));
    EXPECT_EQ (midi.getNumEvents(), 1);
}
