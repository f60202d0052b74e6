#pragma once

#include <juce_core/juce_core.h>

// What the command line asked for, before any file is touched. Paths are
// absolute (resolved against the working folder); an empty juce::File means
// "not given".
struct RenderOptions
{
    static constexpr int DEFAULT_BLOCK_SIZE = 512;
    static constexpr int MAX_BLOCK_SIZE = 65536;

    juce::File input;
    juce::File output;      // none: print the report, write no audio
    juce::File learnFrom;
    juce::File findFrom;
    juce::File stateIn;
    juce::File stateOut;
    juce::File plot;
    juce::File demoFolder;  // the demo's folder (--out-dir)
    juce::StringArray settings; // "ID=VALUE" as typed, in order
    int blockSize = DEFAULT_BLOCK_SIZE;
    bool learn = false;
    bool find = false;
    // The demo's: run the finder beside Learn and report what it finds,
    // leaving the slots to Learn.
    bool findAlongside = false;
    bool latencyCompensate = false;
    bool help = false;
    bool version = false;

    bool isDemo() const { return input == juce::File(); }
    bool learns() const { return learn || learnFrom != juce::File(); }
    bool finds() const { return find || findFrom != juce::File(); }
};

// Reads the arguments (without the program name). On failure the message is
// one line for the user and options is left half-filled.
juce::Result parseRenderOptions (const juce::StringArray& args, RenderOptions& options);

juce::String renderUsage();
