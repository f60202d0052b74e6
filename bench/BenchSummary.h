#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Collects every run while the console reporter prints it, then prints the
// summary table: each figure, its ratio to the oversampler floor of the same
// rate, block size and channel count, and the target it must meet.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override;
    void printSummary() const;

    // The median over the repetitions of one benchmark's CPU time per
    // iteration (ns), or -1 when it did not run.
    double medianNs (const std::string& name) const;

    // Figures measured outside Google Benchmark's runs (memory).
    static void addExtra (const std::string& name, double value, const std::string& unit);

private:
    std::map<std::string, std::vector<double>> nsPerIteration; // one entry per repetition
    std::map<std::string, std::map<std::string, double>> counters;
};
