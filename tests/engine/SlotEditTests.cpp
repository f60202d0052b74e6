// Slots set by hand (the pedal's screen): handed to the audio thread whole,
// taken at the next slot step, dropped while Learn Lock is on, and a moved
// notch sliding over to its new frequency without a click.
#include "EngineFixture.h"

#include <chrono>
#include <thread>

using namespace ozo::test;

namespace
{
constexpr double RATE = 48000.0;

// Full depth (-30 dB), so a locked slot's cut is plain to measure.
std::unique_ptr<EngineRig> cuttingEngine (int block = 512)
{
    auto rig = makeEngine (RATE, block);
    rig->engine.learner.stop();
    rig->settings.depthDb = -30.0f;
    return rig;
}

SlotEdits locking (size_t index, float hz)
{
    SlotEdits edits;
    edits.lock (index, hz);
    return edits;
}

} // namespace

TEST (SlotEdits, TakenAtTheNextStepAndSavedAtOnce)
{
    auto rig = cuttingEngine (128);
    auto& suppressor = rig->engine.suppressor;
    run (*rig, sine (1000.0, RATE, 128), 128); // a step falls on the first chunk; the next in four

    rig->engine.editSlots (locking (2, 3150.5f));
    // What a save writes already holds it, before the audio thread has it.
    EXPECT_TRUE (suppressor.isEditPending());
    EXPECT_EQ (suppressor.slotsToSave().slot[2].locked, 1);
    EXPECT_FLOAT_EQ (suppressor.slotsToSave().slot[2].freq, 3150.5f);

    const struct
    {
        int samples;
        bool taken;
    } steps[] = { { 128, false }, { 128, false }, { 128, false }, { 128, true } };
    for (const auto& s : steps)
    {
        run (*rig, sine (1000.0, RATE, (size_t) s.samples), 128);
        EXPECT_EQ (suppressor.slots[2].getState() == SlotState::Locked, s.taken);
    }
    EXPECT_FALSE (suppressor.isEditPending());
    EXPECT_FLOAT_EQ (suppressor.slots[2].getFreq(), 3150.5f);

    // Edits waiting together are taken together, the later on top.
    auto moves = locking (0, 2000.0f);
    moves.lock (1, 2500.0f);
    rig->engine.editSlots (moves);
    rig->engine.editSlots (locking (0, 2200.0f));
    run (*rig, sine (1000.0, RATE, 1024), 128);
    EXPECT_FLOAT_EQ (suppressor.slots[0].getFreq(), 2200.0f);
    EXPECT_FLOAT_EQ (suppressor.slots[1].getFreq(), 2500.0f);

    // Outside the Learn band a slot stops at its edge; a frequency that is not one is ignored.
    rig->engine.editSlots (locking (3, 40000.0f));
    run (*rig, sine (1000.0, RATE, 1024), 128);
    EXPECT_FLOAT_EQ (suppressor.slots[3].getFreq(), 12000.0f);
    rig->engine.editSlots (locking (3, std::nanf ("")));
    run (*rig, sine (1000.0, RATE, 1024), 128);
    EXPECT_FLOAT_EQ (suppressor.slots[3].getFreq(), 12000.0f);
}

TEST (SlotEdits, LearnLockDropsThemAndALearnClearsHandSetSlots)
{
    auto rig = cuttingEngine();
    rig->settings.learnLocked = true;
    rig->engine.editSlots (locking (0, 3000.0f));
    run (*rig, sine (1000.0, RATE, 2048), 512);
    EXPECT_EQ (rig->engine.suppressor.slots[0].getState(), SlotState::Free);
    EXPECT_FALSE (rig->engine.suppressor.isEditPending()); // dropped, not kept for later

    rig->settings.learnLocked = false;
    rig->engine.editSlots (locking (0, 3000.0f));
    run (*rig, sine (1000.0, RATE, 2048), 512);
    EXPECT_EQ (rig->engine.suppressor.slots[0].getState(), SlotState::Locked);

    rig->requestLearn();
    run (*rig, sine (1000.0, RATE, 512), 512);
    EXPECT_EQ (rig->engine.suppressor.slots[0].getState(), SlotState::Free);
}

TEST (SlotEdits, AnEditMadeWhileARestoreWaitsGoesOnTopOfIt)
{
    // A preset loaded while no audio runs, then a suggestion taken: what a
    // save writes (and the screen shows) is the edit on top of the preset,
    // and so is what the audio thread makes of the two, bypassed or not.
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed" : "running");
        auto rig = cuttingEngine();
        rig->settings.bypass = bypass;
        auto& suppressor = rig->engine.suppressor;
        SlotRecords preset;
        preset.slot[0] = { 1, 3000.0f, 0.0316f };
        suppressor.restoreSlots (preset);
        rig->engine.editSlots (locking (1, 5000.0f));
        const auto promised = suppressor.slotsToSave();
        ASSERT_EQ (promised.slot[0].locked, 1);
        ASSERT_EQ (promised.slot[1].locked, 1);

        run (*rig, sine (1000.0, RATE, 2048), 512);
        EXPECT_FALSE (suppressor.isRestorePending());
        EXPECT_FALSE (suppressor.isEditPending());
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ (suppressor.slots[i].getState(), SlotState::Locked) << i;
            EXPECT_FLOAT_EQ (suppressor.slots[i].getFreq(), promised.slot[i].freq) << i;
            EXPECT_EQ (suppressor.slotsToSave().slot[i].locked, 1) << i;
        }
    }
}

TEST (SlotEdits, ALoadReplacesEditsMadeBeforeIt)
{
    // Slots edited while no audio runs, then a preset loaded (or the host's
    // undo): the preset as it was saved, in what a save writes and in what
    // the audio thread makes of it, bypassed or not.
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed" : "running");
        auto rig = cuttingEngine();
        rig->settings.bypass = bypass;
        auto& suppressor = rig->engine.suppressor;
        SlotEdits edits;
        edits.lock (1, 5000.0f);
        edits.add (2, 6000.0f);
        rig->engine.editSlots (edits);
        SlotRecords preset;
        preset.slot[0] = { 1, 3000.0f, 0.0316f };
        suppressor.restoreSlots (preset);
        EXPECT_FALSE (suppressor.isEditPending());
        EXPECT_EQ (suppressor.slotsToSave(), preset);

        run (*rig, sine (1000.0, RATE, 2048), 512);
        EXPECT_EQ (suppressor.slots[0].getState(), SlotState::Locked);
        EXPECT_FLOAT_EQ (suppressor.slots[0].getFreq(), 3000.0f);
        for (size_t i = 1; i < 4; ++i)
            EXPECT_EQ (suppressor.slots[i].getState(), SlotState::Free) << i;
    }
}

TEST (SlotEdits, ALoadAndALearnClickWaitingTogetherTakeTheLaterOne)
{
    // A project opened (its slots wait for the first chunk), then Learn
    // clicked before playing: Learn starts from nothing, as it would a
    // moment later. The other way round, the project's slots are what
    // plays, and Learn does not run.
    for (const bool learnAfter : { true, false })
    {
        SCOPED_TRACE (learnAfter ? "Learn clicked after the load" : "Learn clicked before the load");
        auto rig = makeEngine (RATE, 512);
        auto& suppressor = rig->engine.suppressor;
        SlotRecords loaded;
        for (size_t i = 0; i < 4; ++i)
            loaded.slot[i] = { 1, 3000.0f + 1000.0f * (float) i, 0.0316f };
        if (! learnAfter)
            rig->requestLearn();
        rig->engine.restoreSlots (loaded);
        if (learnAfter)
            rig->requestLearn();
        run (*rig, std::vector<float> (512, 0.0f), 512);
        EXPECT_FALSE (suppressor.isRestorePending());
        EXPECT_EQ (rig->engine.learner.learningActive.load(), learnAfter);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (suppressor.slots[i].getState() == SlotState::Locked, ! learnAfter) << i;
    }
}

TEST (SlotEdits, ASlotAddedWhereLearnHasJustLockedOneGoesIntoTheNextFreeSlot)
{
    // The screen's copy of the slots can be a tick old: a suggestion taken
    // into "the lowest free slot" may name one Learn locked in between. Learn's
    // lock stays, and the added slot goes into the next free one, in what a
    // save writes as in the sound.
    auto rig = makeEngine (RATE, 512);
    auto& suppressor = rig->engine.suppressor;
    rig->requestLearn();
    runPaced (*rig, sine (4000.0, RATE, 24000, 0.2f), 512);
    ASSERT_TRUE (rig->engine.learner.learningActive.load());
    ASSERT_EQ (suppressor.slots[0].getState(), SlotState::Locked);
    const float learned = suppressor.slots[0].getFreq();
    ASSERT_NEAR (learned, 4000.0f, 5.0f);

    SlotEdits stale;
    stale.add (0, 6000.0f);
    rig->engine.editSlots (stale);
    const auto promised = suppressor.slotsToSave();
    EXPECT_FLOAT_EQ (promised.slot[0].freq, learned);
    EXPECT_EQ (promised.slot[1].locked, 1);
    EXPECT_FLOAT_EQ (promised.slot[1].freq, 6000.0f);

    runPaced (*rig, sine (4000.0, RATE, 2048, 0.2f), 512);
    EXPECT_FALSE (suppressor.isEditPending());
    EXPECT_EQ (suppressor.slots[0].getState(), SlotState::Locked);
    EXPECT_FLOAT_EQ (suppressor.slots[0].getFreq(), learned);
    EXPECT_EQ (suppressor.slots[1].getState(), SlotState::Locked);
    EXPECT_FLOAT_EQ (suppressor.slots[1].getFreq(), 6000.0f);
}

TEST (SlotEdits, AddedSlotsArePlacedWhenTakenAndMergeWithLaterEdits)
{
    // Slots 0 and 2 locked at 2 kHz and 2.2 kHz; then edits as the screen
    // would send them from an older copy of the slots.
    const auto made = [] (std::initializer_list<std::pair<char, float>> steps)
    {
        SlotEdits edits;
        size_t index = 0;
        for (const auto& [kind, hz] : steps)
        {
            if (kind == 'a')
                edits.add (index, hz);
            else if (kind == 'l')
                edits.lock (index, hz);
            else if (kind == 'f')
                edits.free (index, hz);
            ++index;
        }
        return edits;
    };
    const struct
    {
        const char* what;
        std::vector<SlotEdits> sent;
        float expected[4]; // 0: free
    } cases[] = {
        { "added into a free slot", { made ({ { '-', 0 }, { 'a', 3000 } }) }, { 2000, 3000, 2200, 0 } },
        { "added into a locked one: the next free", { made ({ { 'a', 3000 } }) }, { 2000, 3000, 2200, 0 } },
        { "two into locked ones: the free ones in order", { made ({ { 'a', 3000 }, { '-', 0 }, { 'a', 4000 } }) }, { 2000, 3000, 2200, 4000 } },
        { "more than are free: the rest dropped", { made ({ { 'a', 3000 }, { 'a', 4000 }, { 'a', 5000 }, { 'a', 6000 } }) }, { 2000, 4000, 2200, 6000 } },
        { "a free slot another edit names is not taken", { made ({ { 'a', 3000 }, { 'f', 0 }, { '-', 0 }, { 'a', 4000 } }) }, { 2000, 0, 2200, 4000 } },
        { "added, then moved before it was taken", { made ({ { '-', 0 }, { 'a', 3000 } }), made ({ { '-', 0 }, { 'l', 3500 } }) }, { 2000, 3500, 2200, 0 } },
        // While an added slot waits, the screen shows it where it would go.
        { "added where Learn locked, then moved where it shows", { made ({ { 'a', 3000 } }), made ({ { '-', 0 }, { 'l', 3500 } }) }, { 2000, 3500, 2200, 0 } },
        { "added where Learn locked, then freed where it shows", { made ({ { 'a', 3000 } }), made ({ { '-', 0 }, { 'f', 3000 } }) }, { 2000, 0, 2200, 0 } },
        { "added where Learn locked, then Learn's slot moved", { made ({ { 'a', 3000 } }), made ({ { 'l', 3500 } }) }, { 3500, 3000, 2200, 0 } },
        { "added, then freed before it was taken", { made ({ { '-', 0 }, { 'a', 3000 } }), made ({ { '-', 0 }, { 'f', 3000 } }) }, { 2000, 0, 2200, 0 } },
        { "freed, then a slot added into it before either was taken", { made ({ { 'f', 2000 } }), made ({ { 'a', 3000 } }) }, { 3000, 0, 2200, 0 } },
        { "a lock named by its slot still goes there", { made ({ { 'l', 3000 } }) }, { 3000, 0, 2200, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rig = cuttingEngine();
        auto& suppressor = rig->engine.suppressor;
        auto setUp = locking (0, 2000.0f);
        setUp.lock (2, 2200.0f);
        rig->engine.editSlots (setUp);
        run (*rig, sine (1000.0, RATE, 1024), 512);

        for (const auto& edits : c.sent)
            rig->engine.editSlots (edits);
        const auto promised = suppressor.slotsToSave();
        run (*rig, sine (1000.0, RATE, 1024), 512);
        EXPECT_FALSE (suppressor.isEditPending());
        for (size_t i = 0; i < 4; ++i)
        {
            const bool locked = c.expected[i] > 0.0f;
            EXPECT_EQ (suppressor.slots[i].getState() == SlotState::Locked, locked) << i;
            if (locked)
            {
                EXPECT_FLOAT_EQ (suppressor.slots[i].getFreq(), c.expected[i]) << i;
            }
            // What a save wrote while they waited is where they went.
            EXPECT_EQ (promised.slot[i].locked, locked ? 1 : 0) << i;
            if (locked)
            {
                EXPECT_FLOAT_EQ (promised.slot[i].freq, c.expected[i]) << i;
            }
        }
    }
}

TEST (SlotEdits, EditsMergedAsTheAudioThreadTakesThemAreTakenOnce)
{
    // A slot added and at once moved, over and over, while the audio thread
    // takes edits on every block: now and then it takes the added one just
    // as the move is merged with it. Taken again with the move, the added
    // slot would find its own slot locked and go into the next free one, a
    // second notch nobody asked for.
    auto rig = cuttingEngine (512);
    auto& suppressor = rig->engine.suppressor;
    const AudioThreadRunning audio (*rig, 512);
    const auto taken = [&suppressor]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (suppressor.isEditPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return ! suppressor.isEditPending();
    };

    int wrong = 0;
    for (int n = 0; n < 3000 && wrong == 0; ++n)
    {
        SlotEdits cleared;
        for (size_t i = 1; i < 4; ++i)
            cleared.free (i, 2000.0f);
        rig->engine.editSlots (cleared);
        ASSERT_TRUE (taken());

        // Waited for, the audio thread is at the start of a block: a while
        // of up to two blocks before the next edits, so they come at every
        // point of its block.
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds ((n * 7919) % 30000);
        while (std::chrono::steady_clock::now() < until)
        {
        }

        SlotEdits added, moved;
        added.add (1, 3000.0f);
        moved.lock (1, 3000.0f + 0.5f * (float) (n + 1));
        rig->engine.editSlots (added);
        rig->engine.editSlots (moved);
        ASSERT_TRUE (taken());
        const auto saved = suppressor.slotsToSave();
        wrong += saved.slot[1].locked != 1 || saved.slot[1].freq != moved.slot[1].freq || saved.slot[2].locked != 0
                 || saved.slot[3].locked != 0;
    }
    EXPECT_EQ (wrong, 0);
}

TEST (SlotEdits, AMovedNotchCutsAtItsNewPlaceWithinAStepAndWithoutAClick)
{
    // Two tones; the notch sits on the first at full depth, then moves to the second.
    constexpr double from = 3000.0, to = 4500.0;
    const auto tones = [] (size_t n, size_t offset)
    {
        std::vector<float> x (n);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = (double) (i + offset) / RATE;
            x[i] = (float) (0.3 * std::sin (twoPi * from * t) + 0.3 * std::sin (twoPi * to * t));
        }
        return x;
    };

    auto rig = cuttingEngine();
    rig->engine.editSlots (locking (0, (float) from));
    const auto settled = run (*rig, tones (96000, 0), 512);
    EXPECT_LT (amplitudeAt (settled, from, RATE, 48000, 48000), 0.3 * 0.05);

    rig->engine.editSlots (locking (0, (float) to));
    const auto moving = run (*rig, tones (24576, 96000), 512);

    // Within two steps (one to take the edit, one to fade) the cut has moved:
    // the first tone as the pedal plays it with no slot at all.
    auto plain = cuttingEngine();
    const auto uncut = amplitudeAt (run (*plain, tones (24576, 96000), 512), from, RATE, 2048, 8192);
    EXPECT_LT (amplitudeAt (moving, to, RATE, 2048, 8192), 0.3 * 0.05);
    EXPECT_NEAR (amplitudeAt (moving, from, RATE, 2048, 8192), uncut, uncut * 0.05);

    // No click, no ringing at the new place: the second tone fades out
    // under the moving notch and never rises above its own level on the way.
    const auto plainAt = amplitudeAt (run (*plain, tones (24576, 96000), 512), to, RATE, 2048, 8192);
    double loudest = 0.0;
    for (size_t start = 0; start + 256 <= 4096; start += 64)
        loudest = std::max (loudest, amplitudeAt (moving, to, RATE, start, 256));
    EXPECT_LT (loudest, plainAt * 1.05);
}

TEST (SlotEdits, ASlotSetByHandIsNotchedWhereItIsSetHoweverSmallTheMove)
{
    // Five fine nudges of a tenth of a hertz (Shift and an arrow key) from
    // 1500 Hz, where a Q 75 notch is 20 Hz wide: the cut is at 1500.5 Hz.
    auto rig = cuttingEngine();
    rig->engine.editSlots (locking (0, 1500.0f));
    run (*rig, sine (1000.0, RATE, 1024), 512);
    float hz = 1500.0f;
    for (int press = 0; press < 5; ++press)
    {
        hz += 0.1f;
        rig->engine.editSlots (locking (0, hz));
        run (*rig, sine (1000.0, RATE, 1024), 512);
        EXPECT_FLOAT_EQ (rig->engine.suppressor.slots[0].designedFreq, hz) << press;
    }
    run (*rig, sine (1000.0, RATE, 96000), 512); // the cut settles at the depth
    EXPECT_LT (settledGainDb (*rig, hz, RATE), -28.0);
}

TEST (SlotEdits, ANotchMovedOffAStrongResonanceLeavesNoRingingBehind)
{
    // A strong resonance in noise, cut 30 dB, then the notch jumps far away.
    // The old notch's memory holds the resonance; carried into a filter tuned
    // elsewhere it would ring out there. Faded over, the output's steps stay
    // those of the same signal through a pedal with no slot at all.
    const auto take = [] (size_t n)
    {
        auto x = whiteNoise (n, 0.2f, 7);
        const auto tone = sine (3000.0, RATE, n, 0.5f);
        for (size_t i = 0; i < n; ++i)
            x[i] += tone[i];
        return x;
    };
    const auto largestStep = [] (const std::vector<float>& x, size_t from, size_t length)
    {
        double largest = 0.0;
        for (size_t i = from; i < from + length; ++i)
            largest = std::max (largest, (double) std::abs (x[i] - x[i - 1]));
        return largest;
    };

    auto rig = cuttingEngine();
    auto plain = cuttingEngine();
    rig->engine.editSlots (locking (0, 3000.0f));
    const auto input = take (120000);
    const std::vector<float> first (input.begin(), input.begin() + 102400), second (input.begin() + 102400, input.end());
    run (*rig, first, 512);
    run (*plain, first, 512);
    rig->engine.editSlots (locking (0, 9000.0f));
    const auto moved = run (*rig, second, 512);
    const auto reference = run (*plain, second, 512);
    EXPECT_LE (largestStep (moved, 1, 4096), largestStep (reference, 1, 4096) * 1.02);
}
