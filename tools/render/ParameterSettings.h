#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One "--set ID=VALUE", checked against the plug-in's parameter set and
// held as the plain value (dB, knob units, 0/1, choice index).
struct ParameterSetting
{
    juce::String id;
    float plainValue = 0.0f;
};

// Reads "ID=VALUE". Unknown IDs, values that are not numbers (or labels, for
// switches and choices) and values outside the parameter's range fail with
// one line that says what would be accepted; nothing is clamped.
juce::Result parseParameterSetting (const juce::String& text,
                                    juce::AudioProcessorValueTreeState& parameters,
                                    ParameterSetting& result);

juce::Result parseParameterSettings (const juce::StringArray& texts,
                                     juce::AudioProcessorValueTreeState& parameters,
                                     std::vector<ParameterSetting>& result);

void applyParameterSettings (juce::AudioProcessorValueTreeState& parameters,
                             const std::vector<ParameterSetting>& settings);


// "DEPTH -10.0, PRE_POST POST" for the parameters away from their defaults.
juce::String describeChangedParameters (juce::AudioProcessorValueTreeState& parameters);
