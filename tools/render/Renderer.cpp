#include "Renderer.h"

#include "AudioFileIO.h"
#include "DemoPhrase.h"
#include "ParameterSettings.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "Report.h"

#include "processor/CorvaneProcessor.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int EXIT_FILE_ERROR = 1;
constexpr int EXIT_USAGE_ERROR = 2;

// The demo cuts by the full depth (30 dB) unless told otherwise, so the notches show.
constexpr float DEMO_DEPTH = -10.0f;

// Returns the status it was given, so a caller can report and leave in one statement.
int fail (std::ostream& err, const juce::Result& result, int status)
{
    // One line, byte for byte: a file name that is not valid UTF-8 is shown as it is.
    std::string message = result.getErrorMessage().toRawUTF8();
    // Paths and nested messages can contain line breaks; each becomes a space to keep the error on
    // one line.
    std::replace_if (message.begin(), message.end(), [] (char c) { return c == '\r' || c == '\n'; }, ' ');
    err << "ozo-render: " << message << "\n";
    return status;
}

// Writes the demo's input and points the options at the demo's files: the
// phrase is learned on itself, then rendered with the slots it locked.
juce::Result prepareDemo (RenderOptions& options, std::vector<ParameterSetting>& settings, std::ostream& out)
{
    auto folder = options.demoFolder != juce::File() ? options.demoFolder
                                                     : juce::File::getCurrentWorkingDirectory().getChildFile ("ozo-demo");
    if (folder.existsAsFile())
        return juce::Result::fail ("the demo folder " + folder.getFullPathName() + " is a file");
    if (auto r = folder.createDirectory(); r.failed())
        return juce::Result::fail ("cannot create the demo folder " + folder.getFullPathName() + " (" + r.getErrorMessage() + ")");

    // From here on isDemo() is false, as input is set, and the job sees an ordinary render. The
    // combination checks have already run and do not see these values.
    options.input = folder.getChildFile ("demo-in.wav");
    options.output = folder.getChildFile ("demo-out.wav");
    options.plot = folder.getChildFile ("demo-spectrum.png");
    options.learnFrom = options.input;
    options.findAlongside = true;

    // Any DEPTH the user gave, even 0, keeps the demo's default out.
    bool depthGiven = false;
    for (const auto& setting : settings)
        depthGiven = depthGiven || setting.id == ParamID::DEPTH;
    if (! depthGiven)
        settings.insert (settings.begin(), { ParamID::DEPTH, DEMO_DEPTH });

    // Written ahead of the job, which reads this file both to learn from and to render.
    const auto phrase = DemoPhrase::synthesize (DemoPhrase::SAMPLE_RATE);
    if (auto r = writeWavFile (options.input, phrase, DemoPhrase::SAMPLE_RATE); r.failed())
        return r;

    // The printed commands include the DEPTH setting only when the demo added it.
    out << "OZO Vantrel Guitar demo: a plucked guitar phrase with a ringing resonance near "
        << juce::String (DemoPhrase::RESONANCE_HZ / 1000.0, 2) << " kHz and a whistle near "
        << juce::String (DemoPhrase::WHISTLE_HZ / 1000.0, 2) << " kHz.\n"
        << "Learn listens to the phrase, then the phrase is rendered again with the slots it locked;\n"
        << "in " << folder.getFullPathName() << " that is:\n"
        << "  ozo-render --learn-from demo-in.wav" << (depthGiven ? "" : " --set DEPTH=-10")
        << " --plot demo-spectrum.png demo-in.wav demo-out.wav\n"
        << "Find looks over the whole phrase beside it (Found below, green in the plot); to render with\n"
        << "what it finds instead:\n"
        << "  ozo-render --find" << (depthGiven ? "" : " --set DEPTH=-10") << " demo-in.wav demo-find-out.wav\n\n";
    return juce::Result::ok();
}
} // namespace

int runRenderer (const juce::StringArray& args, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    RenderOptions options;
    if (auto r = parseRenderOptions (args, options); r.failed())
        return fail (err, r, EXIT_USAGE_ERROR);

    if (options.help)
    {
        out << renderUsage();
        return 0;
    }
    if (options.version)
    {
        out << "ozo-render " << JucePlugin_VersionString << " (" << JucePlugin_Name << ")\n";
        return 0;
    }

    std::vector<ParameterSetting> settings;
    {
        // The IDs, ranges and labels come from the plug-in itself.
        CorvaneProcessor reference;
        if (auto r = parseParameterSettings (options.settings, reference.getParameterState(), settings); r.failed())
            return fail (err, r, EXIT_USAGE_ERROR);
    }

    if (options.isDemo())
        if (auto r = prepareDemo (options, settings, out); r.failed())
            return fail (err, r, EXIT_FILE_ERROR);

    RenderResult result;
    if (auto r = runRenderJob (options, settings, result, errIsTerminal ? &err : nullptr); r.failed())
        return fail (err, r, result.usageError ? EXIT_USAGE_ERROR : EXIT_FILE_ERROR);

    // The report is the run's result for a script that reads it: one that
    // did not reach it (a full disk, a closed pipe) fails the run.
    printReport (result, out);
    out.flush();
    if (! out)
        return fail (err, juce::Result::fail ("cannot write the report to standard output"), EXIT_FILE_ERROR);
    return 0;
}
