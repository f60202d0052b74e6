#include "standalone/AudioStatus.h"

bool hasNoAudioDevice (juce::AudioDeviceManager& devices)
{
    return devices.getCurrentAudioDevice() == nullptr;
}

juce::String describeAudioDevice (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();

    if (device == nullptr)
        return "No audio device: choose one in Options > Audio/MIDI Settings";

    return device->getTypeName() + " \"" + device->getName() + "\", "
         + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz, "
         + juce::String (device->getCurrentBufferSizeSamples()) + " samples";
}
