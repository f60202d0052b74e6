// Every sample rate a host may offer, with every switch position and every
// knob at its ends: the output stays finite and sane.
#include "EngineFixture.h"

using namespace ozo::test;

TEST (SampleRates, EveryRateAndSettingGivesFiniteOutput)
{
    // Below 8 kHz too: the pedal is made for 8 to 384 kHz, but a host may prepare it lower.
    const double rates[] = { 1000.0, 2000.0, 4000.0, 6000.0, 8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0,
                             48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    // The knobs at one end or the other; delta listening and POST with locked slots.
    const std::vector<EngineSettings> ends = {
        {},
        settingsWith ([] (auto& s)
        {
            s.inputGainDb = s.outputGainDb = 15.0f;
            s.eqLowDb = s.eqMidDb = s.eqHighDb = 9.0f;
            s.tubo = 10.0f;
            s.depthDb = -30.0f;
            s.routing = Routing::post;
        }),
        settingsWith ([] (auto& s)
        {
            s.inputGainDb = s.outputGainDb = -15.0f;
            s.eqLowDb = s.eqMidDb = s.eqHighDb = -9.0f;
            s.tubo = 0.1f;
            s.depthDb = -15.0f;
        }),
        settingsWith ([] (auto& s)
        {
            s.delta = true;
            s.routing = Routing::post;
            s.eqHighDb = 9.0f;
        }),
    };
    for (const double rate : rates)
        for (int hpf = 0; hpf < 3; ++hpf)
            for (int lpf = 0; lpf < 3; ++lpf)
                for (const auto& settings : ends)
                {
                    auto p = makeEngine (rate, 512);
                    p->engine.learner.stop();
                    p->settings = settings;
                    p->settings.highPass = (HighPass) hpf;
                    p->settings.lowPass = (LowPass) lpf;
                    // Slots at ordinary places and above this rate's Nyquist frequency.
                    const float slotHz[4] = { 1600.0f, 3000.0f, 11000.0f, 20000.0f };
                    for (size_t i = 0; i < 4; ++i)
                    {
                        p->engine.suppressor.slots[i].setState (SlotState::Locked);
                        p->engine.suppressor.slots[i].setFreq (slotHz[i]);
                    }
                    auto in = whiteNoise (8192, 0.5f, 5);
                    const auto tone = sine (0.3 * rate, rate, in.size(), 0.5f);
                    for (size_t i = 0; i < in.size(); ++i)
                        in[i] += tone[i];
                    const auto out = run (*p, in, 512);
                    double peak = 0.0;
                    bool finite = true;
                    for (const float x : out)
                    {
                        finite = finite && std::isfinite (x);
                        peak = std::max (peak, (double) std::abs (x));
                    }
                    ASSERT_TRUE (finite) << rate << " Hz, HPF " << hpf << ", LPF " << lpf << ", settings " << (&settings - ends.data());
                    EXPECT_LT (peak, 200.0) << rate << " Hz, HPF " << hpf << ", LPF " << lpf << ", settings " << (&settings - ends.data());
                    // Below 8 kHz no notch fits under the Nyquist frequency, so delta listening is silent.
                    if (rate >= 8000.0)
                    {
                        EXPECT_GT (peak, 1e-4) << rate << " Hz, HPF " << hpf << ", LPF " << lpf << ", settings " << (&settings - ends.data());
                    }
                }
}

TEST (SampleRates, FiltersAboveTheSpectrumAreLeftOut)
{
    // At 16 kHz neither low-pass has anything above it to cut: both positions
    // sound as Off, sample for sample; at 22.05 kHz the 10 kHz one still cuts.
    const auto in = whiteNoise (16000, 0.5f, 9);
    const auto render = [&in] (double rate, LowPass lpf)
    {
        auto p = makeEngine (rate, 256);
        p->settings.lowPass = lpf;
        return run (*p, in, 256);
    };
    const auto off = render (16000.0, LowPass::off);
    EXPECT_EQ (render (16000.0, LowPass::khz8), off);
    EXPECT_EQ (render (16000.0, LowPass::khz10), off);

    auto p = makeEngine (22050.0, 512);
    p->settings.lowPass = LowPass::khz10;
    EXPECT_LT (settledGainDb (*p, 10500.0, 22050.0), -3.0);

    // The fixed 3121 Hz bell at 6 kHz: left out rather than blown up.
    auto low = makeEngine (6000.0, 256);
    EXPECT_NEAR (settledGainDb (*low, 1000.0, 6000.0, 256), 0.0, 0.3);
}
