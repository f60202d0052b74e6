#pragma once

#include "LevelStats.h"
#include "ParameterSettings.h"
#include "RenderOptions.h"

#include "analysis/ResonanceFinder.h"
#include "analysis/ResonanceSlot.h"

#include <array>
#include <ostream>
#include <vector>

struct SlotSummary
{
    SlotState state = SlotState::Free;
    float freqHz = 0.0f;
    float gainDb = 0.0f; // the slot's cut as it stands at the end of the render
};

// Everything the report tells the user about one render.
struct RenderResult
{
    juce::String inputName, inputDescription;
    juce::String learning; // where the slots were learned, empty when they were not
    juce::String finding;  // where the finder looked, empty when it did not
    FinderResult found;
    juce::String changedParameters;
    std::array<SlotSummary, 4> slots {};
    LevelStats input, output;
    double sampleRate = 0.0;
    int latencySamples = 0;
    bool latencyCompensated = false;
    juce::StringArray written; // full paths, in the order they were committed
    juce::StringArray notes;   // things worth knowing, one line each
    bool usageError = false;   // a failure of the command, not of a file
};

// Renders options.input as the command line asked: checks every file first,
// learns or finds (on the input or on another file), renders, and only then moves the
// finished outputs into place. On failure nothing has been written.
// progressTerminal, when not null, receives a progress bar for long jobs.
juce::Result runRenderJob (const RenderOptions& options, const std::vector<ParameterSetting>& settings,
                           RenderResult& result, std::ostream* progressTerminal);
