// Tone stage measured with sines: the fixed bell, the high- and low-pass
// switches, the three EQ bands with the 3 kHz compensation, and the
// oversampler's delay when the 4x section runs.
#include "EngineFixture.h"

#include "dsp/BandFilter.h"
#include "dsp/TptFilter.h"

using namespace ozo::test;

namespace
{
const double rates[] = { 44100.0, 48000.0, 96000.0 };

// A fresh engine for each reading keeps filter state left by one measurement or setting out of the
// next.
double gainWith (double rate, const EngineSettings& settings, double freq)
{
    auto p = makeEngine (rate, 512);
    p->settings = settings;
    return settledGainDb (*p, freq, rate);
}

EngineSettings withHighPass (HighPass position)
{
    return settingsWith ([position] (auto& s) { s.highPass = position; });
}

EngineSettings withLowPass (LowPass position)
{
    return settingsWith ([position] (auto& s) { s.lowPass = position; });
}

// A lone bell measured the same way, for the bands' mutual influence.
double isolatedBellDb (float angular, float damping, float gainDb, double rate, double freq)
{
    BandFilter bell;
    bell.setSampleRate ((float) rate);
    bell.setBell (angular, damping, gainDb);
    // Two seconds of sine go in, and only the second one is measured, so the bell's start-up
    // transient has died away by then.
    const auto in = sine (freq, rate, (size_t) rate * 2);
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = bell.processSample (in[i]);
    // The last two arguments are the first sample measured and the number of samples. Dividing by
    // 0.25, the amplitude sine() gives by default, makes unity gain read as 0 dB.
    return 20.0 * std::log10 (amplitudeAt (out, freq, rate, (size_t) rate, (size_t) rate) / 0.25);
}
} // namespace

TEST (ToneStage, DefaultsCutTheFixedBellByOneAndAHalfDb)
{
    for (const double rate : rates)
    {
        EXPECT_NEAR (gainWith (rate, {}, 3121.0), -1.5, 0.05) << rate;
        // At 1 kHz only the outer skirt of the narrow 3121 Hz bell is left, hence 0 dB with a
        // wider tolerance than at the centre.
        EXPECT_NEAR (gainWith (rate, {}, 1000.0), 0.0, 0.15) << rate;
    }
}

TEST (ToneStage, BellFilterStaysStableAndHitsItsGainAtTheCentre)
{
    // The fixed bell and every EQ band at the rates they run at.
    struct Case
    {
        float angular, damping, gainDb;
        double rate, centreHz;
    };
    // The angular value is 2 pi times the centre (2 pi x 140 = 879.646) and damping is 1 / (2Q),
    // so 0.25 is Q 2 and 0.5 is Q 1. The fixed bell is tried at plain sample rates, the EQ bands
    // at four times one: 176400 is 4 x 44100.
    const Case cases[] = {
        { 19609.822f, 0.11111111f, -1.5f, 44100.0, 3121.0 }, { 19609.822f, 0.11111111f, -1.5f, 48000.0, 3121.0 },
        { 879.646f, 0.5f, 9.0f, 176400.0, 140.0 },           { 3298.6724f, 0.5f, -9.0f, 192000.0, 525.0 },
        { 37699.113f, 0.5f, 9.0f, 176400.0, 6000.0 },        { 18849.557f, 0.25f, -4.5f, 384000.0, 3000.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (isolatedBellDb (c.angular, c.damping, c.gainDb, c.rate, c.centreHz), c.gainDb, 0.02) << c.centreHz << " Hz at " << c.rate;
        // Far from its centre a bell must return to unity. The probe sits at 16 times the centre
        // if that is below half the rate, otherwise at a sixteenth: 140 Hz is checked at 2240 Hz,
        // but 3121 x 16 = 49936 is above 22050, so that bell is checked near 195 Hz.
        EXPECT_NEAR (isolatedBellDb (c.angular, c.damping, c.gainDb, c.rate, c.centreHz * 16.0 < c.rate / 2 ? c.centreHz * 16.0 : c.centreHz / 16.0), 0.0, 0.3);
    }
}

TEST (ToneStage, HighPassPositions)
{
    struct Case
    {
        HighPass position;
        double cornerHz;
        double octaveDownHz;  // two octaves below the corner
        // At a quarter of the corner, first order gives -10 log10 (1 + 4^2) = -12.30 dB and a
        // maximally flat second order gives -10 log10 (1 + 4^4) = -24.10 dB.
        double expectedTwoOctavesDb;
    };
    // 120 Hz first order falls 6 dB per octave; 80 and 50 Hz second order 12 dB.
    const Case cases[] = { { HighPass::hz120, 120.0, 30.0, -12.30 },
                           { HighPass::hz80, 80.0, 20.0, -24.10 },
                           { HighPass::hz50, 50.0, 12.5, -24.10 } };
    for (const double rate : rates)
        for (const auto& c : cases)
        {
            // Both orders are 3.01 dB down at their corner. The absolute gain will do here, with
            // no reading subtracted, because the fixed bell has next to no effect this far below
            // 3121 Hz.
            EXPECT_NEAR (gainWith (rate, withHighPass (c.position), c.cornerHz), -3.01, 0.1) << c.cornerHz << " at " << rate;
            EXPECT_NEAR (gainWith (rate, withHighPass (c.position), c.octaveDownHz), c.expectedTwoOctavesDb, 0.2);
        }
}

TEST (ToneStage, LowPassPositions)
{
    for (const double rate : rates)
    {
        for (const auto& [position, corner] : { std::pair { LowPass::khz8, 8000.0 }, std::pair { LowPass::khz10, 10000.0 } })
        {
            // The fixed bell still colours the octave below these corners, so each reading is
            // taken relative to the same frequency with the switch off.
            const double off = gainWith (rate, {}, corner);
            EXPECT_NEAR (gainWith (rate, withLowPass (position), corner) - off, -3.01, 0.1) << corner << " at " << rate;
            // An octave below the corner the analogue curve gives -10 log10 (1 + 1/16) = -0.26 dB.
            // Frequency warping makes the digital filter shallower at low rates, about -0.15 dB
            // for the 10 kHz position at 44.1 kHz, which the wide tolerance admits.
            EXPECT_NEAR (gainWith (rate, withLowPass (position), corner / 2) - gainWith (rate, {}, corner / 2), -0.26, 0.25);
        }
        // "Off" leaves the top end alone.
        EXPECT_NEAR (gainWith (rate, withLowPass (LowPass::off), 15000.0), gainWith (rate, {}, 15000.0), 1e-6);
    }
}

TEST (ToneStage, EqBandsAtTheirCentres)
{
    const double rate = 48000.0;
    // The EQ bells run at four times the engine's rate. The lone bells used as references below
    // need that same rate, or their skirts would be warped differently.
    const double osRate = rate * 4.0;
    struct Case
    {
        const char* name;
        // A pointer to member lets each row name the setting it moves; the loop writes it through
        // s.*c.band.
        float EngineSettings::*band;
        float db;
        double centreHz;
    };
    // A +9 dB high band is left out of the table, because the 3 kHz dip it brings also lowers the
    // reading at 6 kHz. It gets its own check further down.
    const Case cases[] = { { "low", &EngineSettings::eqLowDb, 9.0f, 140.0 },
                           { "low", &EngineSettings::eqLowDb, -9.0f, 140.0 },
                           { "mid", &EngineSettings::eqMidDb, 9.0f, 525.0 },
                           { "mid", &EngineSettings::eqMidDb, -9.0f, 525.0 },
                           { "high", &EngineSettings::eqHighDb, -9.0f, 6000.0 } };
    for (const auto& c : cases)
    {
        const double flat = gainWith (rate, {}, c.centreHz);
        const auto moved = settingsWith ([&c] (auto& s) { s.*c.band = c.db; });
        EXPECT_NEAR (gainWith (rate, moved, c.centreHz) - flat, c.db, 0.05) << c.name << " " << c.db;
    }

    // A boosted high band brings the 3 kHz dip (half its gain, Q 2) along;
    // a cut does not.
    const double flat3k = gainWith (rate, {}, 3000.0);
    // Filters in series add in dB, so taking away the high bell's own skirt at 3 kHz leaves just
    // the dip: 9 / 2 = 4.5 dB down.
    const double highAlone3k = isolatedBellDb (37699.113f, 0.5f, 9.0f, osRate, 3000.0);
    EXPECT_NEAR (gainWith (rate, settingsWith ([] (auto& s) { s.eqHighDb = 9.0f; }), 3000.0) - flat3k - highAlone3k, -4.5, 0.05);

    // The same sum from the other side: the dip's skirt reaches 6 kHz, so the boost there ends up
    // at 9 dB plus this negative amount.
    const double dipAt6k = isolatedBellDb (18849.557f, 0.25f, -4.5f, osRate, 6000.0);
    const double flat6k = gainWith (rate, {}, 6000.0);
    EXPECT_NEAR (gainWith (rate, settingsWith ([] (auto& s) { s.eqHighDb = 9.0f; }), 6000.0) - flat6k, 9.0 + dipAt6k, 0.05);

    // With a cut, the high bell's skirt alone must explain the change at 3 kHz; a dip added by
    // mistake would show as a further offset.
    const double cutAlone3k = isolatedBellDb (37699.113f, 0.5f, -9.0f, osRate, 3000.0);
    EXPECT_NEAR (gainWith (rate, settingsWith ([] (auto& s) { s.eqHighDb = -9.0f; }), 3000.0) - flat3k, cutAlone3k, 0.05);
}

TEST (ToneStage, SmallEqMovesKeepTheirCoefficients)
{
    auto p = makeEngine (48000.0, 512);
    p->settings.eqMidDb = 4.5f;
    run (*p, sine (500.0, 48000.0, 512), 512);
    const float g = p->engine.toneStage.eqMidBand[0].g;
    const float a = p->engine.toneStage.eqMidBand[0].A;
    // Index 1 is the mid band. A single 512-sample run must be enough for the stage to take the
    // new gain in full.
    EXPECT_NEAR (p->engine.toneStage.lastEqDb[1], 4.5f, 1e-5f);

    // One step of the knob is 0.009 dB: applied. The same value again: nothing to do.
    p->settings.eqMidDb = 4.509f;
    run (*p, sine (500.0, 48000.0, 512), 512);
    EXPECT_NE (p->engine.toneStage.eqMidBand[0].A, a);
    // Here g must stay identical to the last bit, since neither the centre frequency nor the rate
    // has moved; the gain change shows in A.
    EXPECT_EQ (p->engine.toneStage.eqMidBand[0].g, g);
}

TEST (ToneStage, StereoAndMonoAgreeBitForBit)
{
    // The stereo path shares registers between the channels; it must not
    // change a single sample against the one-channel path.
    const auto input = whiteNoise (48000, 0.6f, 31);
    for (const bool tubeOn : { false, true })
    {
        auto stereo = makeEngine (48000.0, 512, 2);
        auto mono = makeEngine (48000.0, 512, 1);
        for (auto* p : { stereo.get(), mono.get() })
        {
            // All three bands are moved, and the high one is boosted so that the 3 kHz dip joins
            // the compared path as well.
            p->settings.eqLowDb = 3.6f;
            p->settings.eqMidDb = -5.4f;
            p->settings.eqHighDb = 6.3f;
            p->settings.tubo = tubeOn ? 7.5f : 0.0f;
            p->settings.routing = Routing::post;
        }
        const auto a = run (*stereo, input, 512);
        const auto b = run (*mono, input, 512);
        // An assertion stops at the first differing sample, which is the useful one: later
        // differences may just follow from the filters' memory.
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << "sample " << i << (tubeOn ? " with the tube" : "");
    }
}

TEST (ToneStage, SwitchFilterIsJucesStateVariableFilterBitForBit)
{
    // The switches' filter repeats juce::dsp::StateVariableTPTFilter's design
    // and arithmetic inline: every sample the same, through a re-prepare at
    // another rate and a cutoff change too.
    const auto input = whiteNoise (6000, 0.7f, 12);
    for (const bool high : { true, false })
        for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
            for (const float cutoff : { 50.0f, 80.0f, 8000.0f, 10000.0f })
            {
                // Cutoffs too close to half the rate are left out. At 22050 Hz the limit is 9922.5
                // Hz, so 8 kHz is tested and 10 kHz is skipped.
                if (cutoff >= 0.45 * rate)
                    continue;
                juce::dsp::StateVariableTPTFilter<float> reference;
                reference.prepare ({ rate, 512, 1 });
                reference.setType (high ? juce::dsp::StateVariableTPTFilterType::highpass : juce::dsp::StateVariableTPTFilterType::lowpass);
                TptFilter filter;
                filter.prepare (rate);
                filter.type = high ? TptFilter::Type::highPass : TptFilter::Type::lowPass;

                for (size_t i = 0; i < input.size(); ++i)
                {
                    // The cutoff is set at the start and lowered to three quarters at sample 4000,
                    // for example 80 to 60 Hz, while the filter still holds signal.
                    if (i == 0 || i == 4000)
                    {
                        const float hz = i == 0 ? cutoff : cutoff * 0.75f;
                        reference.setCutoffFrequency (hz);
                        filter.setCutoff (hz);
                    }
                    if (i == 2000)
                    {
                        // No cutoff is set after this, so both filters must keep the old one and
                        // work out their coefficients again for the doubled rate. JUCE's prepare
                        // also clears the filter's memory, which ours has to match.
                        reference.prepare ({ rate * 2.0, 512, 1 });
                        filter.prepare (rate * 2.0);
                    }
                    // Exact equality ties TptFilter to JUCE's order of operations: a rearrangement
                    // that is equal on paper can round differently and fail here.
                    ASSERT_EQ (filter.processSample (input[i]), reference.processSample (0, input[i]))
                        << (high ? "high" : "low") << "-pass " << cutoff << " Hz at " << rate << ", sample " << i;
                }
            }
}
