// The LV2 plug-in as an LV2 host sees it: the same thirteen parameters,
// latency and sound as the VST3, its saved pedal (parameters and learned
// slots) carried through a host's session and back, and its editor.
#include "lv2/HostXErrors.h"
#include "lv2/Lv2Fixture.h"

#include "common/RenderedTake.h"

#include <cmath>

using namespace ozo::lv2;
using namespace ozo::test;

namespace
{
// The plug-in's own state blob inside an LV2 host's saved state (Turtle):
// JUCE's LV2 wrapper keeps it, base64, under the plug-in's "StateString".
const juce::String stateKey = juce::String (pluginUri) + ":StateString>";

juce::String blobTextIn (const juce::String& hostState)
{
    return hostState.fromFirstOccurrenceOf (stateKey, false, false)
                    .fromFirstOccurrenceOf ("\"", false, false)
                    .upToFirstOccurrenceOf ("\"", false, false);
}

juce::MemoryBlock hostStateWithBlob (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto text = saved.toString();
    const auto replaced = text.replace (blobTextIn (text), blob.toBase64Encoding());
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}

double numberIn (const juce::String& text) { return text.retainCharacters ("-0123456789.").getDoubleValue(); }
} // namespace

TEST (Lv2Host, ListsTheSameParametersAsTheVst3)
{
    Lv2Host host;
    auto lv2 = host.load();
    auto vst3 = loadVst3();
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

    // The plug-in's thirteen parameters, by their IDs; the host adds its own
    // bypass from the plug-in's lv2:enabled port.
    const juce::StringArray ids { "IN_GAIN", "OUT_GAIN", "DEPTH", "DELTA", "BYPASS", "LEARN_LOCKED", "PRE_POST",
                                  "EQ_LOW", "EQ_MID", "EQ_HIGH", "HPF_STATE", "LPF_STATE", "TUBO" };
    juce::StringArray listed;
    for (auto* p : lv2->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID().startsWith ("des:" + juce::String (pluginUri) + ":"))
                listed.add (hosted->getParameterID().fromLastOccurrenceOf (":", false, false));
    listed.sort (false);
    auto expected = ids;
    expected.sort (false);
    EXPECT_EQ (listed, expected);

    for (int i = 0; i < ids.size(); ++i)
    {
        auto* r = vst3->getParameters()[i];
        SCOPED_TRACE (ids[i].toStdString());
        juce::AudioProcessorParameter* p = nullptr;
        for (auto* candidate : lv2->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (candidate))
                if (hosted->getParameterID().endsWith (":" + ids[i]))
                    p = candidate;
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (64), r->getName (64));

        if (r->isDiscrete())
        {
            // Switches and choices: the same label at every position, by default too.
            ASSERT_EQ (p->getNumSteps(), r->getNumSteps());
            for (int step = 0; step < r->getNumSteps(); ++step)
            {
                const auto v = (float) step / (float) (r->getNumSteps() - 1);
                EXPECT_EQ (p->getText (v, 64), r->getText (v, 64)) << "position " << step;
            }
            EXPECT_EQ (p->getText (p->getDefaultValue(), 64), r->getText (r->getDefaultValue(), 64));
        }
        else
        {
            // Knobs: the same ends and default in plain units (dB).
            EXPECT_NEAR (numberIn (p->getText (0.0f, 64)), numberIn (r->getText (0.0f, 64)), 0.05);
            EXPECT_NEAR (numberIn (p->getText (1.0f, 64)), numberIn (r->getText (1.0f, 64)), 0.05);
            EXPECT_NEAR (numberIn (p->getText (p->getDefaultValue(), 64)), numberIn (r->getText (r->getDefaultValue(), 64)), 0.05);
        }
    }
}

TEST (Lv2Host, ReportsTheLatencyOfTheVst3)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Lv2Host host;
        auto lv2 = host.load (rate);
        auto vst3 = loadVst3 (rate);
        ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

        for (auto* plugin : { lv2.get(), vst3.get() })
        {
            plugin->prepareToPlay (rate, BLOCK);
            juce::AudioBuffer<float> block (2, BLOCK);
            block.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (block, midi); // the LV2 latency port is written by a run
            BundleHost::pumpMessages();
        }
        EXPECT_GT (vst3->getLatencySamples(), 0);
        EXPECT_EQ (lv2->getLatencySamples(), vst3->getLatencySamples());
    }
}

TEST (Lv2Host, FollowsTheHostsParameterChanges)
{
    Lv2Host host;
    auto lv2 = host.load();
    ASSERT_NE (lv2, nullptr);
    lv2->prepareToPlay (RATE, BLOCK);

    // At defaults: 1 kHz untouched, the 3121 Hz bell 1.5 dB down.
    EXPECT_NEAR (BundleHost::sineGainDb (*lv2, 1000.0, RATE, BLOCK), 0.0, 0.05);
    EXPECT_NEAR (BundleHost::sineGainDb (*lv2, 3121.0, RATE, BLOCK), -1.5, 0.05);

    // An LV2 host sets values in plain units over the declared range.
    auto* outGain = BundleHost::findParameter (*lv2, "Output Gain");
    ASSERT_NE (outGain, nullptr);
    outGain->setValueNotifyingHost ((-6.0f + 15.0f) / 30.0f);
    EXPECT_NEAR (BundleHost::sineGainDb (*lv2, 1000.0, RATE, BLOCK), -6.0, 0.05);

    // The host's own bypass (the plug-in's lv2:enabled port) is the footswitch.
    juce::AudioProcessorParameter* hostBypass = nullptr;
    for (auto* p : lv2->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (! hosted->getParameterID().startsWith ("des:") && p->getName (64) == "Bypass")
                hostBypass = p;
    ASSERT_NE (hostBypass, nullptr);
    hostBypass->setValueNotifyingHost (1.0f);
    EXPECT_NEAR (BundleHost::sineGainDb (*lv2, 3121.0, RATE, BLOCK), 0.0, 0.05);
    hostBypass->setValueNotifyingHost (0.0f);
    EXPECT_NEAR (BundleHost::sineGainDb (*lv2, 3121.0, RATE, BLOCK), -7.5, 0.05);
}

// A pedal learned and set up in ozo-render, loaded into an LV2 host's
// session, saved by the host and loaded again into a fresh instance: every
// time it plays the take as the renderer does with the same saved state.
TEST (Lv2Host, KeepsTheSavedPedalAndSoundsLikeTheRenderer)
{
    ScratchFolder folder;
    const auto take = resonantTake();
    writeWav (folder / "take.wav", take);

    const auto learned = runRenderer ({ (folder / "take.wav").getFullPathName(), "--learn", "--set", "DEPTH=-6", "--set", "TUBO=3",
                                        "--set", "PRE_POST=POST", "--set", "HPF_STATE=1",
                                        "--state-out", (folder / "pedal.state").getFullPathName() });
    // Both resonances locked, so the saved pedal carries learned slots.
    int lockedSlots = 0;
    for (const auto& line : juce::StringArray::fromLines (learned))
        lockedSlots += line.contains (" locked ") ? 1 : 0;
    ASSERT_GE (lockedSlots, 2) << learned;
    runRenderer ({ "--state-in", (folder / "pedal.state").getFullPathName(), (folder / "take.wav").getFullPathName(),
                   (folder / "rendered.wav").getFullPathName() });
    runRenderer ({ (folder / "take.wav").getFullPathName(), (folder / "plain.wav").getFullPathName() });

    juce::MemoryBlock pedal;
    ASSERT_TRUE ((folder / "pedal.state").loadFileAsData (pedal));
    const auto input = readWav (folder / "take.wav");
    const auto rendered = readWav (folder / "rendered.wav");
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());

    // The learned notches make this pedal sound different from the defaults.
    ASSERT_GT (largestDifference (rendered, readWav (folder / "plain.wav")), 0.01f);

    Lv2Host host;
    auto first = host.load();
    ASSERT_NE (first, nullptr);
    const auto loaded = hostStateWithBlob (*first, pedal);
    first->setStateInformation (loaded.getData(), (int) loaded.getSize());
    EXPECT_LE (largestDifference (play (*first, input), rendered), 1.5f * step24);

    // The host's save holds the plug-in's own blob, which the VST3 reads too.
    juce::MemoryBlock session;
    first->getStateInformation (session);
    juce::MemoryBlock blob;
    ASSERT_TRUE (blob.fromBase64Encoding (blobTextIn (session.toString())));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);

    auto second = host.load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_LE (largestDifference (play (*second, input), rendered), 1.5f * step24);

    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    const auto vst3State = BundleHost::hostStateFromPluginXml (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    vst3->setStateInformation (vst3State.getData(), (int) vst3State.getSize());
    EXPECT_LE (largestDifference (play (*vst3, input), rendered), 1.5f * step24);
}

TEST (Lv2Host, OpensThePedalEditor)
{
    installHostXErrorHandler();

    Lv2Host host;
    auto lv2 = host.load();
    ASSERT_NE (lv2, nullptr);
    ASSERT_TRUE (lv2->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (lv2->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    BundleHost::pumpMessages (200);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 4.0 / 3.0, 0.02);
    editor = nullptr;
    BundleHost::pumpMessages (50);
}
