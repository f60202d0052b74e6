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

// Bypassed, the output is the input exactly, 60 samples (the reported latency)
// later: by the pedal's footswitch and by the host's own bypass, which moves
// the footswitch.
TEST (HostAudio, BypassPassesTheInputDelayedBitForBit)
{
    for (const bool hostBypass : { false, true })
    {
        auto plugin = loadPlugin (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 256);
        findParameter (*plugin, "Tubo")->setValueNotifyingHost (1.0f);
        auto* footswitch = findParameter (*plugin, "Bypass");
        if (! hostBypass)
            footswitch->setValueNotifyingHost (1.0f);

        juce::Random random (7);
        std::vector<float> fed[2];
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
                    fed[ch].push_back (buffer.getSample (ch, i));
                }
            if (hostBypass)
                plugin->processBlockBypassed (buffer, midi);
            else
                plugin->processBlock (buffer, midi);
            if (block < 2)
                continue; // the host wrapper hands the parameter change over with the first blocks
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), fed[ch][(size_t) (block * 256 + i - 60)]) << hostBypass;
        }
        EXPECT_EQ (footswitch->getValue(), 1.0f) << "the footswitch shows the bypass";
        plugin->releaseResources();
    }
}
