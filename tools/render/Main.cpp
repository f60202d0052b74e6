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
    // normal error path, which deletes the unfinished temporary files. A
    // call the signal interrupts is not started again (opening a pipe
    // nobody writes to would wait for ever): it fails, and so does the run.
#if defined(_WIN32)
    for (const int signal : { SIGINT, SIGTERM })
        std::signal (signal, stopOnSignal);
#else
    struct sigaction stop {};
    stop.sa_handler = stopOnSignal;
    sigemptyset (&stop.sa_mask);
    stop.sa_flags = 0;
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signal, &stop, nullptr);
#endif

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return runRenderer (args, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
