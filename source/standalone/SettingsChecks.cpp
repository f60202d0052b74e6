/*
 * Checks at the settings level what would keep the pedal from being loaded or saved. Both
 * functions return a line for the player, or an empty string when they find nothing to report.
 */
#include "standalone/SettingsChecks.h"

#include "processor/StateDocument.h"

namespace
{
const char* const PEDAL_KEY = "filterState"; // where JUCE's standalone holder keeps the pedal
} // namespace

juce::String setAsideUnreadablePedal (juce::PropertiesFile& settings)
{
    if (! settings.containsKey (PEDAL_KEY))
        return {};

    juce::MemoryBlock blob;
    auto problem = juce::Result::ok();
    // Text that does not decode is a failure, but a blob that decodes to nothing counts as no
    // saved pedal and is left as it is.
    if (! blob.fromBase64Encoding (settings.getValue (PEDAL_KEY)))
        problem = juce::Result::fail ("it is not written as the app writes it");
    else if (blob.isEmpty())
        return {};
    else
    {
        std::unique_ptr<juce::XmlElement> document;
        problem = readStateDocument (blob.getData(), blob.getSize(), document);
    }
    if (problem.wasOk())
        return {};

    const auto file = settings.getFile();
    // The copy is made before the key is removed, so it still holds the unreadable pedal:
    // "pedal.settings" becomes "pedal.settings.bad" beside it.
    const auto copy = file.getSiblingFile (file.getFileName() + ".bad");
    const bool kept = file.copyFileTo (copy);
    settings.removeValue (PEDAL_KEY);

    // The whole story in the log, the gist in the window.
    juce::Logger::writeToLog ("The saved pedal could not be read (" + problem.getErrorMessage() + "); it starts at its defaults"
                              + (kept ? ", and the old settings are kept in " + copy.getFullPathName() : juce::String()));
    return "The saved pedal could not be read: it starts at its defaults";
}

juce::String describeUnwritableSettings (const juce::File& settingsFile)
{
    const auto folder = settingsFile.getParentDirectory();
    if (folder.existsAsFile())
        return "Settings cannot be saved: " + folder.getFullPathName() + " is a file, not a folder";
    // This creates a missing folder as a side effect, and succeeds if it already exists; the
    // settings file itself is not tried.
    if (auto made = folder.createDirectory(); made.failed())
        return "Settings cannot be saved: " + made.getErrorMessage();
    return {};
}
