// The analyzer thread's own cost as the kernel accounts it, while the hosted
// plug-in processes stereo noise at 48 kHz in real time.
#include "HostBench.h"

#include <chrono>
#include <thread>

namespace
{
struct ThreadTimes
{
    double cpuSeconds = 0.0;
    double sleeps = 0.0;
};

#if JUCE_LINUX
// Per-thread accounting under /proc: CPU time in ns from schedstat, and the
// voluntary context switches (each a wait the thread was woken from).
bool readThreadTimes (const juce::String& threadName, ThreadTimes& times)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != threadName)
            continue;
        const auto schedstat = juce::StringArray::fromTokens (task.getChildFile ("schedstat").loadFileAsString(), " ", "");
        if (schedstat.isEmpty())
            return false;
        times.cpuSeconds = (double) schedstat[0].getLargeIntValue() * 1.0e-9;
        juce::StringArray status;
        status.addLines (task.getChildFile ("status").loadFileAsString());
        for (const auto& line : status)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                times.sleeps = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        return true;
    }
    return false;
}
#else
bool readThreadTimes (const juce::String&, ThreadTimes&)
{
    return false; // per-thread figures are read on Linux only
}
#endif
} // namespace

AnalyzerThreadLoad measureAnalyzerThread (int block, double seconds)
{
    AnalyzerThreadLoad load;
    const ozo::config::Configuration defaults { "defaults", {}, false };
    auto plugin = loadConfigured (defaults, block, 2);
    if (plugin == nullptr)
        return load;

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
    };

    // A second to settle, then the measured stretch, each block due at its time.
    const auto period = std::chrono::duration<double> ((double) block / 48000.0);
    std::chrono::steady_clock::duration processing {};
    long processed = 0;
    const auto stream = [&] (double forSeconds)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto blocks = (long) (forSeconds * 48000.0 / block);
        for (long n = 0; n < blocks; ++n)
        {
            fill();
            const auto callStart = std::chrono::steady_clock::now();
            plugin->processBlock (buffer, midi);
            processing += std::chrono::steady_clock::now() - callStart;
            std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (period * (double) (n + 1)));
        }
        processed += blocks;
    };
    stream (1.0);
    processing = {};
    processed = 0;
    ThreadTimes before, after;
    load.found = readThreadTimes ("AnalyzerThread", before);
    const auto wallStart = std::chrono::steady_clock::now();
    stream (seconds);
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    load.found = load.found && readThreadTimes ("AnalyzerThread", after);
    if (load.found)
    {
        load.shareOfCore = (after.cpuSeconds - before.cpuSeconds) / wall;
        load.wakeUpsPerSecond = (after.sleeps - before.sleeps) / wall;
    }
    if (processed > 0)
        load.realTimeNsPerSample = std::chrono::duration<double, std::nano> (processing).count() / ((double) processed * block);
    plugin->releaseResources();
    return load;
}
