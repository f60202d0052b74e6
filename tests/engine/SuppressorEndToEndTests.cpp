// The resonance suppressor end to end through the engine: Learn on noise
// with two steady tones, lock them, cut them by the depth, clear them again.
#include "EngineFixture.h"

using namespace ozo::test;

namespace
{
std::vector<float> noiseWithTones (double rate, size_t length, juce::int64 randomSeed)
{
    auto x = whiteNoise (length, 0.05f, randomSeed);
    const auto a = sine (3200.0, rate, length, 0.1f);
    const auto b = sine (7500.0, rate, length, 0.1f);
    for (size_t i = 0; i < length; ++i)
        x[i] += a[i] + b[i];
    return x;
}

const ResonanceSlot* lockedNear (const EngineRig& p, float hz, float toleranceHz)
{
    for (const auto& slot : p.engine.suppressor.slots)
        if (slot.getState() == SlotState::Locked && std::abs (slot.getFreq() - hz) < toleranceHz)
            return &slot;
    return nullptr;
}
} // namespace

TEST (SuppressorEndToEnd, LearnLocksTwoTonesInNoiseAndCutsThemByTheDepth)
{
    const double rate = 48000.0;
    const int block = 512;
    auto p = makeEngine (rate, block);
    p->settings.depthDb = -30.0f;

    runPaced (*p, noiseWithTones (rate, (size_t) rate / 2, 1), block);
    p->engine.learner.learnRequested = true;
    runPaced (*p, noiseWithTones (rate, (size_t) (rate * 3.2), 2), block);

    EXPECT_FALSE (p->engine.learner.learningActive.load());
    const auto* low = lockedNear (*p, 3200.0f, 3.0f);
    const auto* high = lockedNear (*p, 7500.0f, 3.0f);
    ASSERT_NE (low, nullptr);
    ASSERT_NE (high, nullptr);

    // Let the cuts fade in, then compare with an engine that learned nothing.
    auto reference = makeEngine (rate, block);
    reference->settings.depthDb = -30.0f;
    const auto settle = noiseWithTones (rate, (size_t) rate * 2, 3);
    runPaced (*p, settle, block);
    runPaced (*reference, settle, block);

    // Where the notches sit the cut is the depth; at the tones themselves it
    // is nearly so (a Q 75 notch is only a few Hz wide at its bottom, and the
    // learned frequency is within a Hz or two).
    const std::pair<double, double> probes[] = { { low->designedFreq, -30.0 }, { high->designedFreq, -30.0 }, { 3200.0, -15.0 }, { 7500.0, -15.0 } };
    for (const auto& [freq, expectedDb] : probes)
    {
        const auto probe = sine (freq, rate, (size_t) rate, 0.1f);
        const auto cut = run (*p, probe, block);
        const auto plain = run (*reference, probe, block);
        const size_t from = (size_t) rate / 4, length = (size_t) rate / 2;
        const double db = 20.0 * std::log10 (amplitudeAt (cut, freq, rate, from, length) / amplitudeAt (plain, freq, rate, from, length));
        if (expectedDb <= -30.0)
            EXPECT_NEAR (db, expectedDb, 0.3) << freq;
        else
            EXPECT_LT (db, expectedDb) << freq;
    }

    // Noise a few percent away from the tones passes untouched.
    const auto noise = whiteNoise ((size_t) rate, 0.05f, 5);
    const auto cutNoise = run (*p, noise, block);
    const auto plainNoise = run (*reference, noise, block);
    for (const double f : { 3000.0, 3400.0, 7000.0, 8000.0 })
    {
        const double db = 10.0 * std::log10 (bandPower (cutNoise, f, rate) / bandPower (plainNoise, f, rate));
        EXPECT_NEAR (db, 0.0, 0.1) << f;
    }

    // A second Learn drops the cuts at once.
    p->engine.learner.learnRequested = true;
    runPaced (*p, std::vector<float> ((size_t) block, 0.0f), block);
    for (const auto& slot : p->engine.suppressor.slots)
    {
        EXPECT_NE (slot.getState(), SlotState::Locked);
        EXPECT_NEAR (slot.getGain(), 1.0f, 1e-6f);
    }
}

TEST (SuppressorEndToEnd, SecondChannelIsNeverLearned)
{
    const double rate = 48000.0;
    auto p = makeEngine (rate, 512);
    p->engine.learner.learnRequested = true;
    const auto tone = sine (4000.0, rate, (size_t) (rate * 3.2), 0.3f);
    juce::AudioBuffer<float> buffer (2, 512);
    for (size_t start = 0; start + 512 <= tone.size(); start += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, 0.0f);
            buffer.setSample (1, i, tone[start + (size_t) i]);
        }
        p->process (buffer);
        letAnalyzerKeepUp (*p);
    }
    for (const auto& slot : p->engine.suppressor.slots)
        EXPECT_EQ (slot.getState(), SlotState::Free);
}
