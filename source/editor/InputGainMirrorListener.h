#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Right-drag or Ctrl-drag on the input knob moves the output gain by the
// opposite amount, so the two gains keep their sum while the drive into the
// effect changes. The output moves inside one "OUT_GAIN" change gesture that
// spans the whole drag. A plain left drag moves only the input.
//
// Registered as a mouse listener on the input knob: the knob handles each
// event first, so the mirror always sees the knob's updated value.
class InputGainMirrorListener : public juce::MouseListener
{
public:
    InputGainMirrorListener (juce::AudioProcessorValueTreeState& parameters,
                             juce::Slider& inputSlider, juce::Slider& outputSlider);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isMirroring() const noexcept { return active; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::Slider& inputSlider;
    juce::Slider& outputSlider;
    bool active = false;
    double lastInputValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputGainMirrorListener)
};
