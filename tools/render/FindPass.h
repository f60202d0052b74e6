#pragma once

#include "AudioFileIO.h"

#include "analysis/ResonanceFinder.h"

class ProgressBar;

// The finder over a whole file: channel 0 as the pedal's analyzer hears it
// (after the input gain, 6 dB up), every hop, each frame counted alike.
// Only the analysis runs, so it is far quicker than the file plays.
// candidates, if given, gets what the finder's decision weighed.
juce::Result runFindPass (AudioFileSource& source, float inputGainDb, ProgressBar* progress, FinderResult& result,
                          FinderCandidates* candidates = nullptr);
