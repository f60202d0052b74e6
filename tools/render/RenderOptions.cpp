/*
 * Turns the argument list into a RenderOptions, or into a one-line message for the user.
 * parseRenderOptions walks the list through one ArgumentCursor, which both the loop and takeValue
 * advance, setting file names aside until the options are read. Once everything is in, the files
 * are assigned by position and checkCombinations rejects options that contradict each other. No
 * file is opened here: paths are only made absolute and their extensions compared.
 */
#include "RenderOptions.h"

#include "OutputFiles.h"

namespace
{
// An absolute path comes back as itself, a relative one under the working folder. An empty path
// would give the working folder, so callers rule that out first; otherwise "not given" could not
// be told from "given but empty".
juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}


// "--name=value" and "--name value" are both accepted for options that take a value.
struct ArgumentCursor
{
    // Held by reference, so the list must outlive the cursor.
    const juce::StringArray& args;
    // Index of the first argument not yet consumed; takeValue moves it past a separate value so
    // the main loop does not read that value as an option or a file.
    int next = 0;

    bool done() const { return next >= args.size(); }

    // hasInline: the option came as "--name=..."; its value is what follows
    // the sign, even when that is nothing (never the next argument).
    juce::Result takeValue (const juce::String& option, bool hasInline, const juce::String& inlineValue, juce::String& value)
    {
        if (hasInline)
        {
            if (inlineValue.isEmpty())
                return juce::Result::fail (option + "= needs a value after the equals sign");
            value = inlineValue;
            return juce::Result::ok();
        }
        if (done())
            return juce::Result::fail (option + " needs a value");
        // The next argument is taken whatever it looks like: "--plot --learn" makes "--learn" the
        // value of --plot, and "--set" can be followed by text that starts with a dash.
        value = args[next++];
        if (value.isEmpty())
            return juce::Result::fail (option + " needs a value");
        return juce::Result::ok();
    }
};

// Leaves blockSize untouched on failure. Signs, decimals and units are refused as not being whole
// numbers, separately from numbers that are out of range.
juce::Result parseBlockSize (const juce::String& text, int& blockSize)
{
    const auto trimmed = text.trim();
    const auto range = "(1 .. " + juce::String (RenderOptions::MAX_BLOCK_SIZE) + ")";
    // containsOnly is true for an empty string, hence the second test.
    if (! trimmed.containsOnly ("0123456789") || trimmed.isEmpty())
        return juce::Result::fail ("--block takes a whole number of samples " + range + ", not \"" + text + "\"");
    // Compared as digits, so a number too long for an int is out of range too.
    const auto digits = trimmed.trimCharactersAtStart ("0");
    // "000512" becomes "512" and passes. "0" loses its only digit, reads as 0 and is out of range.
    // "99999999999" is stopped by its length before getIntValue could overflow; six digits always
    // fit an int.
    if (digits.length() > 6 || digits.getIntValue() < 1 || digits.getIntValue() > RenderOptions::MAX_BLOCK_SIZE)
        return juce::Result::fail ("--block " + text + " is out of range " + range);
    const int value = digits.getIntValue();
    blockSize = value;
    return juce::Result::ok();
}

// Runs on the finished options, so the order in which they were typed does not matter. The first
// conflict found is the one reported.
juce::Result checkCombinations (const RenderOptions& o)
{
    if (o.output != juce::File() && ! hasFileExtension (o.output, "wav"))
        return juce::Result::fail ("OUTPUT must be a .wav file (ozo-render writes 24-bit WAV): " + o.output.getFullPathName());
    if (o.plot != juce::File() && ! hasFileExtension (o.plot, "png"))
        return juce::Result::fail ("--plot must name a .png file: " + o.plot.getFullPathName());

    if (o.learn && o.learnFrom != juce::File())
        return juce::Result::fail ("--learn and --learn-from exclude each other: --learn learns on the input itself");
    if (o.find && o.findFrom != juce::File())
        return juce::Result::fail ("--find and --find-from exclude each other: --find looks over the input itself");
    // The two checks above leave at most one learn option and one find option set, so each
    // conditional names the one that was actually typed.
    if (o.learns() && o.finds())
        return juce::Result::fail (juce::String (o.learn ? "--learn" : "--learn-from") + " and " + (o.find ? "--find" : "--find-from")
                                   + " exclude each other: the slots come from one of them");

    // Without an INPUT the demo supplies its own input, plot and learning source, so options that
    // would set these or need a file are refused. --set, --block, --state-out and
    // --latency-compensate stay allowed.
    if (o.isDemo())
    {
        if (o.output != juce::File())
            return juce::Result::fail ("an OUTPUT needs an INPUT before it");
        // The table's order decides which option is named when several are given.
        for (const auto& [given, name] : { std::pair { o.learnFrom != juce::File(), "--learn-from" },
                                           std::pair { o.findFrom != juce::File(), "--find-from" },
                                           std::pair { o.find, "--find" },
                                           std::pair { o.stateIn != juce::File(), "--state-in" },
                                           std::pair { o.plot != juce::File(), "--plot" },
                                           std::pair { o.learn, "--learn" } })
            if (given)
                return juce::Result::fail (juce::String (name) + " needs an INPUT (without one, ozo-render plays its built-in demo)");
    }
    else if (o.demoFolder != juce::File())
    {
        return juce::Result::fail ("--out-dir is for the built-in demo, which runs without an INPUT");
    }
    return juce::Result::ok();
}
} // namespace

juce::Result parseRenderOptions (const juce::StringArray& args, RenderOptions& options)
{
    ArgumentCursor cursor { args };
    juce::StringArray positional;

    while (! cursor.done())
    {
        const auto arg = args[cursor.next++];

        // Lets a file name begin with a dash: after "--", "-take.wav" is a file and not an unknown
        // option.
        if (arg == "--")
        {
            while (! cursor.done())
                positional.add (args[cursor.next++]);
            break;
        }

        // A lone "-" counts as a file name. So does an empty argument, which is then refused by
        // the empty-name check below.
        if (! arg.startsWith ("-") || arg == "-")
        {
            positional.add (arg);
            continue;
        }

        // Splits at the first equals sign only: "--set=DEPTH=-10" gives the name "--set" and the
        // value "DEPTH=-10". Without a sign the name is the whole argument and inlineValue is
        // empty, which looks the same as "--set=", so later tests ask arg itself whether it
        // contains a sign.
        auto name = arg.upToFirstOccurrenceOf ("=", false, false);
        auto inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
        juce::String value;

        if (name == "-h" || name == "--help")
        {
            // The loop goes on, so an unknown option after --help is still an error.
            options.help = true;
        }
        else if (name == "--version")
        {
            options.version = true;
        }
        else if (name == "--learn" || name == "--find" || name == "--latency-compensate")
        {
            if (arg.contains ("="))
                return juce::Result::fail (name + " takes no value");
            (name == "--learn" ? options.learn : name == "--find" ? options.find : options.latencyCompensate) = true;
        }
        else if (name == "--set" || name == "--block" || name == "--learn-from" || name == "--find-from" || name == "--state-in"
                 || name == "--state-out" || name == "--plot" || name == "--out-dir")
        {
            if (auto r = cursor.takeValue (name, arg.contains ("="), inlineValue, value); r.failed())
                return r;

            // --set collects every occurrence in order, while for the other options the last one
            // given wins.
            if (name == "--set")
                options.settings.add (value);
            else if (name == "--block")
            {
                if (auto r = parseBlockSize (value, options.blockSize); r.failed())
                    return r;
            }
            else if (name == "--learn-from")
                options.learnFrom = resolvePath (value);
            else if (name == "--find-from")
                options.findFrom = resolvePath (value);
            else if (name == "--state-in")
                options.stateIn = resolvePath (value);
            else if (name == "--state-out")
                options.stateOut = resolvePath (value);
            else if (name == "--plot")
                options.plot = resolvePath (value);
            else
                options.demoFolder = resolvePath (value);
        }
        else
        {
            return juce::Result::fail ("unknown option " + name + " (see ozo-render --help)");
        }
    }

    // Comes before the file checks, so help and version work whatever files or combinations stand
    // beside them.
    if (options.help || options.version)
        return juce::Result::ok();

    // Counted before any name is resolved, so a third file is never silently dropped.
    if (positional.size() > 2)
        return juce::Result::fail ("too many files: expected INPUT and at most one OUTPUT, got " + positional.joinIntoString (" "));
    // An empty name would resolve to the working folder.
    for (int i = 0; i < positional.size(); ++i)
        if (positional[i].isEmpty())
            return juce::Result::fail (juce::String (i == 0 ? "INPUT" : "OUTPUT") + " is an empty name");
    if (positional.size() >= 1)
        options.input = resolvePath (positional[0]);
    if (positional.size() == 2)
        options.output = resolvePath (positional[1]);

    return checkCombinations (options);
}

// The defaults and the latency are plain text here, not built from the constants: a change to
// DEFAULT_BLOCK_SIZE or to an option's name has to be repeated by hand.
juce::String renderUsage()
{
    return "Usage: ozo-render [options] INPUT [OUTPUT]\n"
           "       ozo-render [--out-dir DIR] [--set ID=VALUE ...]   (built-in demo)\n"
           "\n"
           "Runs OZO Vantrel Guitar's processor on a WAV or AIFF file (mono or stereo) and\n"
           "writes OUTPUT as a 24-bit WAV at the input's rate and channel count. Without\n"
           "OUTPUT it only prints the report. Without INPUT it renders the built-in demo.\n"
           "\n"
           "Options:\n"
           "  --set ID=VALUE         set a parameter in plain units; switches 0/1 (or on/off),\n"
           "                         choices by index or label (PRE_POST=POST, HPF_STATE=\"80 Hz\").\n"
           "                         IDs: IN_GAIN OUT_GAIN DEPTH DELTA BYPASS LEARN_LOCKED PRE_POST\n"
           "                              EQ_LOW EQ_MID EQ_HIGH HPF_STATE LPF_STATE TUBO\n"
           "  --learn                press Learn at the start of INPUT (3 s learning window)\n"
           "  --learn-from FILE      learn on FILE first, then render INPUT with the slots it locked\n"
           "  --find                 find the resonances over the whole INPUT (what stays put while\n"
           "                         the notes move) and lock a slot on each, then render INPUT\n"
           "  --find-from FILE       find them over FILE instead, then render INPUT with those slots\n"
           "  --state-in FILE        start from a saved plug-in state (the blob a host stores,\n"
           "                         or a VST3 preset, .vstpreset)\n"
           "  --state-out FILE       save the plug-in state after rendering, for a host to load\n"
           "                         (NAME.vstpreset writes a VST3 preset)\n"
           "  --latency-compensate   remove the plug-in's 60-sample latency, so OUTPUT lines up with INPUT\n"
           "  --block N              host block size in samples (default 512)\n"
           "  --plot FILE.png        draw the long-term spectrum before and after, notches marked\n"
           "  --out-dir DIR          the demo's folder (default ./ozo-demo)\n"
           "  --version              the version, which is the plug-in's\n"
           "  -h, --help             this text\n"
           "\n"
           "DEPTH runs from -10 to 0; three times its value is the cut in dB (DEPTH=-10 cuts 30 dB).\n"
           "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a usage error.\n";
}
