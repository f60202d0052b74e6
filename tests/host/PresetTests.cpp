// A VST3 preset written by ozo-render, given to a host as a preset file:
// the host restores the same parameters and learned slots, and the pedal
// sounds as ozo-render makes it sound with the same preset.
#include "HostFixture.h"

#include "common/RenderedTake.h"

using namespace ozo::host;
using namespace ozo::test;

namespace
{
// JUCE's host gives a VST3's preset file through its extensions.
template <typename Use>
void withVst3Client (juce::AudioPluginInstance& plugin, Use&& use)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        Use& useClient;
        explicit Visitor (Use& u) : useClient (u) {}
        void visitVST3Client (const VST3Client& client) override { useClient (client); }
    } visitor (use);
    plugin.getExtensions (visitor);
}
} // namespace

TEST (HostPresets, APresetFromTheRendererSoundsTheSameInAHost)
{
    ScratchFolder folder;
    writeWav (folder / "take.wav", resonantTake());
    const auto take = (folder / "take.wav").getFullPathName();
    const auto preset = (folder / "pedal.vstpreset").getFullPathName();

    const auto learned = runRenderer ({ take, "--learn", "--set", "DEPTH=-6", "--set", "OUT_GAIN=-3", "--set", "HPF_STATE=1",
                                        "--state-out", preset });
    int lockedSlots = 0;
    for (const auto& line : juce::StringArray::fromLines (learned))
        lockedSlots += line.contains (" locked ") ? 1 : 0;
    ASSERT_GE (lockedSlots, 2) << learned;
    runRenderer ({ "--state-in", preset, take, (folder / "rendered.wav").getFullPathName() });
    runRenderer ({ take, (folder / "plain.wav").getFullPathName() });

    const auto input = readWav (folder / "take.wav");
    const auto rendered = readWav (folder / "rendered.wav");
    ASSERT_GT (largestDifference (rendered, readWav (folder / "plain.wav")), 0.01f);

    juce::MemoryBlock presetFile;
    ASSERT_TRUE (juce::File (preset).loadFileAsData (presetFile));
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // JUCE's host reads the file as the VST3 SDK does: the class ID must be
    // the plug-in's, and the component state goes to the processor and its
    // controller.
    bool loaded = false;
    withVst3Client (*plugin, [&] (const auto& client) { loaded = client.setPreset (presetFile); });
    ASSERT_TRUE (loaded);
    BundleHost::pumpMessages();

    auto* gain = findParameter (*plugin, "Output Gain");
    auto* hpf = findParameter (*plugin, "HPF");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (hpf, nullptr);
    EXPECT_EQ (gain->getText (gain->getValue(), 64).retainCharacters ("-0123456789.").getDoubleValue(), -3.0);
    EXPECT_EQ (hpf->getText (hpf->getValue(), 64), "80 Hz");
    EXPECT_LE (largestDifference (play (*plugin, input), rendered), 1.5f * step24);

    // And the other way: a preset the host writes is one ozo-render reads.
    juce::MemoryBlock hostPreset;
    withVst3Client (*plugin, [&] (const auto& client) { hostPreset = client.getPreset(); });
    ASSERT_TRUE ((folder / "host.vstpreset").replaceWithData (hostPreset.getData(), hostPreset.getSize()));
    runRenderer ({ "--state-in", (folder / "host.vstpreset").getFullPathName(), take, (folder / "again.wav").getFullPathName() });
    EXPECT_EQ (largestDifference (readWav (folder / "again.wav"), rendered), 0.0f);
}
