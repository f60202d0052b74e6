// The latency a host is told, measured on what comes out: every state delays
// by 60 samples, and a burst of absurd samples does not silence the plug-in.
#include "HostFixture.h"

#include "common/Measurements.h"
#include "common/Signals.h"

using namespace ozo::host;

namespace
{
struct Setting
{
    const char* name;
    float normalised;
};

// Noise through the hosted plug-in on both channels; channel 0 comes back.
std::vector<float> runHosted (juce::AudioPluginInstance& plugin, const std::vector<float>& input, int block)
{
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + (size_t) block <= input.size(); start += (size_t) block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, input[start + (size_t) i]);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            out[start + (size_t) i] = buffer.getSample (0, i);
    }
    return out;
}
} // namespace

TEST (HostLatency, EveryStateDelaysByTheReportedLatency)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        double expected; // the oversampler's filters delay by 59.5, whole-sample paths by 60
    };
    const Case cases[] = {
        { "defaults", {}, 60.0 },
        { "POST", { { "ZN Routing", 1.0f } }, 60.0 },
        { "one EQ step", { { "Mid EQ", 0.5005f } }, 59.5 },
        { "EQ moved", { { "Low (140Hz)", 0.7f } }, 59.5 }, // a 140 Hz bell hardly shifts the peak
        { "Tubo on", { { "Tubo", 0.3f } }, 59.5 },
        { "bypass", { { "Bypass", 1.0f } }, 60.0 },
    };
    for (const double rate : { 44100.0, 48000.0 })
        for (const int block : { 64, 512 })
            for (const auto& c : cases)
            {
                auto plugin = loadPlugin (rate, block);
                ASSERT_NE (plugin, nullptr);
                plugin->prepareToPlay (rate, block);
                BundleHost::pumpMessages();
                EXPECT_EQ (plugin->getLatencySamples(), 60);
                for (const auto& s : c.settings)
                    findParameter (*plugin, s.name)->setValueNotifyingHost (s.normalised);
                runHosted (*plugin, std::vector<float> ((size_t) block * 4, 0.0f), block);

                const auto in = ozo::test::whiteNoise (32768, 0.25f, 3);
                const auto out = runHosted (*plugin, in, block);
                EXPECT_NEAR (ozo::test::delayByCrossCorrelation (in, out, 200, 4096, 16384), c.expected, 0.05)
                    << c.name << " at " << rate << " Hz, block " << block;
                plugin->releaseResources();
            }
}

TEST (HostLatency, HugeFiniteBurstThenASineComesBackAtOnce)
{
    auto plugin = loadPlugin (48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 480);
    runHosted (*plugin, std::vector<float> (4800, 3.0e38f), 480);

    const auto tone = ozo::test::sine (1000.0, 48000.0, 48000 * 2);
    const auto out = runHosted (*plugin, tone, 480);
    for (const float x : out)
        ASSERT_TRUE (std::isfinite (x));
    // From the second chunk on, 1 kHz leaves at its level (the first holds the
    // latency's silence).
    EXPECT_NEAR (ozo::test::amplitudeAt (out, 1000.0, 48000.0, 480, 48000), 0.25, 0.01);
    plugin->releaseResources();
}
