#include "editor/CorvaneEditor.h"

#include "processor/CorvaneProcessor.h"

CorvaneEditor::CorvaneEditor (CorvaneProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    setSize (650, 487);
}

CorvaneEditor::~CorvaneEditor() = default;

void CorvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void CorvaneEditor::resized() {}
