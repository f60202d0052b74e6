// Long lives and odd hosts: many lifecycles, rate changes mid-stream and
// every block size.
#include "EngineFixture.h"

#include <chrono>
#include <iostream>
#include <thread>

using namespace ozo::test;

namespace
{
// The one generator runs on through successive calls, so each call gets fresh noise, uniform
// within ±0.5, yet every test run repeats the same sequence from its seed.
void processNoise (EngineRig& p, int channels, int blockSize, int blocks, juce::Random& random)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        // Processing overwrites the buffer in place, so the noise has to be written again before
        // each block.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        p.process (buffer);
        // A failed ASSERT returns from this helper only: the remaining blocks are skipped, but the
        // calling test carries on.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}
} // namespace

TEST (Stress, ThousandsOfLifecycles)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blocks[] = { 1, 17, 64, 441, 512, 1024 };
    juce::Random random (11);
    const auto start = std::chrono::steady_clock::now();
    const int cycles = 2000;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        auto p = std::make_unique<EngineRig>();
        // Seven rates and six block sizes share no factor, so all 42 pairs come up every 42
        // cycles, about 47 times over in 2000.
        const double rate = rates[cycle % 7];
        const int block = blocks[cycle % 6];
        p->prepare (rate, block);
        ASSERT_TRUE (p->engine.learner.isAnalyzerRunning());
        processNoise (*p, 2, block, 3, random);
        p->engine.release();
        ASSERT_FALSE (p->engine.learner.isAnalyzerRunning()) << "cycle " << cycle;
        // Every third cycle means indices 0 and 3 of the block list, so this restart runs with
        // blocks of 1 and 441 samples.
        if (cycle % 3 == 0)
            p->prepare (rate, block); // destroyed while running: the destructor stops it
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::cout << "[ figures  ] " << cycles << " lifecycles in " << seconds << " s\n";
}

TEST (Stress, RePrepareAtEveryRateMidStream)
{
    auto p = makeEngine (44100.0, 512);
    p->settings.tubo = 5.0f;
    p->settings.eqLowDb = 2.7f;
    juce::Random random (5);
    // The list ends on 48 kHz because the fresh engine below is prepared at that rate; change one
    // and the other must follow.
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 48000.0 })
    {
        processNoise (*p, 2, 300, 10, random);
        p->prepare (rate, 300);
        // The latency is a fixed count of samples, not a fixed time: 60 samples last 1.25 ms at 48
        // kHz and about 0.31 ms at 192 kHz.
        EXPECT_EQ (p->engine.getLatencySamples(), 60) << rate;
        EXPECT_TRUE (p->engine.learner.isAnalyzerRunning());
        // Blocks of 1000 go into an engine just prepared for 300, so the host exceeds the
        // announced size at every rate.
        processNoise (*p, 2, 1000, 10, random);
    }

    // And the sound is that of an engine prepared only at the last rate.
    auto fresh = makeEngine (48000.0, 300);
    fresh->settings.tubo = 5.0f;
    fresh->settings.eqLowDb = 2.7f;
    EXPECT_NEAR (settledGainDb (*p, 3121.0, 48000.0, 300, 0.05f), settledGainDb (*fresh, 3121.0, 48000.0, 300, 0.05f), 0.01);
}

TEST (Stress, OutputDoesNotDependOnHowTheHostCutsBlocks)
{
    const auto input = whiteNoise (20000, 0.4f, 21);
    std::vector<float> reference;
    // 512 comes first because it matches the prepared size and becomes the reference; 1024 and
    // 8192 go beyond it.
    for (const int hostBlock : { 512, 1, 7, 64, 333, 441, 1024, 8192 })
    {
        // A new engine for each size keeps filter and slot state from the previous pass out of the
        // comparison.
        auto p = makeEngine (48000.0, 512);
        p->settings.tubo = 5.0f;
        p->settings.eqHighDb = 5.4f;
        p->settings.lowPass = LowPass::khz8;
        p->settings.routing = Routing::post;
        const auto out = run (*p, input, hostBlock);
        if (reference.empty())
        {
            reference = out;
            continue;
        }
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], reference[i], 1e-6f) << "host block " << hostBlock << ", sample " << i;
    }
}

TEST (Stress, MonoLayoutThroughEveryBlockSize)
{
    auto p = makeEngine (44100.0, 256, 1);
    p->settings.tubo = 8.0f;
    juce::Random random (9);
    // The sizes sit just below, at and just above the prepared 256, then at 16 and 32 times it,
    // all through one engine whose state carries over.
    for (const int block : { 1, 3, 255, 256, 257, 4096, 8192 })
        processNoise (*p, 1, block, 4, random);
}
