/*
 * Turns a finished RenderResult into the plain-text report, section by section in a fixed order,
 * writing straight to the given stream. Nothing is measured here: the levels, slots and found
 * resonances arrive already worked out, and this code only chooses wording and pads columns. File
 * names and the learning and finding texts pass through a filter first, so each stays on its own
 * line. Stream errors are not checked here; runRenderer flushes and tests the stream afterwards.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
juce::String dbfs (double db)
{
    // A non-finite level prints as -inf, padded to six characters like the numbers, so -12.3 and
    // -inf end in the same column.
    return (std::isfinite (db) ? juce::String (db, 1) : juce::String ("-inf")).paddedLeft (' ', 6) + " dBFS";
}

// A file's name as the report prints it, byte for byte (a name that is not
// UTF-8 is printed as it is), but for a line break or another control
// character, which would start a line of the report's own.
std::string printable (const juce::String& text)
{
    std::string shown (text.toRawUTF8());
    // Without the cast, where char is signed, the bytes of a multi-byte UTF-8 character would be
    // negative, compare below 0x20 and turn into question marks.
    std::replace_if (shown.begin(), shown.end(), [] (char c) { return (unsigned char) c < 0x20 || c == 0x7f; }, '?');
    return shown;
}
} // namespace

juce::String formatSlotLine (int index, const SlotSummary& slot)
{
    auto line = "  slot " + juce::String (index) + "   ";
    // A free slot ends after its state, so its frequency and gain are never shown.
    if (slot.state == SlotState::Free)
        return line + juce::String ("-").paddedRight (' ', 13) + slotStateName (slot.state);
    return line + (juce::String (slot.freqHz, 1) + " Hz").paddedRight (' ', 13)
           + juce::String (slotStateName (slot.state)).paddedRight (' ', 11) + juce::String (slot.gainDb, 1) + " dB";
}

juce::String formatFoundLine (const FoundResonance& found)
{
    // Only the plus sign is added by hand, since a negative number brings its own minus. Q is
    // rounded to a whole number, so 40.6 prints as 41.
    return "  found   " + (juce::String (found.freqHz, 1) + " Hz").paddedRight (' ', 13)
           + (juce::String (found.boostDb >= 0.0f ? "+" : "") + juce::String (found.boostDb, 1) + " dB").paddedRight (' ', 11)
           + ("Q " + juce::String (juce::roundToInt (found.q))).paddedRight (' ', 7) + "confidence " + juce::String (found.confidence, 2);
}

void printReport (const RenderResult& r, std::ostream& out)
{
    out << "Input:    " << printable (r.inputName) << " (" << r.inputDescription << ")\n";
    if (r.learning.isNotEmpty())
        out << "Learned:  " << printable (r.learning) << "\n";
    out << "Settings: " << (r.changedParameters.isNotEmpty() ? r.changedParameters : juce::String ("all at their defaults")) << "\n";

    bool anySlot = false;
    for (const auto& slot : r.slots)
        anySlot = anySlot || slot.state != SlotState::Free;
    if (anySlot)
    {
        out << "Slots:    frequency    state      cut\n";
        for (int i = 0; i < (int) r.slots.size(); ++i)
            out << formatSlotLine (i, r.slots[(size_t) i]) << "\n";
    }
    else
    {
        // "none locked" appears only when the finder ran without Learn; with both or neither it
        // says "none learned".
        out << "Slots:    " << (r.learning.isEmpty() && r.finding.isNotEmpty() ? "none locked" : "none learned") << "\n";
    }

    if (r.finding.isNotEmpty())
    {
        if (r.found.count == 0)
            out << "Found:    nothing that stays put while the notes move, " << printable (r.finding) << "\n";
        else
            out << "Found:    " << printable (r.finding) << "\n";
        for (int i = 0; i < r.found.count; ++i)
            out << formatFoundLine (r.found.found[i]) << "\n";
    }

    out << "Levels:          RMS         peak\n"
        << "  input    " << dbfs (r.input.rmsDbfs()) << "  " << dbfs (r.input.peakDbfs()) << "\n"
        << "  output   " << dbfs (r.output.rmsDbfs()) << "  " << dbfs (r.output.peakDbfs()) << "\n";
    out << "Clipped:  " << r.output.clippedSamples << " output samples at or above full scale\n";
    out << "Broken:   " << r.input.nonFiniteSamples << " input and " << r.output.nonFiniteSamples
        << " output samples are NaN or infinite" << (r.input.nonFiniteSamples + r.output.nonFiniteSamples > 0 ? " (left out of the levels and the plot)" : "") << "\n";
    // The sample rate must be set by now, as RenderResult starts it at 0 and it is the divisor:
    // 480 samples at 48000 Hz give 10.00 ms.
    out << "Latency:  " << r.latencySamples << " samples (" << juce::String (1000.0 * r.latencySamples / r.sampleRate, 2) << " ms), "
        << (r.latencyCompensated ? "trimmed from the start of the output" : "kept in the output (--latency-compensate trims it)") << "\n";

    // Later paths are indented by ten spaces, the width of the label, so they line up under the
    // first.
    for (int i = 0; i < r.written.size(); ++i)
        out << (i == 0 ? "Wrote:    " : "          ") << printable (r.written[i]) << "\n";
    for (const auto& note : r.notes)
        out << "Note:     " << note << "\n";
}
