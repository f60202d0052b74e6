/*
 * Turns clicks and drags into parameter changes and draws a round knob in a vertical slot. Control
 * runs in a loop: the mouse handlers send a choice through the attachment, and parameterChanged
 * then sets the position that paint draws and the next click steps from. The flag dragging tells
 * the two gestures apart: mouseDrag sets it and mouseUp acts on it.
 */
#include "editor/OzoToggleSwitch.h"

#include <cmath>

OzoToggleSwitch::OzoToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    : attachment (*state.getParameter (parameterID), [this] (float value) { parameterChanged (value); }, nullptr)
{
    // Sent from the body, once every member has its initial value, so the defaults cannot
    // overwrite what the parameter reports.
    attachment.sendInitialUpdate();
}

void OzoToggleSwitch::parameterChanged (float choiceIndex)
{
    // Rounding keeps a value such as 1.9999 at choice 2, where a plain cast would give 1.
    position = juce::jlimit (0, 2, (int) std::lround (choiceIndex));
    knobPosition = (float) position * 0.5f;
    repaint();
}

void OzoToggleSwitch::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void OzoToggleSwitch::mouseDrag (const juce::MouseEvent& e)
{
    // A press that has hardly moved still counts as a click and is left to mouseUp.
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    if (! dragging)
    {
        dragging = true;
        attachment.beginGesture();
    }

    // Three equal bands over the inner height, the top one choosing 0.
    const auto band = (float) (getHeight() - 2 * MARGIN) / 3.0f;
    // At a height of 127 each band is 37 pixels, so y = 50 gives 42 / 37 and choice 1. The limits
    // hold a drag past either end at 0 or 2.
    const auto index = juce::jlimit (0, 2, (int) ((e.position.y - (float) MARGIN) / band));
    attachment.setValueAsPartOfGesture ((float) index);
}

void OzoToggleSwitch::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        attachment.endGesture();
        return;
    }

    auto next = position + stepDirection;

    // Reached when a drag or an outside change put the switch at 2 while the direction was still
    // +1: 3 becomes 1 and the clicks turn back.
    if (next > 2)
    {
        stepDirection = -1;
        next = 1;
    }
    else if (next < 0)
    {
        stepDirection = 1;
        next = 1;
    }
    else if (next == 2)
    {
        stepDirection = -1;
    }
    else if (next == 0)
    {
        stepDirection = 1;
    }

    attachment.setValueAsCompleteGesture ((float) next);
}

bool OzoToggleSwitch::hitTest (int x, int y)
{
    return getLocalBounds().reduced (MARGIN).contains (x, y);
}

void OzoToggleSwitch::paint (juce::Graphics& g)
{
    const auto innerWidth = juce::jmax ((float) getWidth() - 2.0f * MARGIN, 0.0f);
    const auto innerHeight = juce::jmax ((float) getHeight() - 2.0f * MARGIN, 0.0f);
    // A 46 x 127 switch has an inner area of 30 x 111, so the width decides: 27.6 against 33.3.
    const auto diameter = juce::jmin (0.3f * innerHeight, 0.92f * innerWidth);
    const auto k = diameter * 0.5f;
    const auto x = (float) MARGIN + innerWidth * 0.5f;
    const auto slotWidth = juce::jmin (innerWidth * 0.5f, k);

    juce::Path slot;
    slot.addRoundedRectangle (x - slotWidth * 0.5f, (float) MARGIN, slotWidth, innerHeight, slotWidth * 0.5f);
    g.setColour (juce::Colour (0xff1c1c1e));
    g.fillPath (slot);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (slot, juce::PathStrokeType (1.2f));

    const juce::Rectangle<float> knob (x - k, (float) MARGIN + (innerHeight - diameter) * knobPosition, diameter, diameter);
    const auto kx = knob.getCentreX(), ky = knob.getCentreY();

    juce::Path knobPath;
    knobPath.addEllipse (knob);
    knobShadow.drawForPath (g, knobPath, juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 7, { 2, 3 }));

    // Lit from the upper left like the knobs.
    const juce::Point<float> lit (kx + k * std::sin (-0.78f), ky - k * std::cos (-0.78f));
    const juce::Point<float> shaded (kx + k * std::sin (2.3615928f), ky - k * std::cos (2.3615928f));
    juce::ColourGradient body (juce::Colour (0xffd8d8da), lit.x, lit.y, juce::Colour (0xff58585a), shaded.x, shaded.y, true);
    body.addColour (0.5, juce::Colour (0xff9e9d9e));
    g.setGradientFill (body);
    g.fillEllipse (knob);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.55f), lit.x, lit.y,
                                             juce::Colours::white.withAlpha (0.0f), kx, ky, true));
    g.fillEllipse (knob);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (knob, 1.2f);
}
