#pragma once

#include <string>
#include <vector>

// A small JACK client that plays a sum of sines into another client's
// inputs and records what comes back from its first output, the way a
// guitarist's interface feeds the app and an amp listens to it.
struct ToneRun
{
    std::string appClient;            // the app's JACK client name
    std::vector<double> frequenciesHz;
    double amplitude = 0.05;          // of each sine
    double settleSeconds = 1.0;       // skipped: latency, the smoothed controls
    double measureSeconds = 2.0;
    int waitForAppMs = 30000;
};

struct ToneResult
{
    bool ok = false;
    std::string error;
    double sampleRate = 0.0;
    std::vector<double> gainsDb;      // one per frequency, output against input
};

ToneResult runTone (const ToneRun& run);
