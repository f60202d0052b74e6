// Drives the standalone app from outside, as a user and their audio set-up
// would: writes the app's settings file before a run and reads it after,
// plays a tone through it over JACK, and photographs and closes its window.
// The test script runs it step by step; every step exits non-zero on failure.

#include "standalone/JackTone.h"
#include "standalone/X11Window.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
// Returns the exit code as well, so a step can print its reason and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "ozo-standalone-probe: " << message << std::endl;
    return 1;
}

// Reads the file as it is now; a missing one gives an empty set. The XML format has to match the
// app's, since both sides read what the other wrote.
juce::PropertiesFile openSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return juce::PropertiesFile (file, options);
}

// settings FILE [--jack] [--unmute] [--state BLOB]
int writeSettings (const juce::StringArray& args)
{
    // Values already in the file are loaded first and stay unless an option below replaces them.
    auto settings = openSettings (juce::File (args[1]));

    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--jack")
        {
            // Both directions on JACK's own "system" device, as chosen in the
            // app's audio settings.
            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "JACK");
            setup.setAttribute ("audioOutputDeviceName", "system");
            setup.setAttribute ("audioInputDeviceName", "system");
            settings.setValue ("audioSetup", &setup);
        }
        else if (args[i] == "--unmute")
            settings.setValue ("shouldMuteInput", false);
        else if (args[i] == "--state" && i + 1 < args.size())
        {
            juce::MemoryBlock state;
            // The index moves on inside the call, so args[i] in the message is already the file
            // name. A "--state" with nothing after it falls through to the unknown-option error.
            if (! juce::File (args[++i]).loadFileAsData (state) || state.isEmpty())
                return fail ("cannot read the state " + args[i]);
            // MemoryBlock has its own base64 form, which checkSettings reads back with the
            // matching fromBase64Encoding.
            settings.setValue ("filterState", state.toBase64Encoding());
        }
        else
            return fail ("unknown settings option " + args[i]);
    }
    // saveIfNeeded also returns true when no value has changed, so a call without options succeeds
    // without writing.
    return settings.saveIfNeeded() ? 0 : fail ("cannot write " + args[1]);
}

// check-settings FILE [--state-out BLOB]: what the app kept when it quit.
int checkSettings (const juce::StringArray& args)
{
    const juce::File file (args[1]);
    // Asked first, because a missing file would otherwise open as empty settings and be reported
    // as a missing audio set-up.
    if (! file.existsAsFile())
        return fail ("the app left no settings file at " + file.getFullPathName());

    auto settings = openSettings (file);
    juce::MemoryBlock state;
    const auto setup = settings.getXmlValue ("audioSetup");

    if (setup == nullptr)
        return fail ("no audio set-up kept");
    // Text that does not decode and a state of no bytes both count as no state.
    if (! state.fromBase64Encoding (settings.getValue ("filterState")) || state.isEmpty())
        return fail ("no pedal state kept");

    // A missing mute entry is printed as "yes", since true is the default given here.
    std::cout << "audio set-up: " << setup->getStringAttribute ("deviceType") << "\n"
              << "input muted: " << (settings.getBoolValue ("shouldMuteInput", true) ? "yes" : "no") << "\n"
              << "pedal state: " << state.getSize() << " bytes" << std::endl;

    // StringArray returns an empty string for an index past its end, so args[2] may be read
    // without a size check. The raw bytes are written, the same form that "--state" takes, so a
    // state kept from one run can be fed into the next.
    if (args[2] == "--state-out" && ! juce::File (args[3]).replaceWithData (state.getData(), state.getSize()))
        return fail ("cannot write " + args[3]);
    return 0;
}

// tone CLIENT FREQ:DB... [--tolerance DB]
int playTone (const juce::StringArray& args)
{
    ToneRun run;
    run.appClient = args[1].toStdString();
    std::vector<double> expected;
    double tolerance = 0.1;

    // The argument "440:-6" adds 440 Hz to the run and -6 dB to the expectations. Without a colon
    // the whole argument is the frequency and 0 dB is expected. Both lists grow together, so one
    // index serves them and the gains below.
    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--tolerance" && i + 1 < args.size())
            tolerance = args[++i].getDoubleValue();
        else
        {
            run.frequenciesHz.push_back (args[i].upToFirstOccurrenceOf (":", false, false).getDoubleValue());
            expected.push_back (args[i].fromFirstOccurrenceOf (":", false, false).getDoubleValue());
        }
    }

    const auto result = runTone (run);
    if (! result.ok)
        return fail (result.error);

    bool allMet = true;
    // Goes through every frequency even after a miss, so the output shows all the gains. The limit
    // itself passes: with -6 dB expected and a tolerance of 0.1, -6.08 is met and -6.15 is not.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const bool met = std::abs (result.gainsDb[i] - expected[i]) <= tolerance;
        allMet = allMet && met;
        std::cout << juce::String (run.frequenciesHz[i], 1) << " Hz: " << juce::String (result.gainsDb[i], 3)
                  << " dB (expected " << juce::String (expected[i], 2) << " +/- " << tolerance << ")"
                  << (met ? "" : "  <-- off") << std::endl;
    }
    return allMet ? 0 : fail ("the tone did not come back as expected");
}

// window TITLE [--screenshot PNG] [--close]
int handleWindow (const juce::StringArray& args)
{
    X11Window window;
    if (! window.connected())
        return fail ("no X display");
    if (! window.find (args[1].toStdString(), 30000))
        return fail ("no window titled \"" + args[1] + "\" appeared");

    // Options are carried out in the order given, so a screenshot has to come before the close.
    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--screenshot" && i + 1 < args.size())
        {
            // Time for the first paint after the window maps.
            juce::Thread::sleep (1500);
            const auto picture = window.capture();
            // A width of 0 is how capture reports failure.
            if (picture.width == 0)
                return fail ("cannot read the window's pixels");

            // The image is not cleared on creation, as the loops below set every pixel.
            juce::Image image (juce::Image::RGB, picture.width, picture.height, false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    pixels.setPixelColour (x, y, juce::Colour (picture.argb[(size_t) (y * picture.width + x)]));

            const juce::File file (args[++i]);
            // An old picture has to go first: the stream would otherwise add the new PNG after its
            // end.
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
                return fail ("cannot write " + file.getFullPathName());
            std::cout << "window " << picture.width << " x " << picture.height << " -> " << file.getFullPathName() << std::endl;
        }
        else if (args[i] == "--close")
        {
            // Success means that the request was sent, not that the window has closed.
            if (! window.requestClose())
                return fail ("cannot send the window its close request");
        }
        else
            return fail ("unknown window option " + args[i]);
    }
    return 0;
}
// wm-atoms: holds a display's window-manager atoms until killed.
int holdWindowManagerAtoms()
{
    X11Window display;
    if (! display.connected() || ! display.internWindowManagerAtoms())
        return fail ("no X display");
    // std::endl flushes, so a script reading through a pipe sees this line although the process
    // goes on running.
    std::cout << "window-manager atoms in place" << std::endl;
    // Never returning keeps the local display object, and with it the connection, alive.
    for (;;)
        juce::Thread::sleep (1000);
}
} // namespace

// The program's own name is dropped, so args[0] is the step and args[1] its file, client or title.
// The size checks below guarantee the operands that each step reads without asking; anything that
// matches no step ends in the usage text and exit code 1.
int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() >= 2 && args[0] == "settings")
        return writeSettings (args);
    if (args.size() >= 2 && args[0] == "check-settings")
        return checkSettings (args);
    if (args.size() >= 3 && args[0] == "tone")
        return playTone (args);
    if (args.size() >= 2 && args[0] == "window")
        return handleWindow (args);
    if (args.size() == 1 && args[0] == "wm-atoms")
        return holdWindowManagerAtoms();

    return fail ("usage: settings FILE [--jack] [--unmute] [--state BLOB] | check-settings FILE [--state-out BLOB]"
                 " | tone CLIENT FREQ:DB... [--tolerance DB] | window TITLE [--screenshot PNG] [--close] | wm-atoms");
}
