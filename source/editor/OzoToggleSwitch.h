#pragma once

#include "editor/CachedShadow.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A three-position vertical slide switch bound to a three-choice parameter
// (choice 0 at the top). A click steps one position at a time, bouncing at
// the ends: 2, 1, 0, 1, 2, ... A drag picks the position by which third of
// the switch the mouse is in, inside one change gesture. The knob is drawn
// where the parameter says, so it moves when the parameter reports back.
class OzoToggleSwitch : public juce::Component
{
public:
    // The parameter must exist in `state`.
    OzoToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    float getKnobPosition() const noexcept { return knobPosition; }

    static constexpr int MARGIN = 8; // the outer 8 pixels take no clicks

    CachedShadow knobShadow;

private:
    void parameterChanged (float choiceIndex);

    juce::ParameterAttachment attachment;
    float knobPosition = 0.5f;   // 0 top, 0.5 middle, 1 bottom
    int position = 2;            // choice index as last reported
    int stepDirection = -1;      // direction of the next click step
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzoToggleSwitch)
};
