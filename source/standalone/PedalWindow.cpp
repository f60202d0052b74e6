#include "standalone/PedalWindow.h"

#include "standalone/AudioStatus.h"

PedalWindow::PedalWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings,
                                    false),
      notice ([this] { pluginHolder->showAudioSettingsDialog(); })
{
    Component::addChildComponent (notice);
    getDeviceManager().addChangeListener (this);
    showAudioStatus();
}

PedalWindow::~PedalWindow()
{
    getDeviceManager().removeChangeListener (this);
}

void PedalWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    // Below JUCE's own strip ("Audio input is muted to avoid feedback loop",
    // 30 pixels at the top of the content) while that one shows.
    constexpr int muteNoticeHeight = 30;
    const bool muteNoticeShown = pluginHolder->getProcessorHasPotentialFeedbackLoop()
                              && (bool) pluginHolder->getMuteInputValue().getValue();

    if (auto* content = getContentComponent())
        notice.setBounds (content->getBounds().withTrimmedTop (muteNoticeShown ? muteNoticeHeight : 0)
                                              .withHeight (NoDeviceNotice::height));

    // A reset to the default state puts a new pedal in front of it.
    notice.toFront (false);
}

void PedalWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showAudioStatus();
}

void PedalWindow::showAudioStatus()
{
    auto& devices = getDeviceManager();
    const auto status = describeAudioDevice (devices);

    notice.setMessage (status);
    notice.setVisible (hasNoAudioDevice (devices));
    resized();

    // The log says what the window shows, once per change.
    if (status != loggedStatus)
    {
        loggedStatus = status;
        juce::Logger::writeToLog ("Audio: " + status);
    }
}
