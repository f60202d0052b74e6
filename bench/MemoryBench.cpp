// Resident memory one prepared instance adds (48 kHz, 512, stereo), from
// creating many and reading the process's resident size before and after.
#include "BenchSummary.h"
#include "processor/CorvaneProcessor.h"

#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
// The first two fields of statm are total and resident size in pages, hence the scaling by page
// size. If the file cannot be read, the result is 0.
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}
} // namespace

void measureMemoryPerInstance()
{
    constexpr int count = 40;
    const double before = residentMegabytes();
    // Every instance stays alive until the second reading, so the growth covers all forty and
    // one-off costs are spread across them.
    std::vector<std::unique_ptr<CorvaneProcessor>> instances;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back (std::make_unique<CorvaneProcessor>());
        instances.back()->prepareToPlay (48000.0, 512);
        buffer.clear();
        // One processed block brings in memory first touched during processing, not just in
        // prepareToPlay.
        instances.back()->processBlock (buffer, midi);
    }
    const double after = residentMegabytes();
    SummaryReporter::addExtra ("resident memory per prepared instance (48 kHz, 512, stereo)", (after - before) / count, "MB");
    for (auto& p : instances)
        p->releaseResources();
}
