#pragma once

#include "analysis/AnalysisFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

struct PeakCandidate
{
    float freq;
    float weight;
};

// Everything the analyzer thread owns: the 2048-sample history fed from the
// ring, and the per-bin spectra and confidence scores that persist from frame
// to frame for the life of the processor.
struct AnalyzerState
{
    static constexpr int FFT_ORDER = 11;
    static constexpr int FRAME_SIZE = 1 << FFT_ORDER; // 2048
    static constexpr int HOP_SIZE = 512;
    static constexpr int NUM_BINS = FRAME_SIZE / 2; // 1024
    static constexpr int NUM_PUBLISHED = 4;
    static constexpr double SEARCH_LOW_HZ = 1500.0;
    static constexpr double SEARCH_HIGH_HZ = 12000.0;

    AnalyzerState();

    // First and last bin searched for peaks at this sample rate.
    static std::pair<int, int> searchBins (double sampleRate) noexcept;
    // The bins whose magnitudeDb a frame brings up to date: the search
    // range with a margin of two bins, from..to-1.
    static std::pair<int, int> magnitudeBins (double sampleRate) noexcept;

    // Appends one sample to the history; every HOP_SIZE samples it marks a frame.
    void pushSample (float sample) noexcept;
    // The same for a run of at most HOP_SIZE samples, copied in one or two pieces.
    void pushSamples (const float* samples, int count) noexcept;

    // Windows and transforms the newest FRAME_SIZE samples, updates the scores
    // and publishes the frequencies of the four strongest learned peaks (or -1).
    void analyseFrame (double sampleRate, std::atomic<float>* published) noexcept;
    // Only its first part: windows and transforms the newest FRAME_SIZE
    // samples and brings magnitudeDb and the phase advance of magnitudeBins
    // up to date, the scores left as they are.
    void transformFrame (double sampleRate) noexcept;
    // An empty history and no phase from before, as after construction (the
    // scores are left).
    void clearHistory() noexcept;

    // Magnitude, phase and smoothed phase advance of bins from..to-1.
    void updateBins (const float* binRe, const float* binIm, int from, int to) noexcept;

    AnalysisFft fft;
    std::vector<float> windowTable; // JUCE's normalised Hann window

    std::vector<float> history;
    int historyWritePos = 0;
    int hopCounter = 0;
    bool frameReady = false;

    std::vector<float> frame; // the windowed frame, oldest sample first
    std::vector<float> magnitudeDb;
    std::vector<float> phase; // this frame's, between two passes of updateBins
    std::vector<float> previousPhase;
    std::vector<float> phaseAdvanceCos;
    std::vector<float> phaseAdvanceSin;
    std::vector<float> peakScore;
    std::vector<float> cosDelta, sinDelta; // this frame's phase advance, between two passes of updateBins

    // Per-frame candidate list, sized once so the analyzer never allocates.
    std::vector<PeakCandidate> candidates;
};
