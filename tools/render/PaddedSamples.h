#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// PCM samples narrower than the bytes that hold them: 12 bits in 2-byte
// slots, 20 bits in 3. WAV and AIFF keep such samples in the top bits of
// their slots, so read as full slots they are the same sound; JUCE's readers
// take the header's bit count for the slot size instead and read silence.
struct PaddedSamples
{
    juce::int64 bitsFieldOffset = 0; // where the header's bit count sits in the file
    bool bigEndian = false;          // AIFF writes it big-endian
    int bits = 0;                    // as the header says
    int slotBits = 0;                // the slot, a whole number of bytes
};

// Looks at a WAV or AIFF header. Nothing when the samples fill their slots
// (or the file is neither); a failed result when they do not and the slot
// cannot be told (a WAV whose block size is not a whole number of bytes per
// channel).
juce::Result findPaddedSamples (const juce::File& file, std::optional<PaddedSamples>& result);
