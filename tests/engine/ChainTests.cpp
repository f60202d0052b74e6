// The chunk's order and routings: bypass, surplus channels, delta listening,
// gains, meters and mono.
#include "EngineFixture.h"

using namespace ozo::test;

namespace
{
void fill (juce::AudioBuffer<float>& buffer, juce::int64 randomSeed)
{
    juce::Random random (randomSeed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
}
} // namespace

TEST (Chain, BypassPassesDelayedInputBitExactAndTouchesNoState)
{
    auto p = makeEngine (44100.0, 512);
    p->settings.inputGainDb = 12.0f;
    p->settings.tubo = 10.0f;
    p->settings.eqHighDb = 6.3f;
    p->settings.routing = Routing::post;
    p->settings.highPass = HighPass::hz120;
    p->settings.lowPass = LowPass::khz8;

    // Warm up so the meters hold a level, then open a learning window.
    juce::AudioBuffer<float> warm (2, 512);
    fill (warm, 1);
    p->process (warm);
    const float inLevel = p->engine.inputMeter.levelDb.load();
    const float outLevel = p->engine.outputMeter.levelDb.load();
    const int queued = p->engine.learner.analysisRing.writeIndex.load();
    p->engine.learner.learnRequested = true;

    // Everything fed so far, per channel: the bypassed output is exactly
    // this, 60 samples (the reported latency) later.
    std::vector<float> fed[2];
    fill (warm, 1); // the warm-up's input again: processing replaced it
    for (int ch = 0; ch < 2; ++ch)
        fed[ch].assign (warm.getReadPointer (ch), warm.getReadPointer (ch) + 512);

    p->settings.bypass = true;
    for (const int n : { 512, 1000, 7 })
    {
        juce::AudioBuffer<float> buffer (2, n);
        fill (buffer, n);
        const size_t offset = fed[0].size();
        for (int ch = 0; ch < 2; ++ch)
            fed[ch].insert (fed[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        p->process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), fed[ch][offset + (size_t) i - 60]);
    }
    EXPECT_EQ (p->engine.inputMeter.levelDb.load(), inLevel);
    EXPECT_EQ (p->engine.outputMeter.levelDb.load(), outLevel);
    EXPECT_EQ (p->engine.learner.analysisRing.writeIndex.load(), queued);
    EXPECT_TRUE (p->engine.learner.learnRequested.load()) << "a Learn request waits for the first processed chunk";
    EXPECT_FALSE (p->engine.learner.learningActive.load());

    p->settings.bypass = false;
    p->process (warm);
    EXPECT_TRUE (p->engine.learner.learningActive.load());
    // Bypassed audio did not count: the window is whole from this chunk.
    EXPECT_EQ (512 + audioUntilLearningEnds (*p), learningWindowSamples (44100.0));
}

TEST (Chain, SurplusOutputChannelsAreCleared)
{
    // A host may hand more channels than the inputs; the extra ones leave silent.
    EngineRig p;
    p.channels = 1;
    p.prepare (48000.0, 256);
    p.settings.bypass = true;

    juce::AudioBuffer<float> buffer (1, 256);
    fill (buffer, 3);
    juce::AudioBuffer<float> original;
    original.makeCopyOf (buffer);
    p.process (buffer);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), i < 60 ? 0.0f : original.getSample (0, i - 60));
}

TEST (Chain, DeltaIsSilentWhileNoSlotIsLocked)
{
    for (const bool post : { false, true })
    {
        auto p = makeEngine (48000.0, 480);
        p->settings.delta = true;
        p->settings.routing = post ? Routing::post : Routing::pre;
        p->settings.tubo = 10.0f; // the tone stage does not run while listening to the delta
        const auto out = run (*p, whiteNoise (48000, 0.5f), 480);
        EXPECT_EQ (rms (out, 0, out.size()), 0.0);
    }
}

TEST (Chain, InputAndOutputGainsActAtOnce)
{
    struct Case
    {
        const char* name;
        float EngineSettings::*gain;
        float db;
    };
    const Case cases[] = { { "input", &EngineSettings::inputGainDb, -15.0f },
                           { "input", &EngineSettings::inputGainDb, 15.0f },
                           { "output", &EngineSettings::outputGainDb, -15.0f },
                           { "output", &EngineSettings::outputGainDb, 15.0f },
                           { "output", &EngineSettings::outputGainDb, 6.0f } };
    for (const auto& c : cases)
    {
        auto reference = makeEngine (48000.0, 512);
        const double flat = settledGainDb (*reference, 1000.0, 48000.0, 512, 0.05f);
        auto p = makeEngine (48000.0, 512);
        p->settings.*c.gain = c.db;
        EXPECT_NEAR (settledGainDb (*p, 1000.0, 48000.0, 512, 0.05f) - flat, c.db, 0.01) << c.name;
    }

    // No ramp: the first sample of the next chunk already has the new gain.
    auto steady = makeEngine (48000.0, 64);
    auto changed = makeEngine (48000.0, 64);
    const auto in = sine (440.0, 48000.0, 64 * 40);
    const std::vector<float> head (in.begin(), in.end() - 64), tail (in.end() - 64, in.end());
    run (*steady, head, 64);
    run (*changed, head, 64);
    changed->settings.outputGainDb = -6.0f;
    const auto a = run (*steady, tail, 64);
    const auto b = run (*changed, tail, 64);
    for (size_t i = 0; i < 64; ++i)
        ASSERT_NEAR (b[i], a[i] * std::pow (10.0f, -0.3f), 1e-6f) << i;
}

TEST (Meters, SineLevelSilenceFloorAndClipHold)
{
    auto p = makeEngine (48000.0, 480);
    // A steady level reads its true RMS.
    run (*p, std::vector<float> (48000, 0.5f), 480);
    EXPECT_NEAR (p->engine.inputMeter.levelDb.load(), -6.02f, 0.01f);

    // A sine reads a little above its -3 dB RMS: the squared signal swings
    // and the 50 ms rise catches its peaks faster than the 150 ms fall lets go.
    run (*p, sine (1000.0, 48000.0, 48000, 0.999f), 480);
    EXPECT_GT (p->engine.inputMeter.levelDb.load(), -3.0f);
    EXPECT_LT (p->engine.inputMeter.levelDb.load(), -1.5f);
    EXPECT_FALSE (p->engine.inputMeter.clipped.load());

    std::vector<float> click (480, 0.0f);
    click[0] = 1.0f; // exactly full scale counts as a clip
    run (*p, click, 480);
    EXPECT_TRUE (p->engine.inputMeter.clipped.load());

    // 1.5 s of processed audio after the last clipping sample: 72000 samples.
    run (*p, std::vector<float> (72000 - 480, 0.0f), 480);
    EXPECT_TRUE (p->engine.inputMeter.clipped.load());
    run (*p, std::vector<float> (480, 0.0f), 480);
    EXPECT_FALSE (p->engine.inputMeter.clipped.load());

    // Long digital silence settles exactly at the floor.
    run (*p, std::vector<float> (48000 * 20, 0.0f), 480);
    EXPECT_EQ (p->engine.inputMeter.levelDb.load(), -100.0f);
    EXPECT_EQ (p->engine.outputMeter.levelDb.load(), -100.0f);
}

TEST (Meters, RiseAndFallTimeConstants)
{
    LevelMeter meter;
    meter.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 2400); // 50 ms
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 2400);
    meter.process (buffer);
    EXPECT_NEAR (meter.meanSquare / 0.25f, 1.0 - std::exp (-1.0), 0.01);

    for (int i = 0; i < 200; ++i)
        meter.process (buffer);
    buffer.clear();
    juce::AudioBuffer<float> fall (2, 7200); // 150 ms
    fall.clear();
    const float settled = meter.meanSquare;
    meter.process (fall);
    EXPECT_NEAR (meter.meanSquare / settled, std::exp (-1.0), 0.01);

    // Mono is measured from its one channel, channels past the second are ignored.
    LevelMeter mono, wide;
    mono.prepare (48000.0);
    wide.prepare (48000.0);
    juce::AudioBuffer<float> one (1, 48000), three (3, 48000);
    for (int i = 0; i < 48000; ++i)
    {
        one.setSample (0, i, 0.5f);
        three.setSample (0, i, 0.5f);
        three.setSample (1, i, 0.5f);
        three.setSample (2, i, 0.0f);
    }
    mono.process (one);
    wide.process (three);
    EXPECT_NEAR (mono.levelDb.load(), wide.levelDb.load(), 1e-4);
    EXPECT_NEAR (mono.levelDb.load(), -6.02f, 0.05f);
}

TEST (Chain, MonoLayoutRunsEndToEnd)
{
    auto p = makeEngine (48000.0, 256, 1);
    p->settings.tubo = 4.0f;
    p->settings.eqMidDb = 4.5f;
    p->settings.routing = Routing::post;
    const auto out = run (*p, sine (1000.0, 48000.0, 48000), 256);
    const double level = rms (out, 24000, 24000);
    EXPECT_GT (level, 0.05);
    EXPECT_LT (level, 1.0);
    EXPECT_GT (p->engine.outputMeter.levelDb.load(), -30.0f);
}

TEST (Meters, TwoSideBySideReadExactlyWhatEachReadsAlone)
{
    // The input and output meters run in one pass; every published level,
    // clip flag and inner state must be the one a meter of its own gives,
    // mono and stereo, through clips, silence and chunks of odd lengths.
    for (const int channels : { 1, 2 })
    {
        LevelMeter pairedIn, pairedOut, aloneIn, aloneOut;
        for (auto* meter : { &pairedIn, &pairedOut, &aloneIn, &aloneOut })
            meter->prepare (48000.0);
        juce::Random random (21);
        for (const int n : { 512, 37, 1, 480, 2048, 3 })
        {
            juce::AudioBuffer<float> in (channels, n), out (channels, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    in.setSample (ch, i, (n == 37 && i == 5) ? 1.2f : 0.8f * (2.0f * random.nextFloat() - 1.0f));
                    out.setSample (ch, i, n == 2048 ? 0.0f : 0.3f * (2.0f * random.nextFloat() - 1.0f));
                }
            LevelMeter::processTwo (pairedIn, in, pairedOut, out);
            aloneIn.process (in);
            aloneOut.process (out);
            for (const auto& [paired, alone] : { std::pair { &pairedIn, &aloneIn }, std::pair { &pairedOut, &aloneOut } })
            {
                ASSERT_EQ (paired->levelDb.load(), alone->levelDb.load()) << channels << " ch, chunk " << n;
                ASSERT_EQ (paired->clipped.load(), alone->clipped.load());
                ASSERT_EQ (paired->meanSquare, alone->meanSquare);
                ASSERT_EQ (paired->clipHoldCounter, alone->clipHoldCounter);
            }
        }
        EXPECT_TRUE (pairedIn.clipped.load()) << "the clip in the 37-sample chunk is still held";
    }
}
