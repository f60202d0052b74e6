// Prints, for a few synthetic guitar takes, a digest of everything the
// analysis makes of them: every frame's bins (magnitudes in dB and phase
// advances), the peaks Learn's detector publishes, and what Find weighs and
// reports, offline over the whole take and with the pedal's 20 s memory.
// scripts/windows.sh runs the Linux build and the Windows build (under Wine)
// and compares the two: the same audio must give the same answer, bit for
// bit, on every machine.
//
//   ozo-analysis-digest [--write DIR | --read DIR]
//
// The takes are made with the C library's sines and powers, which round
// otherwise now and then on other platforms, so the Linux run writes the
// samples it made to DIR (one raw little-endian float file a take) and the
// Windows run reads them from there: both analyse the very same audio.
#include "analysis/FinderFrames.h"
#include "analysis/PeakDetector.h"
#include "analysis/ResonanceFinder.h"
#include "common/GuitarTakes.h"

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

using namespace ozo::test;

namespace
{
struct Digest
{
    std::uint64_t value = 1469598103934665603ull; // FNV-1a, 64 bits

    void add (const void* data, std::size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < bytes; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
};

struct Take
{
    const char* name;
    Playing playing;
    double rate;
    std::vector<Resonance> resonances;
    bool whistle;
};

// In tenths (hundredths for the confidence), by integer arithmetic: the
// two platforms' printf need not round a float's digits alike.
std::string tenths (float value, double scale = 10.0)
{
    const long long n = std::llround ((double) value * scale);
    const long long whole = n / (long long) scale, part = std::llabs (n % (long long) scale);
    const std::string digits = std::to_string (part);
    return (n < 0 && whole == 0 ? "-" : "") + std::to_string (whole) + "."
           + std::string (scale > 10.0 && part < 10 ? 1 : 0, '0') + digits;
}

std::string describe (const FinderResult& r)
{
    std::string text = std::to_string (r.count) + " found";
    for (int i = 0; i < r.count; ++i)
        text += ", " + tenths (r.found[i].freqHz) + " Hz +" + tenths (r.found[i].boostDb) + " dB Q " + tenths (r.found[i].q) + " ("
                + tenths (r.found[i].confidence, 100.0) + ")";
    return text;
}
} // namespace

// The take's samples, to or from DIR/NAME.f32.
bool keep (std::vector<float>& take, const std::string& dir, const char* name, bool write)
{
    const auto path = dir + "/" + name + ".f32";
    std::FILE* f = std::fopen (path.c_str(), write ? "wb" : "rb");
    if (f == nullptr)
        return false;
    bool ok = true;
    if (write)
        ok = std::fwrite (take.data(), sizeof (float), take.size(), f) == take.size();
    else
    {
        std::fseek (f, 0, SEEK_END);
        const long bytes = std::ftell (f);
        std::fseek (f, 0, SEEK_SET);
        ok = bytes >= 0 && bytes % (long) sizeof (float) == 0 && bytes <= (long) (sizeof (float) * 192000 * 30);
        if (ok)
        {
            take.resize ((size_t) bytes / sizeof (float));
            ok = std::fread (take.data(), sizeof (float), take.size(), f) == take.size();
        }
    }
    std::fclose (f);
    return ok;
}

int main (int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[1] : "";
    if (argc != 1 && mode != "--write" && mode != "--read")
    {
        std::fprintf (stderr, "usage: ozo-analysis-digest [--write DIR | --read DIR]\n");
        return 2;
    }
    const std::string dir = argc == 3 ? argv[2] : "";

    const Take takes[] = {
        { "strums-44k1", Playing::strums, 44100.0, { { 2600.0, 15.0, 45.0 }, { 7200.0, 12.0, 40.0 } }, false },
        { "line-48k-whistle", Playing::line, 48000.0, {}, true },
        { "attacks-48k", Playing::attacks, 48000.0, { { 3300.0, 14.0, 40.0 } }, false },
        { "sustained-48k", Playing::sustained, 48000.0, {}, false },
        { "strums-64k", Playing::strums, 64000.0, { { 1800.0, 14.0, 50.0 } }, false },
        { "line-96k", Playing::line, 96000.0, { { 9600.0, 15.0, 50.0 } }, false },
        // One note over and over: its partials told by their series.
        { "repeated-48k", Playing::repeated, 48000.0, { { 3500.0, 15.0, 40.0 } }, false },
    };
    for (const auto& t : takes)
    {
        std::vector<float> take;
        if (mode != "--read")
        {
            take = guitarTake (t.playing, t.rate, 12.0);
            for (const auto& r : t.resonances)
                addResonance (take, t.rate, r);
            if (t.whistle)
            {
                const auto tone = sine (6312.7, t.rate, take.size(), 0.004f);
                for (size_t i = 0; i < take.size(); ++i)
                    take[i] += tone[i];
            }
        }
        if (! mode.empty() && ! keep (take, dir, t.name, mode == "--write"))
        {
            std::fprintf (stderr, "ozo-analysis-digest: cannot %s %s/%s.f32\n", mode == "--write" ? "write" : "read", dir.c_str(), t.name);
            return 1;
        }
        Digest samples;
        samples.add (take.data(), take.size() * sizeof (float));

        // Learn's detector, frame by frame, as the analyzer thread runs it.
        Digest bins, peaks;
        AnalyzerState analyzer;
        const auto [from, to] = AnalyzerState::magnitudeBins (t.rate);
        std::uint32_t frames = 0;
        for (size_t pos = 0; pos + AnalyzerState::HOP_SIZE <= take.size(); pos += AnalyzerState::HOP_SIZE)
        {
            analyzer.pushSamples (take.data() + pos, AnalyzerState::HOP_SIZE);
            if (! analyzer.frameReady)
                continue;
            analyzer.frameReady = false;
            std::atomic<float> published[AnalyzerState::NUM_PUBLISHED];
            analyzer.analyseFrame (t.rate, published);
            const auto n = (std::size_t) (to - from);
            bins.add (analyzer.magnitudeDb.data() + from, n * sizeof (float));
            bins.add (analyzer.cosDelta.data() + from, n * sizeof (float));
            bins.add (analyzer.sinDelta.data() + from, n * sizeof (float));
            peaks.add (analyzer.peakScore.data() + from, n * sizeof (float));
            for (auto& p : published)
            {
                const float f = p.load();
                peaks.add (&f, sizeof f);
            }
            ++frames;
        }

        // Find, over the whole take and with the pedal's memory.
        for (const double memory : { 0.0, 20.0 })
        {
            FinderFrames finderFrames;
            finderFrames.setSampleRate (t.rate);
            ResonanceFinder finder;
            finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, memory);
            finder.setSampleRate (finderFrames.frameRate());
            for (size_t pos = 0; pos + AnalyzerState::HOP_SIZE <= take.size(); pos += AnalyzerState::HOP_SIZE)
                if (finderFrames.push (take.data() + pos, AnalyzerState::HOP_SIZE))
                    finderFrames.addTo (finder);
            const auto result = finder.find();
            Digest found;
            found.add (&result, sizeof result);
            found.add (&finder.lastCandidates(), sizeof (FinderCandidates));
            std::printf ("%-18s %s take %016" PRIx64 " frames %u bins %016" PRIx64 " peaks %016" PRIx64 " find %016" PRIx64 ": %s\n",
                         t.name, memory > 0.0 ? "pedal  " : "offline", samples.value, frames, bins.value, peaks.value, found.value,
                         describe (result).c_str());
        }
    }
    return 0;
}
