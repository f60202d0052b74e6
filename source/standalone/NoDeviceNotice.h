#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A strip across the top of the pedal while no audio device is open: it
// says so and opens the audio settings, so a player with no interface
// plugged in sees why nothing is heard instead of a silent pedal.
class NoDeviceNotice final : public juce::Component
{
public:
    static constexpr int height = 34;

    explicit NoDeviceNotice (std::function<void()> openSettings);

    void setMessage (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label message;
    juce::TextButton settingsButton { "Settings..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoDeviceNotice)
};
