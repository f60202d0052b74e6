// ozo_bench: the plug-in's cost, measured against the floor of its own 4x
// oversampler in the same run so the ratios hold on a noisy machine.
#include "BenchSummary.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

void measureMemoryPerInstance();

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const std::vector<std::string> original (argv, argv + argc);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The memory figure creates forty instances: only when it is asked for.
    bool wantsMemory = true;
    for (const auto& arg : original)
        if (juce::String (arg).startsWith ("--benchmark_filter"))
            wantsMemory = juce::String (arg).contains ("Memory");
    if (wantsMemory)
        measureMemoryPerInstance();

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
