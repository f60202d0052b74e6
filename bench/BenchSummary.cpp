#include "BenchSummary.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{
struct Extra
{
    std::string name, unit;
    double value;
};
std::vector<Extra>& extras()
{
    static std::vector<Extra> list;
    return list;
}
} // namespace

void SummaryReporter::addExtra (const std::string& name, double value, const std::string& unit)
{
    extras().push_back ({ name, unit, value });
}

void SummaryReporter::ReportRuns (const std::vector<Run>& runs)
{
    for (const auto& run : runs)
    {
        if (run.error_occurred || run.run_type != Run::RT_Iteration)
            continue;
        auto name = run.benchmark_name();
        if (const auto cut = name.find ("/min_time:"); cut != std::string::npos)
            name.erase (cut);
        // CPU time of the measuring thread: other processes on the machine
        // stretch wall-clock time but not this.
        nsPerIteration[name].push_back (run.GetAdjustedCPUTime()); // time unit is ns for all of ours
        for (const auto& [key, counter] : run.counters)
            counters[name][key] = counter.value;
    }
    ConsoleReporter::ReportRuns (runs);
}

// With repetitions, the median: a burst of other work on the machine moves a
// single measurement a lot, the middle one hardly.
double SummaryReporter::medianNs (const std::string& name) const
{
    const auto it = nsPerIteration.find (name);
    if (it == nsPerIteration.end() || it->second.empty())
        return -1.0;
    auto times = it->second;
    std::sort (times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

void SummaryReporter::printSummary() const
{
    const auto ns = [this] (const std::string& name) { return medianNs (name); };

    std::printf ("\n## Summary (times per second of audio, medians over the repetitions; ratio to the bare 4x oversampler round trip)\n\n");
    std::printf ("| figure | ms per s of audio | ratio to floor | target |\n|---|---|---|---|\n");

    const char* configs[] = { "defaults", "eq", "tube", "worst", "delta" };
    for (const auto* rate : { "48000", "44100", "96000" })
        for (const auto* channels : { "2", "1" })
            for (const auto* block : { "32", "128", "512", "2048" })
            {
                const std::string suffix = std::string ("/") + rate + "/" + block + "/" + channels;
                const double floorNs = ns ("Floor" + suffix);
                if (floorNs <= 0.0)
                    continue;
                const double secondsOfAudio = std::stod (block) / std::stod (rate);
                for (const auto* config : configs)
                {
                    const double t = ns (std::string ("ProcessBlock/") + config + suffix);
                    if (t <= 0.0)
                        continue;
                    std::string target;
                    const bool main = std::string (rate) == "48000" && std::string (block) == "512" && std::string (channels) == "2";
                    if (main && std::string (config) == "worst")
                        target = "<= 1.5";
                    if (main && std::string (config) == "defaults")
                        target = "<= 0.15";
                    std::printf ("| %s, %s Hz, block %s, %s ch | %.3f | %.3f | %s |\n", config, rate, block, channels,
                                 t * 1e-6 / secondsOfAudio, t / floorNs, target.c_str());
                }
            }

    std::printf ("\n| figure | value | target |\n|---|---|---|\n");
    for (const auto* config : { "defaults", "worst" })
    {
        const double small = ns (std::string ("ProcessBlock/") + config + "/48000/32/2") / 32.0;
        const double large = ns (std::string ("ProcessBlock/") + config + "/48000/512/2") / 512.0;
        if (small > 0.0 && large > 0.0)
            std::printf ("| per-sample cost, block 32 / block 512 (%s, 48 kHz stereo) | %.3f | <= 1.3 |\n", config, small / large);
    }
    const double own = ns ("OwnOversampler/48000/512/2"), framework = ns ("Floor/48000/512/2");
    if (own > 0.0 && framework > 0.0)
        std::printf ("| the plug-in's own 4x round trip (same samples) / the floor, 48 kHz, 512, stereo | %.3f | |\n", own / framework);
    // One frame every 512 samples. The hop (512 fresh samples in, one frame
    // analysed) is what the analyzer thread really does; the repeated frame
    // is the same frame over and over, with its state deep in denormals.
    for (const auto* rate : { "44100", "48000", "96000" })
        for (const auto* kind : { "Hop", "Frame" })
        {
            const double hopNs = ns (std::string ("Analyse") + kind + "/" + rate);
            const bool main = std::string (rate) == "48000" && std::string (kind) == "Hop";
            if (hopNs > 0.0)
                std::printf ("| analyzer at %s Hz, %s: %.1f us, share of one core | %.3f %% | %s |\n", rate,
                             std::string (kind) == "Hop" ? "per hop with fresh audio" : "the same frame repeated", hopNs * 1e-3,
                             100.0 * hopNs * 1e-9 * std::stod (rate) / 512.0, main ? "<= 0.3 %" : "");
        }
    // The screen's picture: one every third frame while the back is open.
    if (const double drawNs = ns ("AnalyseDisplay/48000"); drawNs > 0.0)
        std::printf ("| analyzer at 48000 Hz, drawing the screen's spectrum (every third frame): %.2f us a picture, share of one core | %.4f %% | <= 0.05 %% |\n",
                     drawNs * 1e-3, 100.0 * drawNs * 1e-9 * 48000.0 / (512.0 * 3.0));
    // The finder's statistics: every frame, its decision every 32nd.
    if (const double findNs = ns ("AnalyseFind/48000"); findNs > 0.0)
        std::printf ("| analyzer at 48000 Hz, the finder's statistics (every frame, its decision every 32nd): %.2f us a frame, share of one core | %.4f %% | <= 0.05 %% |\n",
                     findNs * 1e-3, 100.0 * findNs * 1e-9 * 48000.0 / 512.0);
    // The decision alone, and with one note's partials searched for their
    // series: what a decision every 32nd frame adds to a frame.
    if (const double twoNs = ns ("FinderDecision/two tones"), noteNs = ns ("FinderDecision/one note over and over"); twoNs > 0.0 && noteNs > 0.0)
        std::printf ("| the finder's decision alone: %.2f us on the test signal, %.2f us on one high note picked over and over (its partials' series searched: %.2f us of it), a frame's share of the difference | %.3f us | |\n",
                     twoNs * 1e-3, noteNs * 1e-3, ns ("FinderDecision/the note's series alone") * 1e-3, (noteNs - twoNs) * 1e-3 / 32.0);
    // At 96 kHz, from its own frames: the rate halved, a frame every two hops.
    if (const double ownNs = ns ("AnalyseFindOwnFrames/96000"); ownNs > 0.0)
        std::printf ("| analyzer at 96000 Hz, the finder with its own frames (every hop halved, a frame every second hop): %.2f us a hop, share of one core | %.4f %% | |\n",
                     ownNs * 1e-3, 100.0 * ownNs * 1e-9 * 96000.0 / 512.0);
    // At 64 kHz: the rate brought to three quarters, three frames every four hops.
    if (const double ownNs = ns ("AnalyseFindOwnFrames/64000"); ownNs > 0.0)
        std::printf ("| analyzer at 64000 Hz, the finder with its own frames (every hop at three quarters, three frames every four hops): %.2f us a hop, share of one core | %.4f %% | |\n",
                     ownNs * 1e-3, 100.0 * ownNs * 1e-9 * 64000.0 / 512.0);
    // Find over a whole take offline: seconds of audio per second of work.
    if (const double passNs = ns ("FindPass/180s/iterations:3"); passNs > 0.0)
        std::printf ("| ozo-render --find: a three-minute take (48 kHz stereo WAV), times faster than it plays | %.0f | >= 100 |\n",
                     180.0 / (passNs * 1e-9));
    // Repaints at one size reuse the still layer; the first after a resize
    // builds it; at full drive the tubes' glow is painted live.
    // A tick repaints only what changed: its message-thread time, tick and
    // clipped paint together.
    struct Paint
    {
        const char* name;
        const char* label;
        const char* target;
    };
    const Paint paints[] = {
        { "EditorPaint/650x487", "editor paint, whole canvas at 650x487", "" },
        { "EditorPaint/1000x750", "editor paint, whole canvas at 1000x750", "<= 4 ms" },
        { "EditorPaintFullDrive/1000x750", "editor paint at 1000x750, Tubo at 10 (tubes lit)", "" },
        { "EditorPaintAfterResize/1000x750", "editor paint at 1000x750, first after a resize", "<= 8 ms" },
        { "EditorTick/silence/1000x750", "editor tick at 1000x750: silence, Tubo 0, nothing moving", "nothing repainted" },
        { "EditorTick/meters/1000x750", "editor tick at 1000x750: meters moving with music, Tubo 0", "<= 0.3 ms" },
        { "EditorTick/tubesAndMeters/1000x750", "editor tick at 1000x750: tubes lit and flickering, meters moving", "<= 1 ms" },
        { "EditorTick/backStill/1000x750", "editor tick at 1000x750, turned over: four notches, the spectrum still (silence)", "nothing repainted" },
        { "EditorTick/backSpectrum/1000x750", "editor tick at 1000x750, turned over: four notches, a new spectrum every tick", "<= 1 ms" },
    };
    for (const auto& paint : paints)
    {
        const double paintNs = ns (paint.name);
        if (paintNs > 0.0)
            std::printf ("| %s | %.3f ms | %s |\n", paint.label, paintNs * 1e-6, paint.target);
    }
    for (const auto& e : extras())
        std::printf ("| %s | %.3f %s | <= 1.5 MB |\n", e.name.c_str(), e.value, e.unit.c_str());
}
