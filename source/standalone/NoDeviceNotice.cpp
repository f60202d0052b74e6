/*
 * Lays out a message and a button over a translucent dark red strip; the button runs the callback
 * given at construction.
 */
#include "standalone/NoDeviceNotice.h"

NoDeviceNotice::NoDeviceNotice (std::function<void()> openSettings)
{
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    message.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (message);

    settingsButton.onClick = std::move (openSettings);
    addAndMakeVisible (settingsButton);
}

void NoDeviceNotice::setMessage (const juce::String& text)
{
    message.setText (text, juce::dontSendNotification);
}

void NoDeviceNotice::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe0301010));
}

void NoDeviceNotice::resized()
{
    // At 400 pixels wide, 388 remain inside the margins: 100 for the button, 282 for the message
    // and a 6 pixel gap.
    auto area = getLocalBounds().reduced (6, 4);
    settingsButton.setBounds (area.removeFromRight (100));
    message.setBounds (area.withTrimmedRight (6));
}
