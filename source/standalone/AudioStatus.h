#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// One line on what the app is playing through, for its window and its log:
// the driver, the device, the rate and the block size, or that there is none.
juce::String describeAudioDevice (juce::AudioDeviceManager& devices);

// True when the app has no audio device open (none chosen, or one that
// stopped under it), so nothing can be heard.
bool hasNoAudioDevice (juce::AudioDeviceManager& devices);
