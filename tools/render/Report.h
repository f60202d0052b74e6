#pragma once

#include "RenderJob.h"

#include <ostream>

// The report on standard output: what was read, learned or found,
// measured and written.
void printReport (const RenderResult& result, std::ostream& out);

// "  slot 0   4000.3 Hz   locked     -29.8 dB"; the tests read these lines back.
juce::String formatSlotLine (int index, const SlotSummary& slot);

// "  found   3120.4 Hz    +12.3 dB    Q 41   confidence 0.87"
juce::String formatFoundLine (const FoundResonance& found);
