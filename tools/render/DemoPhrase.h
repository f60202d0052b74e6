#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in demo: a short guitar phrase made of plucked strings
// (Karplus-Strong) through a small body, with the two faults Learn is for
// added as steady narrow components: a ringing resonance near 3 kHz and a
// whistle near 8 kHz. Mono, deterministic (fixed random sequences).
namespace DemoPhrase
{
inline constexpr double SAMPLE_RATE = 48000.0;
inline constexpr double LENGTH_SECONDS = 6.0;
inline constexpr double RESONANCE_HZ = 2980.0;
inline constexpr double WHISTLE_HZ = 7930.0;
inline constexpr float RESONANCE_AMPLITUDE = 0.035f; // -29 dBFS, against a phrase peaking near -6 dBFS
inline constexpr float WHISTLE_AMPLITUDE = 0.012f;  // -38 dBFS

juce::AudioBuffer<float> synthesize (double sampleRate = SAMPLE_RATE);
} // namespace DemoPhrase
