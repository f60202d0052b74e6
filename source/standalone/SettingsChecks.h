#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Checks of the app's settings file at start, each returning what the
// player should be told (empty when all is well).

// A stored pedal the plug-in cannot read (damaged, or crafted to harm) is
// taken out of the settings, so the app starts with the pedal at its
// defaults; the whole file is first copied beside itself with ".bad" added,
// so nothing is lost. The reason goes to the log.
juce::String setAsideUnreadablePedal (juce::PropertiesFile& settings);

// Whether the settings can be written at all: their folder must be one, or
// be possible to make.
juce::String describeUnwritableSettings (const juce::File& settingsFile);
