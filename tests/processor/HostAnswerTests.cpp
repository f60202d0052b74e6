// What a host asks of the plug-in beyond its sound: buses, programs, MIDI,
// tail, offline processing, and every thread at once (audio, state, automation).
#include "ProcessorFixture.h"

#include "common/StateChangeListener.h"

#if JUCE_GCC
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wshadow"
#elif JUCE_CLANG
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wshadow"
#endif
#include <pluginterfaces/vst/ivsthostapplication.h>
#if JUCE_GCC
 #pragma GCC diagnostic pop
#elif JUCE_CLANG
 #pragma clang diagnostic pop
#endif

#include <chrono>
#include <iostream>
#include <thread>

using namespace ozo::test;

namespace
{
// A VST3 host as far as the plug-in asks: its name.
class FakeVst3Host final : public Steinberg::Vst::IHostApplication
{
public:
    explicit FakeVst3Host (const char* hostName) : name (hostName) {}

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 out) override
    {
        const auto utf16 = name.toUTF16();
        // The terminating zero is copied before the loop breaks, so "REAPER" writes seven units.
        // An empty name writes just the zero.
        for (int i = 0; i < 128; ++i)
            if ((out[i] = (Steinberg::Vst::TChar) utf16[i]) == 0)
                break;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void**) override { return Steinberg::kNotImplemented; }

    // Answers for the host interface and its base FUnknown with the same pointer. Anything else
    // gets a null pointer along with kNoInterface, so the caller is never left with a stale one.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::Vst::IHostApplication_iid)
            || Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::FUnknown_iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The count is constant because the object lives on the test's stack: release must not delete
    // it, however many references the plug-in takes or drops.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    juce::String name;
};
} // namespace

// Flips one processor from offline to real time and looks at the analyzer thread after each
// prepareToPlay. The flag is set first each time, as prepareToPlay is where the thread is started
// or left out.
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
    // Mono and stereo, the same in and out, in every host but Ardour, which
    // asks for mono and then hands over two channels anyway: there the pedal
    // stays stereo (the track on the left pins).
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
    // The empty name stands for a host that never introduces itself: setIHostApplication is
    // skipped for it, and the ordinary layout rules must still hold.
    for (const char* hostName : { "", "Cubase", "REAPER", "JUCE", "Ardour" })
    {
        CorvaneProcessor p;
        FakeVst3Host host (hostName);
        if (*hostName != 0)
            p.setIHostApplication (&host);
        const bool ardour = juce::String (hostName) == "Ardour";
        for (const auto& c : cases)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (c.in);
            layout.outputBuses.add (c.out);
            // Of the two accepted layouts only mono to mono has a mono output, so under Ardour
            // that one case turns to refused and stereo to stereo is left.
            const bool expected = c.accepted && ! (ardour && c.out == Set::mono());
            EXPECT_EQ (p.checkBusesLayoutSupported (layout), expected)
                << hostName << ": " << c.in.getDescription() << " -> " << c.out.getDescription();
        }
    }

    CorvaneProcessor p;
    EXPECT_EQ (p.getName(), "OZO Vantrel Guitar");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    // There is a single program, so an index outside it is ignored: the current one stays 0, and
    // the name of program 5 is empty.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "");
}

// Two processors with equal settings get the same sine, one with a note in the middle of the
// block. Samples are compared exactly, since identical processing leaves no rounding difference to
// allow for.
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
    // The event must still be in the buffer: the plug-in neither consumes it nor adds its own.
    EXPECT_EQ (midi.getNumEvents(), 1);
}

// Three threads share one processor for a second and a half, with no lock in the test itself, so
// any locking has to come from the processor. Once they have joined, a known state is restored to
// show that the processor still takes one correctly.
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
        // Fixed seeds repeat the same noise and parameter picks on every run, though the
        // interleaving of the threads still varies.
        juce::Random random (1);
        while (! stop.load())
        {
            // nextFloat gives 0 up to but not including 1, so the noise stays within 0.3 either
            // way: 0.75 becomes 0.3 * 0.5 = 0.15.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
            // Asks for learning on block 0 and every 50th after it, so learning keeps restarting
            // while the state is being saved and restored. Only this thread advances the counter,
            // so no multiple is skipped.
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
            // Index 4 is the bypass. The change counter below also counts the rounds that skip it.
            if (param != params[4]) // keep the bypass off so the chain runs
                param->setValueNotifyingHost (random.nextFloat());
            ++changes;
        }
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    // All three loops poll this flag. They must be joined before the checks below, which need the
    // processor to themselves, and a std::thread destroyed while still joinable ends the process.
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
    // The source keeps its defaults except for three values, so the restore must also undo
    // whatever the automation left on all the others.
    p->setStateInformation (blob.getData(), (int) blob.getSize());
    run (*p, std::vector<float> (256, 0.0f), 256);
    for (auto* param : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
        // Raw values are compared exactly and looked up by ID, so this check doesn't rest on
        // parameter order or text rounding.
        EXPECT_EQ (p->getParameterState().getRawParameterValue (id)->load(), source.getParameterState().getRawParameterValue (id)->load()) << id;
    }
}

// Edits a slot on a processor that was never prepared, counts the notifications, then reads the
// saved state. Exactly one is expected: none would leave the project unmarked, and a second would
// be a duplicate for one edit.
TEST (HostAnswers, SlotsSetByHandTellTheHostTheStateChanged)
{
    // A DAW marks the project modified (and saves it) when it hears this.
    ozo::test::StateChangeListener listener;

    CorvaneProcessor p;
    p.addListener (&listener);
    SlotEdits edits;
    edits.lock (1, 4321.0f);
    p.editSlots (edits);
    p.removeListener (&listener);
    EXPECT_EQ (listener.stateChanges, 1);

    // And what it then saves holds the edit, though no audio has run yet.
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    // JUCE's binary XML has eight bytes in front, a marker and the text length, and one zero byte
    // at the end. Skipping 8 and taking size - 9 leaves the bare XML text.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    // The match is on literal text, so it also pins the attribute order and the "4321.0" number
    // format.
    EXPECT_TRUE (text.contains ("index=\"1\" locked=\"1\" freq=\"4321.0\"")) << text;
}
