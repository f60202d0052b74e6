// A host saves a project and opens it again in a new instance.
#include "HostFixture.h"

using namespace ozo::host;

// Sets all parameters in one instance, saves, destroys it and compares a second instance with the
// texts noted beforehand. The values follow parameter order, so a new parameter needs its own
// entry here.
TEST (HostState, RoundTripRestoresEveryParameter)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 512);

    // A distinct, non-default value for each of our thirteen.
    const float values[13] = { 0.81f, 0.23f, 0.4f, 1.0f, 1.0f, 1.0f, 1.0f, 0.655f, 0.1f, 0.9f, 0.0f, 0.5f, 0.37f };
    const auto& params = first->getParameters();
    for (int i = 0; i < 13; ++i)
        params[i]->setValueNotifyingHost (values[i]);
    BundleHost::pumpMessages();

    // Texts are taken after the values have snapped to their steps, so the comparison doesn't
    // depend on the raw floats: 0.81 on Input Gain is 0.81 * 30 - 15 = 9.3 dB.
    juce::StringArray texts;
    for (int i = 0; i < 13; ++i)
        texts.add (params[i]->getText (params[i]->getValue(), 64));

    juce::MemoryBlock state;
    first->getStateInformation (state);
    first->releaseResources();
    // The first instance is gone before the second loads, so the saved block alone can carry the
    // values across.
    first.reset();
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    BundleHost::pumpMessages();
    const auto& restored = second->getParameters();
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (restored[i]->getText (restored[i]->getValue(), 64), texts[i]) << restored[i]->getName (64);
}

namespace
{
// The slots of the plug-in's state inside a host's saved state: locked, frequency.
std::vector<std::pair<bool, float>> savedSlots (juce::AudioPluginInstance& plugin)
{
    // Two layers are unwrapped: the host's block is XML in JUCE's binary form, its IComponent
    // element holds base64 text, and that decodes to the plug-in's own block, again binary XML.
    juce::MemoryBlock wrapped;
    plugin.getStateInformation (wrapped);
    std::vector<std::pair<bool, float>> slots;
    const auto head = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize());
    // An unreadable state gives an empty list rather than a crash, and the caller's count of four
    // then fails.
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return slots;
    juce::MemoryBlock blob;
    // This is JUCE's own base64 form, with the byte count in front, so a standard decoder can't
    // replace it.
    blob.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml != nullptr)
        if (auto* learned = xml->getChildByName ("LearnedResonances"))
            for (auto* slot : learned->getChildIterator())
                slots.emplace_back (slot->getBoolAttribute ("locked"), (float) slot->getDoubleAttribute ("freq"));
    return slots;
}

// Plug-in state as plain XML, wrapped by hostStateFromPluginXml before use. The frequencies must
// match the list in expectFourLocked, slot by slot.
const char* const FOUR_LOCKED = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters>"
                                "<PARAM id=\"DEPTH\" value=\"-10.0\"/><LearnedResonances>"
                                "<Slot index=\"0\" locked=\"1\" freq=\"3100.0\" gain=\"0.0316\"/>"
                                "<Slot index=\"1\" locked=\"1\" freq=\"4200.0\" gain=\"0.0316\"/>"
                                "<Slot index=\"2\" locked=\"1\" freq=\"5300.0\" gain=\"0.0316\"/>"
                                "<Slot index=\"3\" locked=\"1\" freq=\"6400.0\" gain=\"0.0316\"/>"
                                "</LearnedResonances></Parameters>";

void expectFourLocked (juce::AudioPluginInstance& plugin, const char* when)
{
    const auto slots = savedSlots (plugin);
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the loop
    // from indexing past a short list. The "when" text tells which stage failed.
    ASSERT_EQ (slots.size(), 4u) << when;
    const float freqs[4] = { 3100.0f, 4200.0f, 5300.0f, 6400.0f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (slots[i].first) << when << ", slot " << i;
        EXPECT_FLOAT_EQ (slots[i].second, freqs[i]) << when << ", slot " << i;
    }
}

void processSilence (juce::AudioPluginInstance& plugin, int block, int blocks)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // processBlock writes its output into the same buffer, so without clearing, each block
        // would feed the last output back in.
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}
} // namespace

// Takes one instance through three activations and reads the slots from a fresh save after each.
// Silence is played in between, so the learner gets blocks to run on but no signal to learn from.
TEST (HostState, LearnedSlotsSurviveABufferSizeChangeAndABounce)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto fourLocked = BundleHost::hostStateFromPluginXml (FOUR_LOCKED);
    plugin->setStateInformation (fourLocked.getData(), (int) fourLocked.getSize());
    plugin->prepareToPlay (48000.0, 512);
    processSilence (*plugin, 512, 20);
    expectFourLocked (*plugin, "after playing");

    // A new buffer size: the host re-activates the plug-in.
    plugin->releaseResources();
    plugin->prepareToPlay (48000.0, 128);
    processSilence (*plugin, 128, 20);
    expectFourLocked (*plugin, "after a buffer-size change");

    // An offline bounce at another rate.
    plugin->releaseResources();
    // The offline flag goes in before prepareToPlay, because the processor decides there whether
    // its analyzer thread runs.
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (96000.0, 1024);
    processSilence (*plugin, 1024, 10);
    expectFourLocked (*plugin, "after an offline bounce");
    plugin->releaseResources();
}

TEST (HostState, AProjectOpenedBypassedKeepsItsLearning)
{
    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    processSilence (*plugin, 256, 4);
    const auto state = BundleHost::hostStateFromPluginXml (FOUR_LOCKED);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    // No block has run since the restore, so the save must already report the new slots without
    // help from processBlock.
    expectFourLocked (*plugin, "saved before any block");
    processSilence (*plugin, 256, 10);
    expectFourLocked (*plugin, "saved after bypassed blocks");
    plugin->releaseResources();
}
