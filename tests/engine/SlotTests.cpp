// Learned slots: claiming, confirming, locking, decay, and the learning window.
#include "EngineFixture.h"

using namespace ozo::test;

namespace
{
void track (ResonanceSlots& slots, std::initializer_list<float> published)
{
    float c[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    int i = 0;
    for (const float f : published)
        c[i++] = f;
    SlotTracking::trackCandidates (slots, c);
}

// A prepared engine whose analyzer is stopped, so tests publish candidates by hand.
std::unique_ptr<EngineRig> quietEngine (double rate, int block)
{
    auto p = makeEngine (rate, block);
    p->engine.learner.stop();
    return p;
}

// One analysed frame's candidates, as the analyzer publishes them.
void publish (EngineRig& p, std::initializer_list<float> freqs)
{
    float c[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    int i = 0;
    for (const float f : freqs)
        c[i++] = f;
    p.engine.learner.publishCandidates (c);
}
} // namespace

TEST (Slots, ContinuousCandidateLocksThreeChunksAfterItIsClaimed)
{
    ResonanceSlots slots;
    track (slots, { 3000.0f });
    EXPECT_EQ (slots[0].getState(), SlotState::Candidate);
    EXPECT_EQ (slots[0].hitCount, 1);
    track (slots, { 3000.0f });
    track (slots, { 3000.0f });
    EXPECT_EQ (slots[0].getState(), SlotState::Candidate);
    track (slots, { 3000.0f });
    EXPECT_EQ (slots[0].getState(), SlotState::Locked);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ (slots[i].getState(), SlotState::Free);
}

TEST (Slots, CloseCandidatesInOneChunkConfirmOneSlot)
{
    ResonanceSlots slots;
    track (slots, { 3000.0f, 3015.0f, 3030.0f, 3045.0f });
    EXPECT_EQ (slots[0].getState(), SlotState::Locked);
    EXPECT_NEAR (slots[0].getFreq(), 0.7f * (0.7f * (0.7f * 3000.0f + 0.3f * 3015.0f) + 0.3f * 3030.0f) + 0.3f * 3045.0f, 1e-3f);
    EXPECT_EQ (SlotTracking::countLocked (slots), 1);
    EXPECT_EQ (slots[1].getState(), SlotState::Free);
}

TEST (Slots, TableOfLearningCases)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<float>> chunks;
        std::array<SlotState, 4> states;
        std::array<float, 4> freqs; // 0: do not check
    };
    using S = SlotState;
    const Case cases[] = {
        { "a fifth resonance is ignored while four slots are busy",
          { { 2000.0f, 4000.0f, 6000.0f, 8000.0f }, { 10000.0f, 2000.0f, 4000.0f, 6000.0f } },
          { S::Candidate, S::Candidate, S::Candidate, S::Free },
          { 2000.0f, 4000.0f, 6000.0f, 8000.0f } },
        { "four locked slots ignore every newcomer",
          { { 2000.0f, 4000.0f, 6000.0f, 8000.0f }, { 2000.0f, 4000.0f, 6000.0f, 8000.0f },
            { 2000.0f, 4000.0f, 6000.0f, 8000.0f }, { 2000.0f, 4000.0f, 6000.0f, 8000.0f }, { 10000.0f } },
          { S::Locked, S::Locked, S::Locked, S::Locked },
          { 2000.0f, 4000.0f, 6000.0f, 8000.0f } },
        { "an unconfirmed candidate decays back to free",
          { { 5000.0f }, { 5000.0f }, {}, {} },
          { S::Free, S::Free, S::Free, S::Free },
          { 0, 0, 0, 0 } },
        { "a candidate near a locked slot is absorbed and does not move it",
          { { 5000.0f }, { 5000.0f }, { 5000.0f }, { 5000.0f }, { 5055.0f }, { 5055.0f } },
          { S::Locked, S::Free, S::Free, S::Free },
          { 5000.0f, 0, 0, 0 } },
        { "60 Hz apart is a new resonance",
          { { 5000.0f }, { 5060.0f } },
          { S::Free, S::Candidate, S::Free, S::Free },
          { 0, 5060.0f, 0, 0 } },
        { "a decayed slot is claimed again by the next new resonance",
          { { 2000.0f, 4000.0f, 6000.0f, 8000.0f }, { 2000.0f, 4000.0f, 6000.0f }, { 9000.0f } },
          { S::Candidate, S::Candidate, S::Candidate, S::Candidate },
          { 2000.0f, 4000.0f, 6000.0f, 9000.0f } },
    };
    for (const auto& c : cases)
    {
        ResonanceSlots slots;
        for (const auto& chunk : c.chunks)
        {
            float published[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
            for (size_t i = 0; i < chunk.size(); ++i)
                published[i] = chunk[i];
            SlotTracking::trackCandidates (slots, published);
        }
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (slots[i].getState(), c.states[i]) << c.what << ", slot " << i;
            if (c.freqs[i] > 0.0f)
            {
                EXPECT_NEAR (slots[i].getFreq(), c.freqs[i], 1e-3f) << c.what << ", slot " << i;
            }
        }
    }
}

TEST (LearningWindow, SpansThreeSecondsOfStepsAndDropsPendingCandidates)
{
    // 48 kHz: 144000 samples, 281.25 steps of 512; one step per chunk here.
    auto p = quietEngine (48000.0, 512);
    const std::vector<float> chunk (512, 0.0f);
    p->engine.learner.learnRequested = true;
    for (int i = 0; i < 4; ++i)
    {
        publish (*p, { 3000.0f });
        run (*p, chunk, 512);
        EXPECT_TRUE (p->engine.learner.learningActive.load());
        EXPECT_EQ (p->engine.suppressor.slots[0].getState(), i < 3 ? SlotState::Candidate : SlotState::Locked) << i;
    }

    for (int i = 4; i < 280; ++i)
        run (*p, chunk, 512);
    publish (*p, { 7000.0f });
    run (*p, chunk, 512); // step 280: still learning
    EXPECT_TRUE (p->engine.learner.learningActive.load());
    EXPECT_EQ (p->engine.suppressor.slots[1].getState(), SlotState::Candidate);
    run (*p, chunk, 512); // step 281: the window closes and the pending candidate goes
    EXPECT_FALSE (p->engine.learner.learningActive.load());
    EXPECT_EQ (p->engine.suppressor.slots[1].getState(), SlotState::Free);
    EXPECT_EQ (p->engine.suppressor.slots[0].getState(), SlotState::Locked);

    // After the window, published candidates change nothing.
    publish (*p, { 9000.0f });
    run (*p, chunk, 512);
    EXPECT_EQ (p->engine.suppressor.slots[2].getState(), SlotState::Free);
}

TEST (LearningWindow, EachFrameIsCountedOnceWhateverTheBlockSize)
{
    // One frame seen by many steps is one hit; the window closes after the
    // same audio at every block size.
    for (const int block : { 32, 100, 512, 2048 })
    {
        auto p = quietEngine (48000.0, block);
        p->engine.learner.learnRequested = true;
        publish (*p, { 3000.0f });
        run (*p, std::vector<float> (4096, 0.0f), block);
        EXPECT_EQ (p->engine.suppressor.slots[0].getState(), SlotState::Candidate) << block;
        EXPECT_EQ (p->engine.suppressor.slots[0].hitCount, 1) << block;

        run (*p, std::vector<float> (143872 - 4096, 0.0f), block); // 281 steps in all
        EXPECT_TRUE (p->engine.learner.learningActive.load()) << block;
        run (*p, std::vector<float> (512, 0.0f), block);
        EXPECT_FALSE (p->engine.learner.learningActive.load()) << block;
    }
}

TEST (LearningWindow, FramesArrivingTogetherAreCountedOneAStepInOrder)
{
    // The analyzer hands its frames over a few at a time. A window starts
    // from the newest frame analysed before it (the older ones were heard
    // before the click); after that every frame counts once, oldest first,
    // one a step, and a step with none waiting counts nothing.
    auto p = quietEngine (48000.0, 512);
    const std::vector<float> chunk (512, 0.0f);
    const auto slotNear = [&p] (float hz) -> const ResonanceSlot*
    {
        for (const auto& slot : p->engine.suppressor.slots)
            if (slot.getState() != SlotState::Free && std::abs (slot.getFreq() - hz) < 1.0f)
                return &slot;
        return nullptr;
    };

    publish (*p, { 9000.0f });
    publish (*p, { 9000.0f });
    publish (*p, { 5000.0f });
    p->engine.learner.learnRequested = true;
    run (*p, chunk, 512);
    EXPECT_EQ (slotNear (9000.0f), nullptr) << "heard before the click";
    ASSERT_NE (slotNear (5000.0f), nullptr) << "the newest frame when the window opened";

    for (int i = 0; i < 4; ++i)
        publish (*p, { 3000.0f, i == 0 ? 7000.0f : -1.0f });
    for (int step = 1; step <= 4; ++step)
    {
        run (*p, chunk, 512);
        const auto* slot = slotNear (3000.0f);
        ASSERT_NE (slot, nullptr) << step;
        EXPECT_EQ (slot->getState(), step < 4 ? SlotState::Candidate : SlotState::Locked) << "one frame a step: step " << step;
        if (step == 1)
        {
            EXPECT_NE (slotNear (7000.0f), nullptr) << "the oldest of the four came first";
        }
    }
    const auto hitsBefore = slotNear (3000.0f)->hitCount;
    run (*p, chunk, 512);
    EXPECT_EQ (slotNear (3000.0f)->hitCount, hitsBefore) << "no frame waiting: nothing counted";
}

TEST (LearningWindow, AllLockedFlagAndARestartedLearn)
{
    auto p = quietEngine (48000.0, 512);
    const std::vector<float> chunk (512, 0.0f);
    p->engine.learner.learnRequested = true;
    for (int i = 0; i < 3; ++i)
    {
        publish (*p, { 2000.0f, 4000.0f, 6000.0f, 8000.0f });
        run (*p, chunk, 512);
        EXPECT_FALSE (p->engine.suppressor.allSlotsLocked.load());
    }
    publish (*p, { 2000.0f, 4000.0f, 6000.0f, 8000.0f });
    run (*p, chunk, 512);
    EXPECT_TRUE (p->engine.suppressor.allSlotsLocked.load());

    // A new Learn clears every slot at once, no fade.
    for (int i = 0; i < 50; ++i)
        run (*p, chunk, 512);
    p->engine.learner.learnRequested = true;
    publish (*p, {});
    run (*p, chunk, 512);
    EXPECT_FALSE (p->engine.suppressor.allSlotsLocked.load());
    for (const auto& slot : p->engine.suppressor.slots)
    {
        EXPECT_EQ (slot.getState(), SlotState::Free);
        EXPECT_NEAR (slot.getGain(), 1.0f, 1e-6f);
    }
    // and opens a whole new window.
    EXPECT_EQ (512 + audioUntilLearningEnds (*p), learningWindowSamples (48000.0));
}

TEST (LearningWindow, CutFadesInTheSameAtEveryBlockSize)
{
    // A locked slot's gain steps toward the depth once per 512 samples of
    // audio: after the same audio it is the same at every block size, and an
    // empty block takes no step.
    float reference = 0.0f;
    for (const int block : { 512, 32, 100, 8192 })
    {
        auto p = quietEngine (48000.0, block);
        p->settings.depthDb = -30.0f;
        p->engine.suppressor.slots[0].setState (SlotState::Locked);
        p->engine.suppressor.slots[0].setFreq (3000.0f);
        run (*p, std::vector<float> (24576, 0.0f), block); // 48 steps
        const float gain = p->engine.suppressor.slots[0].getGain();
        if (block == 512)
            reference = gain;
        EXPECT_EQ (gain, reference) << block;

        juce::AudioBuffer<float> empty (2, 0);
        p->process (empty);
        EXPECT_EQ (p->engine.suppressor.slots[0].getGain(), gain) << block;
    }
    float expected = 1.0f;
    for (int i = 0; i < 48; ++i)
        expected = 0.95f * expected + 0.05f * std::pow (10.0f, -1.5f);
    EXPECT_NEAR (reference, expected, 1e-5f);
}

TEST (LearningWindow, LearnLockHoldsWhateverTheOrderOfClicks)
{
    // Learn clicked while bypassed, Learn Lock switched on before bypass ends:
    // the waiting request is dropped and the locked slots stay.
    auto p = quietEngine (48000.0, 256);
    p->engine.suppressor.slots[0].setState (SlotState::Locked);
    p->engine.suppressor.slots[0].setFreq (3000.0f);
    const std::vector<float> chunk (256, 0.0f);
    p->settings.bypass = true;
    p->engine.learner.learnRequested = true;
    run (*p, chunk, 256);
    p->settings.learnLocked = true;
    p->settings.bypass = false;
    run (*p, chunk, 256);
    EXPECT_FALSE (p->engine.learner.learningActive.load());
    EXPECT_FALSE (p->engine.learner.learnRequested.load()) << "dropped, not kept for later";
    EXPECT_EQ (p->engine.suppressor.slots[0].getState(), SlotState::Locked);

    // Unlocked again, a new click learns.
    p->settings.learnLocked = false;
    p->engine.learner.learnRequested = true;
    run (*p, chunk, 256);
    EXPECT_TRUE (p->engine.learner.learningActive.load());
}
