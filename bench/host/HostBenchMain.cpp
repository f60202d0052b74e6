// ozo_host_bench: the built bundle loaded through JUCE's VST3 hosting, as a
// DAW runs it. The cost of processBlock per configuration, block size and
// channel count against the floor measured in the same run, and the
// analyzer thread's own CPU time while audio streams in real time.
#include "../BenchSummary.h"
#include "HostBench.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Each figure is looked up by benchmark name, so the names built here must match those the hosted
// benchmarks are registered under. A median of zero or less is treated as no result. The last two
// tables use the real-time loads instead of the benchmark runs.
void printHostSummary (const SummaryReporter& runs, const AnalyzerThreadLoad& at32, const AnalyzerThreadLoad& at512)
{
    const auto ns = [&runs] (const std::string& name) { return runs.medianNs (name); };
    // Block comes before channels: HostFloor at block 32 in stereo gives "HostFloor/48000/32/2".
    const auto key = [] (const char* what, int block, int channels)
    { return std::string (what) + "/48000/" + std::to_string (block) + "/" + std::to_string (channels); };

    std::printf ("\n## Hosted summary (the VST3 bundle through JUCE's hosting, 48 kHz; medians; ratio to JUCE's 4x round trip)\n\n");
    std::printf ("| figure | ms per s of audio | ratio to floor | target |\n|---|---|---|---|\n");
    for (const int channels : { 2, 1 })
        for (const int block : HOSTED_BLOCKS)
        {
            const double floorNs = ns (key ("HostFloor", block, channels));
            // The floor is the divisor for every configuration at this block size and channel
            // count, so without one the whole group of rows is left out.
            if (floorNs <= 0.0)
                continue;
            const double secondsOfAudio = block / 48000.0;
            for (const auto& config : ozo::config::configurations())
            {
                const double t = ns (key (("HostProcess/" + std::string (config.name)).c_str(), block, channels));
                if (t <= 0.0)
                    continue;
                const bool defaults = std::string (config.name) == "defaults";
                // The median is nanoseconds per block, hence the scaling to ms and the division by
                // the block's length. At block 512, 16000 ns is 0.016 ms for 0.010667 s of audio,
                // or 1.5 ms per second. Only the "defaults" row carries a target.
                std::printf ("| %s, block %d, %s | %.3f | %.3f | %s |\n", config.name, block, channels == 2 ? "stereo" : "mono",
                             t * 1.0e-6 / secondsOfAudio, t / floorNs, defaults ? "<= 0.15" : "");
            }
        }

    std::printf ("\n| per-sample cost, hosted | block 32 / 512 | block 64 / 512 | block 128 / 512 | target (32) |\n|---|---|---|---|---|\n");
    for (const int channels : { 2, 1 })
        for (const auto& config : ozo::config::configurations())
        {
            const std::string what = "HostProcess/" + std::string (config.name);
            // Block 512 is the reference for the row. If it takes 51200 ns (100 ns per sample) and
            // block 32 takes 3840 ns (120 ns per sample), the block 32 column shows 1.200.
            const double perSampleAt512 = ns (key (what.c_str(), 512, channels)) / 512.0;
            if (perSampleAt512 <= 0.0)
                continue;
            std::printf ("| %s, %s |", config.name, channels == 2 ? "stereo" : "mono");
            for (const int block : { 32, 64, 128 })
            {
                const double t = ns (key (what.c_str(), block, channels));
                // The dash keeps the columns in place when one block size has no result. That
                // format has no conversion, so printf ignores the extra argument.
                std::printf (t > 0.0 ? " %.3f |" : " - |", t / block / perSampleAt512);
            }
            std::printf (" <= 1.2 |\n");
        }

    std::printf ("\n| \"AnalyzerThread\" in real time (kernel's per-thread accounting) | share of one core | wake-ups per second | target |\n|---|---|---|---|\n");
    for (const auto& [block, load] : { std::pair { 32, at32 }, std::pair { 512, at512 } })
    {
        // shareOfCore is a fraction, so 0.003 prints as 0.300 %.
        if (load.found)
            std::printf ("| 48 kHz stereo, block %d | %.3f %% | %.0f | <= 0.3 %% |\n", block, 100.0 * load.shareOfCore, load.wakeUpsPerSecond);
        else
            std::printf ("| 48 kHz stereo, block %d | not measured on this system | | |\n", block);
    }

    // This table does not depend on the kernel's figures: processBlock is timed even where the
    // thread's accounting could not be read, so it can appear below two "not measured" rows.
    if (at32.realTimeNsPerSample > 0.0 && at512.realTimeNsPerSample > 0.0)
        std::printf ("\n| per-sample cost, hosted, in real time (defaults, stereo) | block 32 | block 512 | block 32 / 512 | target |\n|---|---|---|---|---|\n"
                     "| processBlock as each block comes due | %.1f ns | %.1f ns | %.3f | <= 1.2 |\n",
                     at32.realTimeNsPerSample, at512.realTimeNsPerSample, at32.realTimeNsPerSample / at512.realTimeNsPerSample);
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that JUCE's message manager outlives every plug-in instance loaded during
    // the run.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::vector<std::string> original (argv, argv + argc);
    benchmark::Initialize (&argc, argv);
    // Initialize removes the flags it knows from argv. Anything left over ends the program before
    // a measurement starts.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // Ten seconds of real time at each block size (OZO_ANALYZER_SECONDS to change it).
    const double seconds = juce::SystemStats::getEnvironmentVariable ("OZO_ANALYZER_SECONDS", "10").getDoubleValue();
    AnalyzerThreadLoad at32, at512;
    // Zero, a negative number or text without a leading number skips the streaming. Both loads
    // then keep their defaults, which the summary shows as not measured.
    if (seconds > 0.0)
    {
        // The two runs must not overlap: the thread is found by name and the first match is taken,
        // so a second live instance could be counted by mistake. Each run also streams one second
        // to settle before its measured stretch.
        at32 = measureAnalyzerThread (32, seconds);
        at512 = measureAnalyzerThread (512, seconds);
    }
    printHostSummary (reporter, at32, at512);
    benchmark::Shutdown();
    return 0;
}
