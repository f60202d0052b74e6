#pragma once

#include "BundleHost.h"

#include <cmath>
#include <iostream>

// A tiny check recorder for the Windows host test: GoogleTest has no MinGW
// build in Debian, and a plain console program is all Wine needs to run.
namespace ozo::windows
{
class Checks
{
public:
    void section (const juce::String& name) { std::cout << "\n[" << name << "]\n"; }

    bool expect (bool ok, const juce::String& what, const juce::String& detail = {})
    {
        ++(ok ? passed : failed);
        std::cout << (ok ? "  ok    " : "  FAIL  ") << what;
        if (detail.isNotEmpty())
            std::cout << "  (" << detail << ")";
        std::cout << "\n";
        return ok;
    }

    bool expectEqual (const juce::String& actual, const juce::String& expected, const juce::String& what)
    {
        return expect (actual == expected, what, "got \"" + actual + "\", want \"" + expected + "\"");
    }

    bool expectNear (double actual, double expected, double tolerance, const juce::String& what)
    {
        return expect (std::abs (actual - expected) <= tolerance, what,
                       "got " + juce::String (actual, 3) + ", want " + juce::String (expected, 3)
                           + " +- " + juce::String (tolerance, 3));
    }

    // The closing line is the summary CI reads: "N passed, N failed".
    int finish() const
    {
        std::cout << "\n" << passed << " passed, " << failed << " failed" << std::endl;
        return failed == 0 ? 0 : 1;
    }

private:
    int passed = 0, failed = 0;
};

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

// Settled level in dB of a 0.25 amplitude sine through the hosted plug-in,
// both channels fed; the first second lets filters and smoothing settle.
inline double hostedSineGainDb (juce::AudioPluginInstance& plugin, double freq, double rate, int block)
{
    const int total = (int) rate * 3 / 2;
    const int measureFrom = (int) rate;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double re = 0.0, im = 0.0;
    int measured = 0;
    for (int start = 0; start < total; start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const float x = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (start + i) / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            const int n = start + i;
            if (n < measureFrom)
                continue;
            const double phase = 2.0 * juce::MathConstants<double>::pi * freq * n / rate;
            re += buffer.getSample (0, i) * std::cos (phase);
            im += buffer.getSample (0, i) * std::sin (phase);
            ++measured;
        }
    }
    return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / measured / 0.25);
}
} // namespace ozo::windows
