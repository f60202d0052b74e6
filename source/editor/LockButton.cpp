/*
 * The toggle state alone picks between the two pictures; hovering or pressing changes nothing in
 * what is drawn.
 */
#include "editor/LockButton.h"

LockButton::LockButton (const juce::String& name)
    : juce::Button (name)
{
}

void LockButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto& picture = getToggleState() ? lockedImage : unlockedImage;

    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}
