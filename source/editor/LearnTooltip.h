#pragma once

#include "analysis/ResonanceSlot.h"

#include <juce_core/juce_core.h>

// What the Learn button's tooltip tells: the four slots as a save would
// write them (so restored ones show as soon as a project is loaded), whether
// a learning window is open, the DEPTH knob and the padlock.
struct LearnStatus
{
    bool learning = false;
    bool learnLocked = false;
    float depthKnob = 0.0f; // the knob's own value, -10..0
    SlotRecords slots;

    bool operator== (const LearnStatus& other) const noexcept;
    bool operator!= (const LearnStatus& other) const noexcept { return ! (*this == other); }
};

juce::String learnTooltipText (const LearnStatus& status);

// A slot's frequency (to a tenth of a hertz below 10 kHz, to the hertz
// above) and the cut its gain makes, as the tooltip and the screen print them.
juce::String slotFrequencyText (float freqHz);
juce::String slotCutText (float gain);

// The padlock's tooltip.
juce::String learnLockTooltipText();
