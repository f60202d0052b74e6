// What a host asks of the plug-in beyond its sound: buses, programs, MIDI,
// tail, offline processing, and every thread at once (audio, state, automation).
#include "ProcessorFixture.h"

#include <chrono>
#include <iostream>
#include <thread>

using namespace ozo::test;

TEST (HostAnswers, OfflineProcessingLearnsOnTheProcessingThread)
{
    // A host's bounce says isNonRealtime(): no analyzer thread then.
    CorvaneProcessor p;
    p.setNonRealtime (true);
    p.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p.getEngine().learner.isAnalyzerRunning());
    p.setNonRealtime (false);
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.getEngine().learner.isAnalyzerRunning());
    p.releaseResources();
}

TEST (HostAnswers, BusLayoutsProgramsMidiAndTail)
{
    CorvaneProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    EXPECT_EQ (p.getName(), "OZO Vantrel Guitar");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "");
}

TEST (HostAnswers, MidiEventsDoNotChangeTheAudio)
{
    auto a = makeProcessor (48000.0, 512);
    auto b = makeProcessor (48000.0, 512);
    setParam (*a, ParamID::TUBO, 5.0f);
    setParam (*b, ParamID::TUBO, 5.0f);
    const auto in = sine (440.0, 48000.0, 512);

    juce::AudioBuffer<float> withMidi (2, 512), without (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            withMidi.setSample (ch, i, in[(size_t) i]), without.setSample (ch, i, in[(size_t) i]);

    juce::MidiBuffer midi, none;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    a->processBlock (withMidi, midi);
    b->processBlock (without, none);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (withMidi.getSample (0, i), without.getSample (0, i));
    EXPECT_EQ (midi.getNumEvents(), 1);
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
