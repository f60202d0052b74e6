#include "standalone/PedalWindow.h"
#include "standalone/QuitSignals.h"
#include "standalone/SettingsChecks.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace
{
// The app round the pedal. Its settings (the audio and MIDI set-up, whether
// the input is muted, the window's place and the pedal itself) live in
// ~/.config/OZO Vantrel Guitar.settings on Linux and are written on every way
// out: the window's close button, a quit the system asks for, Ctrl+C in the
// terminal it was started from, a kill, a closed terminal, and a lost
// connection to the display.
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto& settings = *properties.getUserSettings();

        // Before the pedal reads it: a stored pedal the plug-in cannot read
        // is set aside, so the app starts at the defaults and says so.
        juce::StringArray notices;
        notices.add (setAsideUnreadablePedal (settings));
        notices.add (describeUnwritableSettings (settings.getFile()));
        notices.removeEmptyStrings();

        window = std::make_unique<PedalWindow> (getApplicationName(), &settings);
        window->setVisible (true);
        if (! notices.isEmpty())
            window->showSettingsNotice (notices.joinIntoString ("; "));

        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
        saveOnLostDisplay ([this] { saveEverything(); });
    }

    void shutdown() override
    {
        quitSignals = nullptr;
        saveOnLostDisplay (nullptr);

        if (window != nullptr)
            window->pluginHolder->savePluginState();

        window = nullptr;
        if (! properties.saveIfNeeded())
        {
            juce::Logger::writeToLog ("Could not save the settings to "
                                      + properties.getUserSettings()->getFile().getFullPathName()
                                      + ": the pedal and the audio set-up are not kept");
            setApplicationReturnValue (1);
        }
    }

    void systemRequestedQuit() override
    {
        // An open dialog (the audio settings, a file chooser) closes first.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }

private:
    // What shutdown keeps, written at once: for a way out that leaves no
    // time for a shutdown.
    void saveEverything()
    {
        if (window != nullptr)
        {
            auto& holder = *window->pluginHolder;
            holder.savePluginState();
            holder.saveAudioDeviceState();
            properties.getUserSettings()->setValue ("windowX", window->getX());
            properties.getUserSettings()->setValue ("windowY", window->getY());
        }
        properties.saveIfNeeded();
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<PedalWindow> window;
    std::unique_ptr<QuitSignals> quitSignals;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
