// libFuzzer target: whatever bytes a host hands back as our saved state.
// Each input is loaded into one long-lived processor, the next chunk applies
// the restored slots, and the state is saved again.
#include "processor/CorvaneProcessor.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    CorvaneProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    Harness() { processor.prepareToPlay (48000.0, 64); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness(); // lives for the whole run
    auto& p = harness->processor;

    p.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            harness->buffer.setSample (ch, i, 0.25f * (float) ((i * 7 + ch) % 13 - 6) / 6.0f);
    p.processBlock (harness->buffer, harness->midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (harness->buffer.getSample (ch, i)))
                __builtin_trap();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return 0;
}
