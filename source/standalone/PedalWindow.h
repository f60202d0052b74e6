#pragma once

#include "standalone/NoticeStrip.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// JUCE's standalone window (the pedal, the Options menu with the audio and
// MIDI settings and the input muting against feedback) with two notices
// across the pedal: one while no audio device plays, following the device as
// it comes and goes (a device that stops under the app, as JACK does when its
// server goes, is reopened when it comes back), and one for what the app
// could not do with its settings.
class PedalWindow final : public juce::StandaloneFilterWindow,
                          private juce::ChangeListener,
                          private juce::Timer
{
public:
    PedalWindow (const juce::String& title, juce::PropertySet* settings);
    ~PedalWindow() override;

    void resized() override;

    // Shown until the player dismisses it; also written to the log.
    void showSettingsNotice (const juce::String& text);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void showAudioStatus();

    NoticeStrip deviceNotice;
    NoticeStrip settingsNotice;
    juce::String loggedStatus;
    juce::String lostDevice; // what stopped under the app, while it is being reopened
    juce::AudioDeviceManager::AudioDeviceSetup lostSetup;
    int checksSinceReopen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalWindow)
};
