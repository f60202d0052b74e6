#include "standalone/AudioStatus.h"

bool hasNoAudioDevice (juce::AudioDeviceManager& devices)
{
    // A device with no sample rate has lost its driver (JACK's says so a
    // moment before it says it is closed).
    auto* device = devices.getCurrentAudioDevice();
    return device == nullptr || ! device->isOpen() || device->getCurrentSampleRate() <= 0.0;
}

juce::String describeAudioDevice (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();

    if (hasNoAudioDevice (devices))
        return "No audio device: choose one in Options > Audio/MIDI Settings";

    return device->getTypeName() + " \"" + device->getName() + "\", "
         + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz, "
         + juce::String (device->getCurrentBufferSizeSamples()) + " samples";
}
