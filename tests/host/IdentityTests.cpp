// What a DAW sees of the built bundle, loaded through JUCE's VST3 hosting.
#include "HostFixture.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

using namespace ozo::host;

TEST (HostIdentity, BundleOffersOneEffectClassWithOurIdentity)
{
    auto found = BundleHost::describe (OZO_BUILT_BUNDLE);
    // This has to be an assertion, because the next line dereferences the first entry.
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "OZO Vantrel Guitar");
    EXPECT_EQ (d.manufacturerName, "Halvesk");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx|EQ|Dynamic");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostIdentity, TailMidiProgramsAndEditor)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "OZO Vantrel Guitar");
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    // One program: no program-change parameter, so JUCE's host lists none.
    EXPECT_EQ (plugin->getNumPrograms(), 0);
}

TEST (HostIdentity, TheOneProgramIsNamedForValidators)
{
    // The VST3 wrapper still publishes a program list holding our one program;
    // validators reject an unnamed entry there.
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Visitor : juce::ExtensionsVisitor
    {
        juce::String firstProgram;
        // The value -1 means the query never got that far, so an early return below fails the
        // expectations instead of passing for a real count.
        int lists = -1, programs = -1;
        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::Vst::IUnitInfo* units = nullptr;
            auto* component = client.getIComponentPtr();
            // A successful queryInterface hands over a reference, which the release at the end
            // gives back. The early return holds none, so it has nothing to release.
            if (component == nullptr || component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk)
                return;
            lists = units->getProgramListCount();
            Steinberg::Vst::ProgramListInfo info {};
            // The list's info is fetched first because its id is needed to ask for a program name.
            if (lists > 0 && units->getProgramListInfo (0, info) == Steinberg::kResultOk)
            {
                programs = info.programCount;
                // Zero-filled, so the text has a terminator when JUCE reads it as UTF-16. The cast
                // bridges the SDK's and JUCE's character types.
                Steinberg::Vst::String128 name {};
                if (units->getProgramName (info.id, 0, name) == Steinberg::kResultOk)
                    firstProgram = juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name));
            }
            units->release();
        }
    } visitor;
    // The visitor is called before getExtensions returns, so its fields can be read straight away.
    plugin->getExtensions (visitor);
    EXPECT_EQ (visitor.lists, 1);
    EXPECT_EQ (visitor.programs, 1);
    EXPECT_EQ (visitor.firstProgram, "Default");
}

TEST (HostIdentity, AcceptedAndRefusedBusLayouts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Mono and stereo are accepted only with the same layout on both sides; 5.1 is refused even
    // when input and output match.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },   { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },    { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // This only asks whether the layout would do; the plug-in's current buses stay as they
        // are, so the cases do not affect one another.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (HostIdentity, LatencyIsSixtyAtEveryRateAndBlockSize)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 32, 512, 1024 })
        {
            auto plugin = loadPlugin (rate, block);
            ASSERT_NE (plugin, nullptr);
            plugin->prepareToPlay (rate, block);
            // Lets a latency change that travels through the message queue arrive before the value
            // is read.
            BundleHost::pumpMessages();
            // The latency is a fixed number of samples, not a fixed time: 60 samples last about
            // 1.36 ms at 44.1 kHz and 0.625 ms at 96 kHz.
            EXPECT_EQ (plugin->getLatencySamples(), 60) << rate << " Hz, block " << block;
            plugin->releaseResources();
        }
}
