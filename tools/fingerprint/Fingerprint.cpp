// ozo-fingerprint: one line per configuration, sample rate, channel count,
// block size and mode, with a hash of every output sample and the slots
// learned. Run before and after a change that must not change the sound,
// and compare the two outputs.
#include "common/Configurations.h"
#include "processor/CorvaneProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Noise with two steady tones to learn, deterministic.
juce::AudioBuffer<float> signal (int channels, double rate, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // The fixed seed gives the same noise on every run, without which two outputs could not be
    // compared.
    juce::Random random (23);
    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / rate;
        const float x = 0.05f * (2.0f * random.nextFloat() - 1.0f) + 0.1f * (float) std::sin (6.283185307 * 3200.0 * t)
                        + 0.1f * (float) std::sin (6.283185307 * 7500.0 * t);
        // The second channel is quieter, so the two are not interchangeable and a mix-up between
        // them can show in the hash.
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, ch == 0 ? x : 0.8f * x);
    }
    return buffer;
}

// The value is in the parameter's own units and is mapped to the 0 to 1 range that hosts use. The
// id must name an existing parameter.
void set (CorvaneProcessor& p, const char* id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Hashes the raw bits, so even a change in the last bit of one sample counts, and 0.0 differs from
// -0.0. Samples go in channel by channel within each block, so stereo hashes are only comparable
// at the same block size.
std::uint64_t hashOf (const juce::AudioBuffer<float>& buffer, std::uint64_t h)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float x = buffer.getSample (ch, i);
            std::memcpy (&bits, &x, sizeof (bits));
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

// Each call builds its own processor, so nothing learned or set in one run carries over to the
// next. Layout, slots, settings and the realtime flag are all in place before prepareToPlay.
void fingerprint (const ozo::config::Configuration& config, double rate, int channels, int block, bool offlineLearning)
{
    CorvaneProcessor p;
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        p.setBusesLayout (mono);
    }
    if (config.fourLockedSlots)
    {
        SlotRecords locked;
        for (size_t i = 0; i < 4; ++i)
            locked.slot[i] = { 1, ozo::config::lockedSlotHz ((int) i), 0.1f };
        p.restoreSlots (locked);
    }
    for (const auto& s : config.settings)
        set (p, s.id, s.value);
    p.setNonRealtime (offlineLearning);
    p.prepareToPlay (rate, block);
    if (offlineLearning)
        p.requestLearn();
    else
        p.getEngine().learner.stop(); // nothing to learn live: the thread's timing would only add noise

    const auto input = signal (channels, rate, (int) (rate * 4.0));
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    std::uint64_t h = 1469598103934665603ull;
    // Only full blocks are processed. At 44100 Hz there are 176400 samples; blocks of 512 use
    // 176128 of them and the last 272 are left out.
    for (int start = 0; start + block <= input.getNumSamples(); start += block)
    {
        // processBlock overwrites the buffer with its output, so the input is copied in afresh for
        // every block.
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, start, block);
        p.processBlock (buffer, midi);
        h = hashOf (buffer, h);
    }
    std::printf ("%-8s %6d %d ch %5d %-8s %016llx", config.name, (int) rate, channels, block, offlineLearning ? "learning" : "live",
                 (unsigned long long) h);
    for (const auto& slot : p.getEngine().suppressor.slots)
        std::printf ("  %d:%.3f:%.6f", (int) slot.getState(), (double) slot.getFreq(), (double) slot.getGain());
    std::printf ("\n");
    p.releaseResources();
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Each configuration yields 36 lines: 3 rates, 2 channel counts, 3 block sizes and 2 modes.
    // Changing the loops changes the line order and so breaks comparison with earlier output.
    for (const auto& config : ozo::config::configurations())
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int channels : { 1, 2 })
                for (const int block : { 32, 512, 2048 })
                    for (const bool learning : { false, true })
                        fingerprint (config, rate, channels, block, learning);
    return 0;
}
