// Garbage from upstream must not poison the plug-in, and extreme but finite
// input must stay finite and bounded.
#include "EngineFixture.h"

#include <limits>

using namespace ozo::test;

// Two identically configured engines are compared: one receives a block with a single bad sample,
// the other a silent block of equal length, then both receive the same tone. Any lasting
// difference therefore comes from the bad sample.
TEST (Robustness, NonFiniteInputDoesNotPoisonLaterChunks)
{
    const float poisons[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (const float poison : poisons)
    {
        // Tube, EQ, POST and a locked slot: every memory the chain has is in use.
        const auto configured = []
        {
            auto rig = makeEngine (48000.0, 256);
            rig->settings.tubo = 6.0f;
            rig->settings.eqHighDb = 3.6f;
            rig->settings.routing = Routing::post;
            rig->engine.suppressor.slots[0].setState (SlotState::Locked);
            rig->engine.suppressor.slots[0].setFreq (3000.0f);
            return rig;
        };
        auto p = configured();
        auto reference = configured();

        auto bad = sine (440.0, 48000.0, 256);
        // One bad sample among 256 finite ones, in a single block, so the output check below
        // covers the samples before it as well as after it.
        bad[100] = poison;
        const auto badOut = run (*p, bad, 256);
        for (const float y : badOut)
            ASSERT_TRUE (std::isfinite (y));

        const auto tone = sine (440.0, 48000.0, 48000);
        const auto out = run (*p, tone, 256);
        for (const float y : out)
            ASSERT_TRUE (std::isfinite (y));
        EXPECT_GT (p->engine.inputMeter.levelDb.load(), -20.0f) << "the meter recovers too";

        // Once the filters have forgotten the cleared chunk, the sound is the same.
        run (*reference, std::vector<float> (256, 0.0f), 256);
        const auto expected = run (*reference, tone, 256);
        // The comparison starts at 24000, half a second into the tone at 48 kHz, which leaves the
        // filters time to settle.
        for (size_t i = 24000; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1e-4f);
    }
}

TEST (Robustness, LearningStillWorksAfterNonFiniteInput)
{
    auto p = makeEngine (48000.0, 512);
    auto bad = std::vector<float> (2048, std::numeric_limits<float>::quiet_NaN());
    run (*p, bad, 512);
    // Lets the analysis ring drain before learning is requested, so the NaNs are not still queued
    // ahead of the tone. The wait gives up after 200 sleeps of 5 ms, about one second.
    for (int wait = 0; wait < 200 && p->engine.learner.analysisRing.available() > 0; ++wait)
        juce::Thread::sleep (5);

    p->engine.learner.learnRequested = true;
    const auto tone = sine (4000.0, 48000.0, (size_t) (48000 * 1.5), 0.3f);
    juce::AudioBuffer<float> buffer (2, 512);
    // Whole blocks only: 72000 samples give 140 blocks, and the last 320 samples are not played.
    for (size_t start = 0; start + 512 <= tone.size(); start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, tone[start + (size_t) i]);
        p->process (buffer);
        letAnalyzerKeepUp (*p);
    }
    EXPECT_EQ (p->engine.suppressor.slots[0].getState(), SlotState::Locked);
    // At 48 kHz a 2048-point bin is 23.44 Hz wide, and 4000 Hz falls at bin 170.67. The nearest
    // bin centre, about 4007.8 Hz, would miss this tolerance, so the frequency has to be resolved
    // between bins.
    EXPECT_NEAR (p->engine.suppressor.slots[0].getFreq(), 4000.0f, 5.0f);
}

TEST (Robustness, ExtremeFiniteInputStaysFiniteAndBounded)
{
    const double rate = 48000.0;
    std::vector<std::pair<const char*, std::vector<float>>> signals;
    signals.push_back ({ "+24 dBFS noise", whiteNoise (48000, 15.85f, 3) });
    signals.push_back ({ "DC", std::vector<float> (48000, 1.0f) });
    std::vector<float> square (48000);
    // The sign flips every 55 samples, a period of 110, or about 436 Hz.
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 55) % 2 == 0 ? 1.0f : -1.0f;
    signals.push_back ({ "full-scale square", square });
    std::vector<float> impulse (48000, 0.0f);
    impulse[100] = 1.0f;
    signals.push_back ({ "impulse", impulse });

    for (const float eqDb : { -9.0f, 9.0f })
        for (const auto& [what, signal] : signals)
        {
            // A new engine for each signal and EQ setting, so no filter state carries over between
            // cases.
            auto p = makeEngine (rate, 512);
            p->settings.tubo = 10.0f;
            p->settings.inputGainDb = 15.0f;
            // Input and output gain add up to 30 dB, about 31.6 times. Applied linearly, that
            // alone would take a 15.85 peak to about 500, well over the limit of 100 checked
            // below.
            p->settings.outputGainDb = 15.0f;
            p->settings.eqLowDb = p->settings.eqMidDb = p->settings.eqHighDb = eqDb;
            const auto out = run (*p, signal, 512);
            for (const float y : out)
            {
                ASSERT_TRUE (std::isfinite (y)) << what;
                ASSERT_LT (std::abs (y), 100.0f) << what;
            }
        }
}
