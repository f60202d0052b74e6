#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A strip across the top of the pedal that says what the player must know
// and offers the one thing to do about it: no audio device open (a silent
// pedal otherwise unexplained, with the audio settings a click away), or a
// saved pedal that could not be read.
class NoticeStrip final : public juce::Component
{
public:
    static constexpr int height = 34;

    NoticeStrip (const juce::String& buttonText, std::function<void()> onButton);

    void setMessage (const juce::String& text);
    juce::String getMessage() const { return message.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label message;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticeStrip)
};
