// Every path the output can take carries the 60 samples hosts are told, the
// tone section switches without clicks or old audio, and a burst of absurd
// samples does not silence the plug-in.
#include "EngineFixture.h"

using namespace ozo::test;

namespace
{
constexpr int REPORTED_LATENCY = 60;

std::unique_ptr<EngineRig> makeWith (const EngineSettings& settings, double rate = 48000.0, int block = 512, int channels = 2)
{
    auto p = makeEngine (rate, block, channels);
    p->settings = settings;
    return p;
}

void lockSlot (EngineRig& p, size_t index, float freqHz)
{
    auto& slot = p.engine.suppressor.slots[index];
    slot.setFreq (freqHz);
    slot.setState (SlotState::Locked);
}

// The largest step of the output's second difference: a click stands out of
// a steady tone's own curvature.
double largestCurvature (const std::vector<float>& x, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t i = from + 2; i < to; ++i)
        largest = std::max (largest, std::abs ((double) x[i] - 2.0 * x[i - 1] + x[i - 2]));
    return largest;
}
} // namespace

TEST (Latency, EveryPathCarriesTheReportedLatency)
{
    struct Case
    {
        const char* name;
        EngineSettings settings;
        double expected; // the section's filters delay by 59.5, whole-sample paths by 60
        double tolerance; // moved bells add their own phase
    };
    const Case cases[] = {
        { "defaults, section skipped", {}, 60.0, 0.05 },
        { "POST, section skipped", settingsWith ([] (auto& s) { s.routing = Routing::post; }), 60.0, 0.05 },
        { "one EQ step", settingsWith ([] (auto& s) { s.eqMidDb = 0.009f; }), 59.5, 0.05 },
        { "EQ moved", settingsWith ([] (auto& s) { s.eqLowDb = 3.6f; s.eqHighDb = -2.7f; }), 59.5, 0.15 },
        { "Tubo on", settingsWith ([] (auto& s) { s.tubo = 3.0f; }), 59.5, 0.05 },
        { "bypass", settingsWith ([] (auto& s) { s.bypass = true; }), 60.0, 0.001 },
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 32, 512 })
            for (const auto& c : cases)
            {
                auto p = makeWith (c.settings, rate, block);
                EXPECT_EQ (p->engine.getLatencySamples(), REPORTED_LATENCY);
                const auto in = whiteNoise (24000, 0.25f, 11);
                const auto out = run (*p, in, block);
                EXPECT_NEAR (delayByCrossCorrelation (in, out, 200, 4000, 16000), c.expected, c.tolerance)
                    << c.name << " at " << rate << " Hz, block " << block;
            }
}

TEST (Latency, BypassIsTheInputDelayedBitForBit)
{
    auto p = makeWith (settingsWith ([] (auto& s) { s.tubo = 10.0f; s.eqHighDb = 6.3f; s.routing = Routing::post; }), 44100.0, 256);
    const auto warm = whiteNoise (4096, 0.5f, 3);
    run (*p, warm, 256);

    p->settings.bypass = true;
    const auto in = whiteNoise (3000, 0.5f, 4);
    const auto out = run (*p, in, 100);
    // From the first bypassed sample on: what came in 60 samples before.
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float expected = i < (size_t) REPORTED_LATENCY ? warm[warm.size() - (size_t) REPORTED_LATENCY + i] : in[i - (size_t) REPORTED_LATENCY];
        ASSERT_EQ (out[i], expected) << i;
    }
}

TEST (Latency, DeltaListeningIsDelayedLikeTheRest)
{
    // An impulse through the delta path: nothing before the latency, the
    // removed part from exactly there.
    for (const bool post : { false, true })
    {
        auto p = makeWith (settingsWith ([post] (auto& s) { s.delta = true; s.routing = post ? Routing::post : Routing::pre; }), 48000.0, 128);
        lockSlot (*p, 0, 3000.0f);
        run (*p, std::vector<float> (48000, 0.0f), 128); // the cut fades in
        std::vector<float> impulse (1024, 0.0f);
        impulse[0] = 1.0f;
        const auto out = run (*p, impulse, 128);
        for (int i = 0; i < REPORTED_LATENCY; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << i;
        EXPECT_NE (out[(size_t) REPORTED_LATENCY], 0.0f);
    }
}

TEST (Latency, SwitchingMovesTheOutputByAtMostHalfASample)
{
    // A steady 1 kHz tone; the delay is read from its phase before and after
    // each switch, well clear of the fade.
    struct Case
    {
        const char* name;
        float EngineSettings::*knob;
        float before, after;
    };
    const Case cases[] = {
        { "EQ leaves flat", &EngineSettings::eqLowDb, 0.0f, 0.009f },
        { "EQ back to flat", &EngineSettings::eqLowDb, 0.009f, 0.0f },
        { "Tubo across 0.01", &EngineSettings::tubo, 0.0f, 0.1f },
        { "Tubo back to 0", &EngineSettings::tubo, 0.1f, 0.0f },
    };
    const double rate = 48000.0, freq = 1000.0;
    for (const auto& c : cases)
    {
        auto p = makeEngine (rate, 64);
        p->settings.*c.knob = c.before;
        const auto in = sine (freq, rate, 96000, 0.25f);
        const std::vector<float> first (in.begin(), in.begin() + 48000), second (in.begin() + 48000, in.end());
        auto out = run (*p, first, 64);
        p->settings.*c.knob = c.after;
        const auto later = run (*p, second, 64);
        out.insert (out.end(), later.begin(), later.end());

        const auto phaseAt = [&] (size_t from)
        {
            double re = 0.0, im = 0.0;
            for (size_t i = from; i < from + 4800; ++i)
            {
                const double phase = twoPi * freq * (double) i / rate;
                re += out[i] * std::cos (phase);
                im += out[i] * std::sin (phase);
            }
            return std::atan2 (re, im);
        };
        double moved = (phaseAt (40000) - phaseAt (56000)) / (twoPi * freq / rate);
        EXPECT_LE (std::abs (moved), 0.5 + 0.02) << c.name;
    }
}

TEST (Latency, ToneCrossingTheSwitchHasNoClick)
{
    // The section switches on and off under a steady tone at every host block
    // size: the output's curvature never rises above the tone's own.
    for (const int block : { 16, 64, 512 })
        for (const double freq : { 1000.0, 5000.0 })
        {
            auto p = makeEngine (48000.0, block);
            const auto in = sine (freq, 48000.0, 48000, 0.5f);
            std::vector<float> out;
            for (int part = 0; part < 6; ++part)
            {
                p->settings.eqMidDb = part % 2 == 1 ? 0.009f : 0.0f;
                const std::vector<float> piece (in.begin() + part * 8000, in.begin() + (part + 1) * 8000);
                const auto processed = run (*p, piece, block);
                out.insert (out.end(), processed.begin(), processed.end());
            }
            const double steady = largestCurvature (out, 2000, 7000);
            EXPECT_LT (largestCurvature (out, 7000, out.size()), 1.02 * steady) << freq << " Hz, block " << block;
        }
}

TEST (Latency, SectionSwitchedOnAfterSilencePlaysNoOldAudio)
{
    // Noise through the running section, a second of silence with the EQ
    // flat, then one EQ step while the silence goes on.
    for (const int block : { 32, 512 })
    {
        auto p = makeWith (settingsWith ([] (auto& s) { s.eqLowDb = 4.5f; s.tubo = 2.0f; }), 48000.0, block);
        run (*p, whiteNoise (48000, 0.7f, 5), block);
        p->settings.eqLowDb = 0.0f;
        p->settings.tubo = 0.0f;
        run (*p, std::vector<float> (48000, 0.0f), block);
        p->settings.eqLowDb = 0.009f;
        const auto out = run (*p, std::vector<float> (4800, 0.0f), block);
        double peak = 0.0;
        for (const float x : out)
            peak = std::max (peak, (double) std::abs (x));
        EXPECT_LT (peak, 1e-6) << "block " << block; // -120 dBFS
    }
}

TEST (Latency, HugeFiniteBurstLeavesNoTrace)
{
    // 0.1 s at 3e38 (finite, but overflowing after any gain), then a clean sine.
    for (const float burst : { 3.0e38f, -3.0e38f, 1.0e30f, 2.0e5f })
    {
        const auto settings = settingsWith ([] (auto& s) { s.eqLowDb = 2.7f; s.tubo = 5.0f; s.routing = Routing::post; });
        auto p = makeWith (settings, 48000.0, 480);
        auto reference = makeWith (settings, 48000.0, 480);
        run (*p, std::vector<float> (4800, burst), 480);
        const auto tone = sine (3200.0, 48000.0, 48000 * 5, 0.3f);
        p->engine.learner.learnRequested = true;
        reference->engine.learner.learnRequested = true;
        const auto out = runPaced (*p, tone, 480);
        const auto expected = runPaced (*reference, tone, 480);

        for (const float x : out)
            ASSERT_TRUE (std::isfinite (x)) << burst;
        // The first chunk after the burst already sounds like a fresh instance.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1e-6f) << burst << " at " << i;
        EXPECT_EQ (p->engine.suppressor.slots[0].getState(), SlotState::Locked) << burst;
        EXPECT_NEAR (p->engine.suppressor.slots[0].getFreq(), 3200.0f, 3.0f) << burst;
    }
}

TEST (Latency, OrdinaryLoudInputIsProcessedNotSilenced)
{
    // +40 dBFS is absurdly hot for a guitar but still a signal.
    auto p = makeEngine (48000.0, 512);
    const auto out = run (*p, sine (1000.0, 48000.0, 48000, 100.0f), 512);
    EXPECT_NEAR (rms (out, 24000, 24000), 100.0 / std::sqrt (2.0), 1.0);
}
