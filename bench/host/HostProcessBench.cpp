// The built bundle as a DAW runs it: loaded through JUCE's VST3 hosting,
// processBlock per configuration, block size and channel count at 48 kHz,
// and the floor (JUCE's 4x oversampler round trip) in the same process.
#include "HostBench.h"

#include "../BenchLoops.h"

#include "BundleHost.h"
#include "common/Configurations.h"


#include <memory>
#include <string>

namespace
{
using ozo::config::Configuration;
using ozo::config::configurations;

// The benchmark names spell this rate out as 48000, both at registration and in the summary's
// lookup, so a new rate has to be changed there too.
constexpr double RATE = 48000.0;

// The host lists the thirteen in this order; plain ranges to normalise by.
struct HostedRange
{
    const char* id;
    float min, max;
};
// The position in this table is the parameter's index in the hosted plug-in. An entry out of order
// would set a different parameter without any error.
constexpr HostedRange hostedOrder[] = {
    { "IN_GAIN", -15.0f, 15.0f }, { "OUT_GAIN", -15.0f, 15.0f }, { "DEPTH", -10.0f, 0.0f },  { "DELTA", 0.0f, 1.0f },
    { "BYPASS", 0.0f, 1.0f },     { "LEARN_LOCKED", 0.0f, 1.0f }, { "PRE_POST", 0.0f, 1.0f }, { "EQ_LOW", -10.0f, 10.0f },
    { "EQ_MID", -10.0f, 10.0f },  { "EQ_HIGH", -10.0f, 10.0f },  { "HPF_STATE", 0.0f, 2.0f }, { "LPF_STATE", 0.0f, 2.0f },
    { "TUBO", 0.0f, 10.0f },
};

// Maps a plain value to the 0..1 range that hosted parameters take: DEPTH at -2.5 becomes (-2.5 +
// 10) / 10 = 0.75. Values are not clamped here, and an id missing from the table, or beyond the
// plug-in's parameter list, changes nothing.
void setPlain (juce::AudioPluginInstance& plugin, const char* id, float plain)
{
    const auto& params = plugin.getParameters();
    for (int i = 0; i < (int) std::size (hostedOrder); ++i)
        if (std::string (hostedOrder[i].id) == id && i < params.size())
            params[i]->setValueNotifyingHost ((plain - hostedOrder[i].min) / (hostedOrder[i].max - hostedOrder[i].min));
}

// A project with four locked slots (cut 0.1), as a host restores it.
juce::MemoryBlock fourLockedSlots()
{
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters><LearnedResonances>";
    for (int i = 0; i < 4; ++i)
        xml << "<Slot index=\"" << i << "\" locked=\"1\" freq=\"" << ozo::config::lockedSlotHz (i) << "\" gain=\"0.1\"/>";
    xml << "</LearnedResonances></Parameters>";
    return BundleHost::hostStateFromPluginXml (xml);
}

// Google Benchmark can call this more than once while it settles on an iteration count, and each
// call loads and prepares a new instance, so no filter or analyzer state carries over between
// calls.
void hostedProcessBench (benchmark::State& state, const Configuration& config, int block, int channels)
{
    auto plugin = loadConfigured (config, block, channels);
    if (plugin == nullptr)
    {
        // A refused mono layout ends here as well, since loadConfigured returns nullptr for it
        // too.
        state.SkipWithError ("the bundle did not load");
        return;
    }
    ozo::bench::timeProcessBlock (state, *plugin, block, channels);
    plugin->releaseResources();
}

// The floor, in this process.
void hostFloorBench (benchmark::State& state, int block, int channels)
{
    ozo::bench::floorRoundTrip (state, block, channels);
}

// The initialiser runs before main, so the benchmarks are already registered when main runs them.
// It also means configurations() is called during static initialisation and must work that early.
const bool registered = []
{
    for (const int block : HOSTED_BLOCKS)
        for (const int channels : { 1, 2 })
        {
            const auto suffix = "/48000/" + std::to_string (block) + "/" + std::to_string (channels);
            benchmark::RegisterBenchmark (("HostFloor" + suffix).c_str(), hostFloorBench, block, channels)->Unit (benchmark::kNanosecond)->MinTime (0.05);
            for (const auto& config : configurations())
                benchmark::RegisterBenchmark (("HostProcess/" + std::string (config.name) + suffix).c_str(), hostedProcessBench, config, block, channels)
                    ->Unit (benchmark::kNanosecond)
                    ->MinTime (0.05);
        }
    return true;
}();
} // namespace

// The order matters: the bus layout is settled before the plug-in is prepared, and the saved state
// goes in before the single settings. On an early return the unique_ptr destroys the
// half-configured instance.
std::unique_ptr<juce::AudioPluginInstance> loadConfigured (const Configuration& config, int block, int channels)
{
    juce::String error;
    auto plugin = BundleHost::load (OZO_BUILT_BUNDLE, RATE, block, error);
    if (plugin == nullptr)
        return nullptr;
    // Only mono asks for a layout. Any other channel count keeps the one the bundle loaded with.
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        if (! plugin->setBusesLayout (mono))
            return nullptr;
    }
    if (config.fourLockedSlots)
    {
        const auto state = fourLockedSlots();
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
    // Applied after the restored state, so that a configuration's own values have the last word
    // over anything the state sets.
    for (const auto& s : config.settings)
        setPlain (*plugin, s.id, s.value);
    plugin->prepareToPlay (RATE, block);
    // Gives queued message-thread work a chance to run before the caller starts timing.
    BundleHost::pumpMessages (5);
    return plugin;
}
