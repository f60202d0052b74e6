/*
 * Builds the Learn button's tooltip, and the slot figures in it, from a LearnStatus. A closed lock
 * decides the text first, then a running pass, then any locked slots, and the usage hint is what
 * remains. Nothing is kept between calls, so equal statuses give equal text and operator== can
 * tell a caller when a rebuild is needless.
 */
#include "editor/LearnTooltip.h"

#include <cmath>

juce::String slotFrequencyText (float freqHz)
{
    // Above the range of an int (only a restored slot gets there), as the float it is.
    const auto text = freqHz < 10000.0f ? juce::String (freqHz, 1)
                    : freqHz < 1.0e9f   ? juce::String (juce::roundToInt (freqHz))
                                        : juce::String (freqHz, 0);
    return text + " Hz";
}

juce::String slotCutText (float gain)
{
    // The logarithm has no finite value at zero or below, so such a gain reads as -100 dB.
    const float db = gain > 0.0f ? 20.0f * std::log10 (gain) : -100.0f;
    // Anything that would round to 0.0 dB counts as no cut, as does a gain above 1: 0.995 is about
    // -0.04 dB and gives the words, 0.99 is about -0.09 dB and prints "-0.1 dB".
    return db > -0.05f ? juce::String ("no cut yet") : juce::String (db, 1) + " dB";
}

namespace
{

int countLocked (const SlotRecords& slots)
{
    int locked = 0;
    for (const auto& slot : slots.slot)
        locked += slot.locked != 0 ? 1 : 0;
    return locked;
}

// One line per locked slot, after a heading that says whether they cut.
juce::String lockedSlotLines (const LearnStatus& status)
{
    const bool depthAtZero = status.depthKnob >= 0.0f;
    juce::StringArray lines;
    lines.add (depthAtZero ? "Learned (DEPTH is 0, so nothing is cut):" : "Learned, and cutting now:");
    for (const auto& slot : status.slots.slot)
        if (slot.locked != 0)
        {
            // Prints the frequency cutFrequency returns for the slot, not the stored one.
            const auto where = slotFrequencyText (SlotTracking::cutFrequency (slot.freq));
            lines.add (depthAtZero ? where : where + "   " + slotCutText (slot.gain));
        }
    return lines.joinIntoString ("\n");
}
} // namespace

bool LearnStatus::operator== (const LearnStatus& other) const noexcept
{
    return learning == other.learning && learnLocked == other.learnLocked && depthKnob == other.depthKnob
           && slots == other.slots;
}

juce::String learnTooltipText (const LearnStatus& status)
{
    const int locked = countLocked (status.slots);

    if (status.learnLocked)
        return locked > 0 ? "Learn is locked: the learned slots are kept.\n" + lockedSlotLines (status)
                          : juce::String ("Learn is locked: nothing is learned, and a click does nothing.");

    if (status.learning)
        return "Learning: " + juce::String (locked) + (locked == 1 ? " slot" : " slots") + " of 4 locked so far";

    if (locked > 0)
        return lockedSlotLines (status);

    return "Press Learn while you play: for three seconds it listens for up to four steady "
           "resonances between 1.5 and 12 kHz.";
}

juce::String learnLockTooltipText()
{
    return "Learn Lock: keeps the learned slots. While it is closed Learn does nothing, "
           "so a stray click cannot replace them.";
}
