// ozo_bench: the plug-in's cost, measured against the floor of its own 4x
// oversampler in the same run so the ratios hold on a noisy machine.
#include "BenchSummary.h"

#include <juce_events/juce_events.h>

void measureMemoryPerInstance();

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    measureMemoryPerInstance();

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
