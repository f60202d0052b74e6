/*
 * Draws a translucent strip with a replaceable message on the left and one captioned button on the
 * right, whose click runs the caller's callback.
 */
#include "standalone/NoticeStrip.h"

NoticeStrip::NoticeStrip (const juce::String& buttonText, std::function<void()> onButton)
    : button (buttonText)
{
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    message.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (message);

    button.onClick = std::move (onButton);
    addAndMakeVisible (button);
}

void NoticeStrip::setMessage (const juce::String& text)
{
    message.setText (text, juce::dontSendNotification);
}

void NoticeStrip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe0301010));
}

void NoticeStrip::resized()
{
    auto area = getLocalBounds().reduced (6, 4);
    // The button takes its 100 pixels first, so a narrow window shortens the message, not the
    // button.
    button.setBounds (area.removeFromRight (100));
    message.setBounds (area.withTrimmedRight (6));
}
