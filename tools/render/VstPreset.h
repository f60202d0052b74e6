#pragma once

#include <juce_core/juce_core.h>

// A VST3 preset file (.vstpreset), as hosts read and write them: "VST3",
// the format version (1), the plug-in's processor class ID as 32 hex digits
// and where the chunk list starts; then the component state chunk ("Comp"),
// the bytes JUCE's VST3 wrapper hands a host for this plug-in (its state
// blob followed by JUCE's private-data trailer); then the chunk list
// ("List", a count, and for each chunk its ID, offset and size). All
// numbers little-endian.

// The processor's class ID as it stands in a preset file.
juce::String presetClassId();

bool looksLikeVstPreset (const juce::MemoryBlock& data);

// The preset file for a state blob of this plug-in.
juce::MemoryBlock writeVstPreset (const juce::MemoryBlock& stateBlob);

// The state blob inside a preset file. Fails with a few words when the file
// is cut short, holds no component state, or belongs to another plug-in.
juce::Result readVstPreset (const juce::MemoryBlock& file, juce::MemoryBlock& stateBlob);
