#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CorvaneProcessor;

class CorvaneEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneEditor (CorvaneProcessor& processor);
    ~CorvaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    CorvaneProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneEditor)
};
