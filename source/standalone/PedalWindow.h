#pragma once

#include "standalone/NoDeviceNotice.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// JUCE's standalone window (the pedal, the Options menu with the audio and
// MIDI settings and the input muting against feedback) with the notice when
// no audio device is open, following the device as it comes and goes.
class PedalWindow final : public juce::StandaloneFilterWindow,
                          private juce::ChangeListener
{
public:
    PedalWindow (const juce::String& title, juce::PropertySet* settings);
    ~PedalWindow() override;

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showAudioStatus();

    NoDeviceNotice notice;
    juce::String loggedStatus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalWindow)
};
