// Long lives and odd hosts: many lifecycles, rate changes mid-stream, every
// block size, and all threads at once.
#include "EngineFixture.h"

#include <chrono>
#include <iostream>
#include <thread>

using namespace ozo::test;

namespace
{
void processNoise (CorvaneProcessor& p, int channels, int blockSize, int blocks, juce::Random& random)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        p.processBlock (buffer, midi);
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
        auto p = std::make_unique<CorvaneProcessor>();
        const double rate = rates[cycle % 7];
        const int block = blocks[cycle % 6];
        p->prepareToPlay (rate, block);
        ASSERT_TRUE (p->getEngine().learner.isAnalyzerRunning());
        processNoise (*p, 2, block, 3, random);
        p->releaseResources();
        ASSERT_FALSE (p->getEngine().learner.isAnalyzerRunning()) << "cycle " << cycle;
        if (cycle % 3 == 0)
            p->prepareToPlay (rate, block); // destroyed while running: the destructor stops it
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::cout << "[ figures  ] " << cycles << " lifecycles in " << seconds << " s\n";
}

TEST (Stress, RePrepareAtEveryRateMidStream)
{
    auto p = makeProcessor (44100.0, 512);
    setParam (*p, ParamID::TUBO, 5.0f);
    setParam (*p, ParamID::EQ_LOW, 3.0f);
    juce::Random random (5);
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 48000.0 })
    {
        processNoise (*p, 2, 300, 10, random);
        p->prepareToPlay (rate, 300);
        EXPECT_EQ (p->getLatencySamples(), 60) << rate;
        EXPECT_TRUE (p->getEngine().learner.isAnalyzerRunning());
        processNoise (*p, 2, 1000, 10, random);
    }

    // And the sound is that of a processor prepared only at the last rate.
    auto fresh = makeProcessor (48000.0, 300);
    setParam (*fresh, ParamID::TUBO, 5.0f);
    setParam (*fresh, ParamID::EQ_LOW, 3.0f);
    EXPECT_NEAR (settledGainDb (*p, 3121.0, 48000.0, 300, 0.05f), settledGainDb (*fresh, 3121.0, 48000.0, 300, 0.05f), 0.01);
}

TEST (Stress, OutputDoesNotDependOnHowTheHostCutsBlocks)
{
    const auto input = whiteNoise (20000, 0.4f, 21);
    std::vector<float> reference;
    for (const int hostBlock : { 512, 1, 7, 64, 333, 441, 1024, 8192 })
    {
        auto p = makeProcessor (48000.0, 512);
        setParam (*p, ParamID::TUBO, 5.0f);
        setParam (*p, ParamID::EQ_HIGH, 6.0f);
        setParam (*p, ParamID::LPF_STATE, 0.0f);
        setParam (*p, ParamID::PRE_POST, 1.0f);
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
    auto p = makeProcessor (44100.0, 256, 1);
    setParam (*p, ParamID::TUBO, 8.0f);
    juce::Random random (9);
    for (const int block : { 1, 3, 255, 256, 257, 4096, 8192 })
        processNoise (*p, 1, block, 4, random);
}

TEST (Stress, AllThreadsAtOnce)
{
    // The audio thread processes while the analyzer runs, another thread saves
    // and restores the state and another moves every parameter.
    auto p = makeProcessor (48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, saves { 0 }, changes { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
            if (blocks % 50 == 0)
                p->getEngine().learner.learnRequested = true;
            p->processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread state ([&]
    {
        juce::MemoryBlock blob;
        while (! stop.load())
        {
            p->getStateInformation (blob);
            p->setStateInformation (blob.getData(), (int) blob.getSize());
            ++saves;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (2);
        const auto& params = p->getParameters();
        while (! stop.load())
        {
            auto* param = params[random.nextInt (params.size())];
            if (param != params[4]) // keep the bypass off so the chain runs
                param->setValueNotifyingHost (random.nextFloat());
            ++changes;
        }
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    stop = true;
    audio.join();
    state.join();
    automation.join();
    std::cout << "[ figures  ] " << blocks.load() << " blocks, " << saves.load() << " save/restore, " << changes.load() << " parameter changes\n";
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (saves.load(), 0);

    // The last restore wins, value for value.
    CorvaneProcessor source;
    setParam (source, ParamID::TUBO, 4.2f);
    setParam (source, ParamID::EQ_MID, -2.5f);
    setParam (source, ParamID::HPF_STATE, 0.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    p->setStateInformation (blob.getData(), (int) blob.getSize());
    run (*p, std::vector<float> (256, 0.0f), 256);
    for (auto* param : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
        EXPECT_EQ (p->getParameterState().getRawParameterValue (id)->load(), source.getParameterState().getRawParameterValue (id)->load()) << id;
    }
}
