// One analysis frame (2048-point transform, scoring, publishing).
#include "analysis/DisplaySpectrum.h"
#include "analysis/FinderFrames.h"
#include "analysis/NotePartials.h"
#include "analysis/PeakDetector.h"
#include "analysis/ResonanceFinder.h"
#include "analysis/SnapshotCell.h"
#include "common/GuitarTakes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
float testSignal (int i, double rate, juce::Random& random)
{
    const double t = i / rate;
    return (float) (0.3 * std::sin (2.0 * 3.14159265 * 3200.0 * t) + 0.2 * std::sin (2.0 * 3.14159265 * 7500.0 * t))
           + 0.05f * (2.0f * random.nextFloat() - 1.0f);
}

constexpr int numHops = 64;

// numHops hops of the test signal, the same on every run.
std::vector<float> testHops (double rate)
{
    juce::Random random (5);
    std::vector<float> signal ((size_t) (numHops * AnalyzerState::HOP_SIZE));
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = testSignal ((int) i, rate, random);
    return signal;
}

// The same frame again and again: every phase advance is zero, so the
// smoothed sines decay into denormals and stay there, as they do in a long
// silence. The slow case for IEEE arithmetic, and the figure the summary reports.
void analyseFrameBench (benchmark::State& state, double rate)
{
    AnalyzerState analyzer;
    std::array<std::atomic<float>, 4> published;
    juce::Random random (5);
    for (int i = 0; i < 2048 * 8; ++i)
    {
        analyzer.pushSample (testSignal (i, rate, random));
        if (analyzer.frameReady)
        {
            analyzer.frameReady = false;
            analyzer.analyseFrame (rate, published.data());
        }
    }
    for (auto _ : state)
        analyzer.analyseFrame (rate, published.data());
}

// What the analyzer thread does per hop with music playing: 512 new samples
// in, one frame analysed.
void analyseHopBench (benchmark::State& state, double rate)
{
    const auto signal = testHops (rate);

    AnalyzerState analyzer;
    std::array<std::atomic<float>, 4> published;
    size_t pos = 0;
    const auto hop = [&]
    {
        analyzer.pushSamples (signal.data() + pos, AnalyzerState::HOP_SIZE);
        pos = (pos + AnalyzerState::HOP_SIZE) % signal.size();
        analyzer.frameReady = false;
        analyzer.analyseFrame (rate, published.data());
    };
    for (int i = 0; i < numHops; ++i)
        hop();
    for (auto _ : state)
        hop();
}

// What the screen's picture adds to the analyzer's work: folding one
// analysed frame's bins into the bands and handing the picture over, once
// every third frame while the back of the pedal is open.
void drawDisplayBench (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    AnalyzerState analyzer;
    std::array<std::atomic<float>, 4> published;
    juce::Random random (5);
    for (int i = 0; i < 2048 * 4; ++i)
        analyzer.pushSample (testSignal (i, rate, random));
    analyzer.analyseFrame (rate, published.data());

    DisplaySpectrumMaker maker;
    maker.prepare (rate, AnalyzerState::FRAME_SIZE, 3 * AnalyzerState::HOP_SIZE, 2.0f);
    SnapshotCell<DisplaySpectrum> cell;
    for (auto _ : state)
    {
        maker.addFrame (analyzer.fft.real(), analyzer.fft.imag());
        cell.publish (maker.current());
    }
}

// What the finder adds to the analyzer's work, live: its statistics from
// each frame's magnitudes and phase advances, with its decision taken and
// handed over every 32nd frame, as the pedal does. Fresh audio every hop.
void findBench (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    const auto signal = testHops (rate);

    // The analysed frames, kept: the finder's part alone is measured.
    AnalyzerState analyzer;
    std::array<std::atomic<float>, 4> published;
    const auto [from, to] = AnalyzerState::magnitudeBins (rate);
    std::vector<std::vector<float>> frames;
    for (int h = 0; h < numHops; ++h)
    {
        analyzer.pushSamples (signal.data() + h * AnalyzerState::HOP_SIZE, AnalyzerState::HOP_SIZE);
        analyzer.frameReady = false;
        analyzer.analyseFrame (rate, published.data());
        std::vector<float> frame (analyzer.magnitudeDb);
        frame.insert (frame.end(), analyzer.cosDelta.begin(), analyzer.cosDelta.end());
        frame.insert (frame.end(), analyzer.sinDelta.begin(), analyzer.sinDelta.end());
        frames.push_back (std::move (frame));
    }

    ResonanceFinder finder;
    finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, 20.0);
    finder.setSampleRate (rate);
    SnapshotCell<FinderResult> cell;
    std::uint32_t n = 0;
    for (auto _ : state)
    {
        const float* f = frames[n % numHops].data();
        finder.addFrame (f, f + AnalyzerState::NUM_BINS, f + 2 * AnalyzerState::NUM_BINS, from, to);
        if (++n % 32 == 0)
            cell.publish (finder.find());
    }
}

// From 60 kHz up the finder reads frames of its own: at 96 kHz every hop
// of the host's rate halved, one frame transformed for every two hops; at
// 64 kHz every hop brought to three quarters, three frames for every four
// hops; its statistics and, every 32nd of its frames, its decision. Per hop
// at the host's rate.
void findOwnFramesBench (benchmark::State& state, double rate)
{
    const auto signal = testHops (rate);

    FinderFrames frames;
    frames.setSampleRate (rate);
    ResonanceFinder finder;
    finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, 20.0);
    finder.setSampleRate (frames.frameRate());
    SnapshotCell<FinderResult> cell;
    std::uint32_t hop = 0, framesRead = 0;
    for (auto _ : state)
    {
        if (frames.push (signal.data() + (hop++ % numHops) * AnalyzerState::HOP_SIZE, AnalyzerState::HOP_SIZE))
        {
            frames.addTo (finder);
            if (++framesRead % 32 == 0)
                cell.publish (finder.find());
        }
    }
}

// The finder's decision alone, after a whole take's statistics: on the
// test signal (two tones, few candidates standing high) and on one high
// note picked over and over, whose partials stand high and are searched
// for a harmonic series.
void findDecisionBench (benchmark::State& state, bool oneNote)
{
    constexpr double rate = 48000.0;
    const auto take = oneNote ? ozo::test::guitarTake (ozo::test::Playing::repeated, rate, 15.0) : testHops (rate);
    FinderFrames frames;
    frames.setSampleRate (rate);
    ResonanceFinder finder;
    finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, 20.0);
    finder.setSampleRate (frames.frameRate());
    for (int pass = 0; pass < (oneNote ? 1 : 16); ++pass)
        for (size_t pos = 0; pos + AnalyzerState::HOP_SIZE <= take.size(); pos += AnalyzerState::HOP_SIZE)
            if (frames.push (take.data() + pos, AnalyzerState::HOP_SIZE))
                frames.addTo (finder);
    SnapshotCell<FinderResult> cell;
    for (auto _ : state)
        cell.publish (finder.find());
}

// The search for one note's series alone, on a decision's candidates:
// F6's 2nd to 8th partials standing high, a resonance between them and
// four that stand low.
void notePartialsBench (benchmark::State& state)
{
    std::vector<float> hz, score;
    for (int n = 2; n <= 8; ++n)
    {
        hz.push_back ((float) (n * 1396.9 * std::sqrt (1.0 + 1.0e-4 * n * n)));
        score.push_back (15.0f - (float) n);
    }
    for (const float f : { 2016.1f, 2157.0f, 10914.9f, 1859.7f })
    {
        hz.push_back (f);
        score.push_back (-0.5f);
    }
    hz.push_back (3500.0f);
    score.push_back (7.8f);
    bool partial[FinderCandidates::MOST] {};
    for (auto _ : state)
        benchmark::DoNotOptimize (markOneNotesPartials (hz.data(), score.data(), (int) hz.size(), 6.5f, 23.4375, partial));
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("AnalyseDisplay/48000", drawDisplayBench)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("AnalyseFind/48000", findBench)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("FinderDecision/two tones", findDecisionBench, false)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("FinderDecision/one note over and over", findDecisionBench, true)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("FinderDecision/the note's series alone", notePartialsBench)->Unit (benchmark::kNanosecond);
    for (const double rate : { 64000.0, 96000.0 })
        benchmark::RegisterBenchmark (("AnalyseFindOwnFrames/" + std::to_string ((int) rate)).c_str(), findOwnFramesBench, rate)
            ->Unit (benchmark::kNanosecond);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto name = std::to_string ((int) rate);
        benchmark::RegisterBenchmark (("AnalyseFrame/" + name).c_str(), analyseFrameBench, rate)->Unit (benchmark::kNanosecond);
        benchmark::RegisterBenchmark (("AnalyseHop/" + name).c_str(), analyseHopBench, rate)->Unit (benchmark::kNanosecond);
    }
    return true;
}();
} // namespace
