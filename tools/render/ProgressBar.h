#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// A one-line bar redrawn in place: "[#########.......]  56 %  learn.wav".
// Built with a null stream it does nothing, which is how it stays off when
// standard error is not a terminal or the job is short.
class ProgressBar
{
public:
    static constexpr double MIN_SECONDS = 5.0; // shorter jobs finish before a bar helps

    ProgressBar (std::ostream* terminal, juce::int64 totalSamples);
    ~ProgressBar();

    void setLabel (const juce::String& text);
    void advance (juce::int64 samples);
    void finish();

private:
    void draw();

    std::ostream* out;
    juce::int64 total;
    juce::int64 done = 0;
    int shownPercent = -1;
    juce::String label;
};
