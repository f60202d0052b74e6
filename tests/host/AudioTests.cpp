// Sound through the hosted bundle: the default response and bypass.
#include "HostFixture.h"

using namespace ozo::host;

TEST (HostAudio, DefaultsCutTheFixedBellAndPassTheRest)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        auto plugin = loadPlugin (rate, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 512);
        EXPECT_NEAR (sineGainDb (*plugin, 3121.0, rate, 512), -1.5, 0.05) << rate;
        EXPECT_NEAR (sineGainDb (*plugin, 1000.0, rate, 512), 0.0, 0.15) << rate;
        plugin->releaseResources();
    }
}

TEST (HostAudio, BypassParameterPassesAudioUntouched)
{
    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    findParameter (*plugin, "Tubo")->setValueNotifyingHost (1.0f);
    findParameter (*plugin, "Bypass")->setValueNotifyingHost (1.0f);

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 256), original (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
        original.makeCopyOf (buffer);
        plugin->processBlock (buffer, midi);
        if (block < 2)
            continue; // the host wrapper hands the parameter change over with the first blocks
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
    }
    plugin->releaseResources();
}
