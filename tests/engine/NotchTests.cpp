// The suppressor's notches measured with sines against an engine with no
// locked slot, so everything else in the chain cancels out.
#include "EngineFixture.h"
#include "engine/SuppressorResponse.h"

#include <limits>

using namespace ozo::test;

namespace
{
std::unique_ptr<EngineRig> withLockedSlot (double rate, float slotHz, const EngineSettings& settings)
{
    auto p = makeEngine (rate, 512);
    p->engine.learner.stop();
    p->settings = settings;
    if (slotHz > 0.0f)
    {
        p->engine.suppressor.slots[2].setState (SlotState::Locked);
        p->engine.suppressor.slots[2].setFreq (slotHz);
    }
    // Let the cut fade in fully (0.95 per chunk) before measuring.
    run (*p, std::vector<float> (512 * 400, 0.0f), 512);
    return p;
}

double cutDb (double rate, float slotHz, double probeHz, const EngineSettings& settings)
{
    auto plain = withLockedSlot (rate, 0.0f, settings);
    auto cut = withLockedSlot (rate, slotHz, settings);
    return settledGainDb (*cut, probeHz, rate) - settledGainDb (*plain, probeHz, rate);
}
} // namespace

TEST (Notch, DepthAndSelectivity)
{
    struct Case
    {
        double rate;
        float depthDb;
        double probeRatio;
        double expectedDb, toleranceDb;
    };
    const Case cases[] = {
        { 48000.0, 0.0f, 1.0, 0.0, 0.001 },      // depth 0: nothing cut
        { 48000.0, -30.0f, 1.0, -30.0, 0.3 },
        { 44100.0, -15.0f, 1.0, -15.0, 0.1 },
        { 96000.0, -30.0f, 1.0, -30.0, 0.3 },
        { 48000.0, -30.0f, 1.01, -1.6, 0.15 },   // Q 75: 1 % away barely touched
        { 48000.0, -30.0f, 1.05, -0.08, 0.02 },
        { 48000.0, -30.0f, 2.0, 0.0, 0.001 },    // an octave away: nothing
        { 48000.0, -30.0f, 0.5, 0.0, 0.001 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (cutDb (c.rate, 3000.0f, 3000.0 * c.probeRatio, settingsWith ([&c] (auto& s) { s.depthDb = c.depthDb; })),
                     c.expectedDb, c.toleranceDb)
            << c.rate << " Hz, depth " << c.depthDb << " dB, probe x" << c.probeRatio;
}

TEST (Notch, PostRoutingCutsTwice)
{
    for (const auto routing : { Routing::post, Routing::pre })
    {
        const auto settings = settingsWith ([routing] (auto& s) { s.depthDb = -15.0f; s.routing = routing; });
        EXPECT_NEAR (cutDb (48000.0, 5000.0f, 5000.0, settings), routing == Routing::post ? -30.0 : -15.0, 0.3);
    }
}

TEST (Notch, DeltaPlaysTheRemovedPartNineDbUp)
{
    // Delta forces -24 dB whatever the depth: the centre comes out at
    // +9 dB x (1 - 10^(-24/20)), and far from the notch there is nothing.
    for (const float depthDb : { 0.0f, -30.0f })
    {
        auto p = withLockedSlot (48000.0, 4000.0f, settingsWith ([depthDb] (auto& s) { s.depthDb = depthDb; s.delta = true; }));
        EXPECT_NEAR (p->engine.suppressor.slots[2].getGain(), std::pow (10.0f, -24.0f / 20.0f), 1e-4f);
        const double expected = 20.0 * std::log10 (2.8183829 * (1.0 - std::pow (10.0, -24.0 / 20.0)));
        EXPECT_NEAR (settledGainDb (*p, 4000.0, 48000.0), expected, 0.05) << "depth " << depthDb;
        EXPECT_LT (settledGainDb (*p, 1000.0, 48000.0), -35.0) << "two octaves away only the notch's skirt remains";
    }
}

TEST (Notch, RedesignOnlyBeyondHalfAHertzAndLowFrequenciesAtTwoKilohertz)
{
    ResonanceSlot slot;
    slot.setFreq (3000.0f);
    SlotTracking::designNotch (slot, 48000.0);
    const float b1 = slot.preSection[0].b1;
    EXPECT_EQ (slot.designedFreq, 3000.0f);

    slot.setFreq (3000.5f);
    SlotTracking::designNotch (slot, 48000.0);
    EXPECT_EQ (slot.preSection[1].b1, b1);
    slot.setFreq (3000.6f);
    SlotTracking::designNotch (slot, 48000.0);
    EXPECT_NE (slot.postSection[1].b1, b1);
    EXPECT_EQ (slot.postSection[1].b1, slot.preSection[0].b1) << "all four sections share the coefficients";

    for (const float low : { 0.0f, 150.0f, 200.0f })
    {
        ResonanceSlot s;
        s.setFreq (low);
        SlotTracking::designNotch (s, 48000.0);
        EXPECT_EQ (s.designedFreq, 2000.0f);
        EXPECT_EQ (s.getFreq(), low);
    }
    // At or above half the sample rate the notch would be unstable, and
    // there is nothing there to cut: the sections pass everything.
    for (const float high : { 24000.0f, 30000.0f, std::numeric_limits<float>::infinity() })
    {
        ResonanceSlot s;
        s.preSection[0].setNotch (3000.0f, 48000.0f);
        s.preSection[0].s1 = 0.5f;
        s.setFreq (high);
        SlotTracking::designNotch (s, 48000.0);
        for (const auto& section : { s.preSection[0], s.preSection[1], s.postSection[0], s.postSection[1] })
        {
            EXPECT_EQ (section.b0, 1.0f) << high;
            EXPECT_EQ (section.b1, 0.0f) << high;
            EXPECT_EQ (section.b2, 0.0f) << high;
            EXPECT_EQ (section.a1, 0.0f) << high;
            EXPECT_EQ (section.a2, 0.0f) << high;
            EXPECT_EQ (section.s1, 0.0f) << high;
        }
        EXPECT_EQ (s.getFreq(), high);
    }

    // A slot learned at 48 kHz near the top of the band, then run at 22.05
    // kHz: stable, and it cuts nothing (its notch used to go to 2 kHz, cut
    // to the depth there).
    auto p = makeEngine (22050.0, 256);
    p->engine.suppressor.slots[0].setState (SlotState::Locked);
    p->engine.suppressor.slots[0].setFreq (11500.0f);
    for (const float y : run (*p, whiteNoise (22050, 0.5f), 256))
        ASSERT_TRUE (std::isfinite (y));
    const auto deep = settingsWith ([] (auto& s) { s.depthDb = -30.0f; });
    for (const double probeHz : { 2000.0, 5000.0, 10000.0 })
        EXPECT_NEAR (cutDb (22050.0, 11500.0f, probeHz, deep), 0.0, 0.001) << probeHz << " Hz";
    EXPECT_NEAR (cutDb (22050.0, 10000.0f, 10000.0, deep), -30.0, 0.3) << "below half the rate it cuts as ever";
    // And the screen's curve draws what the notch does.
    SlotRecords records;
    records.slot[0] = { 1, 11500.0f, 0.0316f };
    for (const float probeHz : { 2000.0f, 5000.0f, 10000.0f })
        EXPECT_EQ (suppressorResponseDb (records, false, 22050.0, probeHz), 0.0f) << probeHz << " Hz";
}

TEST (Notch, MonoUsesOnlyTheFirstSections)
{
    auto p = makeEngine (48000.0, 256, 1);
    p->engine.learner.stop();
    p->engine.suppressor.slots[0].setState (SlotState::Locked);
    p->settings.depthDb = -30.0f;
    run (*p, sine (2000.0, 48000.0, 48000), 256);
    EXPECT_NE (p->engine.suppressor.slots[0].preSection[0].s1, 0.0f);
    EXPECT_EQ (p->engine.suppressor.slots[0].preSection[1].s1, 0.0f);
    EXPECT_EQ (p->engine.suppressor.slots[0].postSection[0].s1, 0.0f) << "the post pass runs only in POST routing";
}

TEST (Notch, TransparentSlotsAdvanceExactlyAsSingleSections)
{
    // While no slot cuts, the four sections run side by side; their memories
    // must be exactly those of sections run one by one on the same signal.
    auto p = makeEngine (48000.0, 256);
    p->engine.learner.stop();
    const float freqs[4] = { 2100.0f, 3300.0f, 5200.0f, 9100.0f };
    for (size_t k = 0; k < 4; ++k)
        p->engine.suppressor.slots[k].setFreq (freqs[k]);

    const auto input = whiteNoise (4096, 0.5f, 8);
    run (*p, input, 256);

    for (size_t k = 0; k < 4; ++k)
    {
        NotchSection reference;
        reference.setNotch (freqs[k], 48000.0f);
        for (const float x : input)
            reference.processSample (x);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (p->engine.suppressor.slots[k].preSection[ch].s1, reference.s1) << "slot " << k;
            EXPECT_EQ (p->engine.suppressor.slots[k].preSection[ch].s2, reference.s2) << "slot " << k;
        }
    }
}
