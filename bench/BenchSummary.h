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

    // Figures measured outside Google Benchmark's runs (memory).
    static void addExtra (const std::string& name, double value, const std::string& unit);

private:
    double medianNs (const std::string& name) const;

    std::map<std::string, std::vector<double>> nsPerIteration; // one entry per repetition
    std::map<std::string, std::map<std::string, double>> counters;
};
