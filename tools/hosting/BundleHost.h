#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a VST3 bundle the way a DAW does, through JUCE's VST3PluginFormat.
namespace BundleHost
{
// Describes every class the bundle's factory offers; empty when it cannot be read.
juce::OwnedArray<juce::PluginDescription> describe (const juce::String& bundlePath);

// Creates an instance of the bundle's first class, or nullptr with errorMessage set.
std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath,
                                                 double sampleRate,
                                                 int blockSize,
                                                 juce::String& errorMessage);

// The parameter the host lists under this name, or nullptr.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

// Settled level in dB of a 0.25 amplitude sine through the hosted plug-in,
// both channels fed; the first second lets filters and smoothing settle.
double sineGainDb (juce::AudioPluginInstance& plugin, double freq, double rate, int block);

// The plug-in's own state blob (what ozo-render --state-out writes) as the
// wrapping JUCE's VST3 host keeps it for a project: the component's state,
// base64 inside "VST3PluginState". For setStateInformation.
juce::MemoryBlock hostStateFromPluginXml (const juce::String& xmlText);

// Lets queued host notifications (latency changes, parameter updates) arrive.
void pumpMessages (int milliseconds = 20);
} // namespace BundleHost
