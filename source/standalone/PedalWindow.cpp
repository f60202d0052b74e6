#include "standalone/PedalWindow.h"

#include "standalone/AudioStatus.h"

namespace
{
// The device's state is looked at once a second: a driver that stops under
// the app (JACK when its server quits) says so only from its own thread, and
// may still look open when the news arrives. A device that stopped is tried
// again every other look.
constexpr int CHECK_INTERVAL_MS = 1000;
constexpr int CHECKS_PER_REOPEN = 2;
} // namespace

PedalWindow::PedalWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings,
                                    false),
      deviceNotice ("Settings...", [this] { pluginHolder->showAudioSettingsDialog(); }),
      settingsNotice ("OK", [this] { settingsNotice.setVisible (false); resized(); })
{
    Component::addChildComponent (deviceNotice);
    Component::addChildComponent (settingsNotice);
    getDeviceManager().addChangeListener (this);
    showAudioStatus();
    startTimer (CHECK_INTERVAL_MS);
}

PedalWindow::~PedalWindow()
{
    stopTimer();
    getDeviceManager().removeChangeListener (this);
}

void PedalWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    // Below JUCE's own strip ("Audio input is muted to avoid feedback loop",
    // 30 pixels at the top of the content) while that one shows, one under
    // the other.
    constexpr int muteNoticeHeight = 30;
    const bool muteNoticeShown = pluginHolder->getProcessorHasPotentialFeedbackLoop()
                              && (bool) pluginHolder->getMuteInputValue().getValue();

    if (auto* content = getContentComponent())
    {
        auto area = content->getBounds().withTrimmedTop (muteNoticeShown ? muteNoticeHeight : 0);
        for (auto* notice : { &deviceNotice, &settingsNotice })
            if (notice->isVisible())
                notice->setBounds (area.removeFromTop (NoticeStrip::height));
    }

    // A reset to the default state puts a new pedal in front of them.
    deviceNotice.toFront (false);
    settingsNotice.toFront (false);
}

void PedalWindow::showSettingsNotice (const juce::String& text)
{
    settingsNotice.setMessage (text);
    settingsNotice.setVisible (true);
    resized();
    juce::Logger::writeToLog (text);
}

void PedalWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showAudioStatus();
}

void PedalWindow::timerCallback()
{
    auto& devices = getDeviceManager();
    if (lostDevice.isNotEmpty() && hasNoAudioDevice (devices) && ++checksSinceReopen >= CHECKS_PER_REOPEN)
    {
        // The stopped device is closed and its set-up opened again; while
        // the driver is still gone that fails (and the device manager forgets
        // the device's name, so the set-up is the one kept when it stopped),
        // and a later look tries again.
        checksSinceReopen = 0;
        if (devices.getCurrentAudioDevice() != nullptr)
            devices.closeAudioDevice();
        if (auto* type = devices.getCurrentDeviceTypeObject())
            type->scanForDevices();
        devices.setAudioDeviceSetup (lostSetup, false);
    }
    showAudioStatus();
}

void PedalWindow::showAudioStatus()
{
    auto& devices = getDeviceManager();

    // A device that is there but no longer open stopped under the app.
    if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && hasNoAudioDevice (devices) && lostDevice.isEmpty())
    {
        lostDevice = device->getTypeName() + " \"" + device->getName() + "\"";
        lostSetup = devices.getAudioDeviceSetup();
        checksSinceReopen = 0;
    }

    const bool silent = hasNoAudioDevice (devices);
    if (! silent)
        lostDevice.clear();

    const auto status = silent && lostDevice.isNotEmpty() ? lostDevice + " stopped: waiting for it to come back"
                                                          : describeAudioDevice (devices);

    deviceNotice.setMessage (status);
    deviceNotice.setVisible (silent);
    resized();

    // The log says what the window shows, once per change.
    if (status != loggedStatus)
    {
        loggedStatus = status;
        juce::Logger::writeToLog ("Audio: " + status);
    }
}
