// ozo-render: OZO Vantrel Guitar's engine run offline on audio files.
#include "RenderLoop.h"
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

extern "C" void stopOnSignal (int)
{
    requestRenderStop();
}

int main (int argc, char** argv)
{
    // The parameters and the state format need JUCE's message manager and singletons.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Ctrl-C, a kill and a closed terminal end the render through its
    // normal error path, which deletes the unfinished temporary files.
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signal, stopOnSignal);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return runRenderer (args, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
