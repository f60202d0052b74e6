#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ozo::test
{
// Counts what a DAW hears as "the plug-in's state changed" (not a parameter):
// the change that makes it mark the project modified.
struct StateChangeListener : juce::AudioProcessorListener
{
    int stateChanges = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        stateChanges += details.nonParameterStateChanged ? 1 : 0;
    }
};
} // namespace ozo::test
