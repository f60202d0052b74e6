#pragma once

#include <juce_core/juce_core.h>

namespace Steinberg
{
class FUnknown;
}

// What a VST3 host tells of itself (IHostApplication::getName), for the few
// places a host's own behaviour must be met halfway.
juce::String vst3HostName (Steinberg::FUnknown* hostContext);

// Ardour asks a plug-in for mono on a mono track with strict I/O, ignores the
// answer, and goes on handing over two channels a block; Ardour 7.3 (Debian
// 12's) does so in every version a plug-in can tell apart, since the name is
// all it gives. A plug-in that took mono would get a blank buffer from JUCE's
// wrapper and play silence, so for it the pedal stays stereo: the track
// plays on the left pins, the right input silent.
bool hostIgnoresMonoArrangement (const juce::String& hostName);
