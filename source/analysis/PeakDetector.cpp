#include "analysis/PeakDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PROMINENCE_THRESHOLD_DB = 5.15f;
constexpr float COHERENCE_THRESHOLD = 0.65f;
constexpr float SCORE_STEP_UP = 0.15f;
constexpr float SCORE_STEP_DOWN = 0.01f;
constexpr float CANDIDATE_THRESHOLD = 0.3f;
constexpr float PHASE_SMOOTHING = 0.1f;
constexpr int NEIGHBOUR_REACH = 8; // bins k-8..k-2 and k+2..k+8
constexpr int UPDATE_MARGIN = 2;
} // namespace

AnalyzerState::AnalyzerState()
    : windowTable ((size_t) FRAME_SIZE, 1.0f),
      history ((size_t) FRAME_SIZE, 0.0f),
      frame ((size_t) FRAME_SIZE, 0.0f),
      magnitudeDb ((size_t) NUM_BINS, -100.0f),
      previousPhase ((size_t) NUM_BINS, 0.0f),
      phaseAdvanceCos ((size_t) NUM_BINS, 0.0f),
      phaseAdvanceSin ((size_t) NUM_BINS, 0.0f),
      peakScore ((size_t) NUM_BINS, 0.0f),
      candidates ((size_t) NUM_BINS)
{
    static_assert (AnalysisFft::SIZE == FRAME_SIZE && AnalysisFft::NUM_BINS == NUM_BINS);
    juce::dsp::WindowingFunction<float> hann ((size_t) FRAME_SIZE, juce::dsp::WindowingFunction<float>::hann, true);
    hann.multiplyWithWindowingTable (windowTable.data(), (size_t) FRAME_SIZE);
}

std::pair<int, int> AnalyzerState::searchBins (double sr) noexcept
{
    // Bins 0-1 and the last two never count: a peak needs both neighbours.
    const int low = std::max (2, (int) (SEARCH_LOW_HZ / sr * FRAME_SIZE));
    const int high = std::min (NUM_BINS - 3, (int) (SEARCH_HIGH_HZ / sr * FRAME_SIZE));
    return { low, high };
}

void AnalyzerState::pushSample (float sample) noexcept
{
    history[(size_t) historyWritePos] = sample;
    historyWritePos = (historyWritePos + 1) % FRAME_SIZE;
    if (++hopCounter == HOP_SIZE)
    {
        hopCounter = 0;
        frameReady = true;
    }
}

void AnalyzerState::analyseFrame (double sr, std::atomic<float>* published) noexcept
{
    // Oldest sample first: from the write position to the end, then the start.
    const int oldest = historyWritePos;
    const int firstRun = FRAME_SIZE - oldest;
    for (int i = 0; i < firstRun; ++i)
        frame[(size_t) i] = history[(size_t) (oldest + i)] * windowTable[(size_t) i];
    for (int i = firstRun; i < FRAME_SIZE; ++i)
        frame[(size_t) i] = history[(size_t) (i - firstRun)] * windowTable[(size_t) i];

    fft.transform (frame.data());
    const float* const binRe = fft.real();
    const float* const binIm = fft.imag();

    const auto [lowBin, highBin] = searchBins (sr);

    const int updateFrom = std::max (0, lowBin - UPDATE_MARGIN);
    const int updateTo = std::min (NUM_BINS - 1, highBin + UPDATE_MARGIN);
    for (int k = updateFrom; k <= updateTo; ++k)
    {
        const float re = binRe[k];
        const float im = binIm[k];
        const float m = std::sqrt (re * re + im * im) + 1e-9f;
        magnitudeDb[(size_t) k] = m > 0.0f ? std::max (20.0f * std::log10 (m), -100.0f) : -100.0f;

        const float phi = std::atan2 (im, re);
        const float delta = phi - previousPhase[(size_t) k]; // no unwrapping: cos and sin do not care
        previousPhase[(size_t) k] = phi;
        phaseAdvanceCos[(size_t) k] = PHASE_SMOOTHING * std::cos (delta) + (1.0f - PHASE_SMOOTHING) * phaseAdvanceCos[(size_t) k];
        phaseAdvanceSin[(size_t) k] = PHASE_SMOOTHING * std::sin (delta) + (1.0f - PHASE_SMOOTHING) * phaseAdvanceSin[(size_t) k];
    }

    // Neighbours beyond the ends of the spectrum (only at rates below about
    // 24.2 kHz or above 384 kHz) count as the end bin itself.
    const auto neighbourDb = [this] (int k) { return magnitudeDb[(size_t) juce::jlimit (0, NUM_BINS - 1, k)]; };

    const float binWidth = (float) sr * (1.0f / (float) FRAME_SIZE);
    size_t numCandidates = 0;

    for (int k = lowBin; k <= highBin; ++k)
    {
        const float coherence = std::sqrt (phaseAdvanceSin[(size_t) k] * phaseAdvanceSin[(size_t) k]
                                           + phaseAdvanceCos[(size_t) k] * phaseAdvanceCos[(size_t) k]);
        const float here = magnitudeDb[(size_t) k];
        float& score = peakScore[(size_t) k];
        float prominence = 0.0f;

        if (here > magnitudeDb[(size_t) (k - 1)] && here > magnitudeDb[(size_t) (k + 1)])
        {
            float sum = 0.0f;
            for (int d = 2; d <= NEIGHBOUR_REACH; ++d)
                sum += neighbourDb (k - d) + neighbourDb (k + d);
            prominence = here - sum / (float) (2 * (NEIGHBOUR_REACH - 1));

            if (prominence > PROMINENCE_THRESHOLD_DB && coherence > COHERENCE_THRESHOLD)
                score = std::min (score + SCORE_STEP_UP, 1.0f);
            else
                score = std::max (score - SCORE_STEP_DOWN, 0.0f);
        }
        else
        {
            score = std::max (score - SCORE_STEP_DOWN, 0.0f);
        }

        if (score > CANDIDATE_THRESHOLD)
        {
            // Parabolic interpolation on the dB values around the bin.
            const float a = magnitudeDb[(size_t) (k - 1)];
            const float c = magnitudeDb[(size_t) (k + 1)];
            const float d = a - 2.0f * here + c;
            const float offset = d < -0.0001f ? 0.5f * (a - c) / d : 0.0f;
            const float freq = juce::jlimit ((float) SEARCH_LOW_HZ, (float) SEARCH_HIGH_HZ, ((float) k + offset) * binWidth);
            if (std::isfinite (freq))
                candidates[numCandidates++] = { freq, score * prominence };
        }
    }

    const size_t numSorted = std::min (numCandidates, (size_t) NUM_PUBLISHED);
    std::partial_sort (candidates.begin(), candidates.begin() + (std::ptrdiff_t) numSorted,
                       candidates.begin() + (std::ptrdiff_t) numCandidates,
                       [] (const PeakCandidate& x, const PeakCandidate& y) { return x.weight > y.weight; });

    for (size_t i = 0; i < (size_t) NUM_PUBLISHED; ++i)
        published[i].store (i < numCandidates ? candidates[i].freq : -1.0f);
}
