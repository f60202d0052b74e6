#include "editor/InputGainMirrorListener.h"

#include "processor/Parameters.h"

InputGainMirrorListener::InputGainMirrorListener (juce::AudioProcessorValueTreeState& state,
                                                  juce::Slider& input, juce::Slider& output)
    : parameters (state), inputSlider (input), outputSlider (output)
{
}

void InputGainMirrorListener::mouseDown (const juce::MouseEvent& e)
{
    // isPopupMenu() covers Ctrl-click only on the Mac; elsewhere it is the
    // right button alone, so Ctrl is asked for explicitly.
    if (! (e.mods.isPopupMenu() || e.mods.isCtrlDown()))
        return;

    active = true;
    lastInputValue = inputSlider.getValue();

    if (auto* outGain = parameters.getParameter (ParamID::OUT_GAIN))
        outGain->beginChangeGesture();
}

void InputGainMirrorListener::mouseDrag (const juce::MouseEvent&)
{
    if (! active)
        return;

    const auto value = inputSlider.getValue();
    const auto delta = value - lastInputValue;
    lastInputValue = value;

    // Synchronous, so the output knob's attachment writes "OUT_GAIN" at once,
    // inside the gesture opened on mouse-down.
    if (delta != 0.0)
        outputSlider.setValue (outputSlider.getValue() - delta, juce::sendNotificationSync);
}

void InputGainMirrorListener::mouseUp (const juce::MouseEvent&)
{
    if (! active)
        return;

    active = false;

    if (auto* outGain = parameters.getParameter (ParamID::OUT_GAIN))
        outGain->endChangeGesture();
}
