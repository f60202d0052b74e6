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

using BundleHost::findParameter;
using BundleHost::sineGainDb;
} // namespace ozo::windows
