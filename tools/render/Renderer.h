#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// The whole of ozo-render but the process around it: args are the command
// line without the program name; the report goes to out, errors (one line,
// "ozo-render: ...") and the progress bar to err. Returns the exit status:
// 0 done, 1 a file could not be read or written, 2 a usage error.
// JUCE must be initialised (ScopedJuceInitialiser_GUI) on the calling thread.
int runRenderer (const juce::StringArray& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);
