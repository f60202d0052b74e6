#include "analysis/PeakDetector.h"

#include "analysis/FloatMath.h"
#include "analysis/PhaseAngle.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_PEAK_DETECTOR_SSE 1
#else
 #define OZO_PEAK_DETECTOR_SSE 0
#endif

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
      phase ((size_t) NUM_BINS, 0.0f),
      previousPhase ((size_t) NUM_BINS, 0.0f),
      phaseAdvanceCos ((size_t) NUM_BINS, 0.0f),
      phaseAdvanceSin ((size_t) NUM_BINS, 0.0f),
      peakScore ((size_t) NUM_BINS, 0.0f),
      cosDelta ((size_t) NUM_BINS, 0.0f),
      sinDelta ((size_t) NUM_BINS, 0.0f),
      candidates ((size_t) NUM_BINS)
{
    static_assert (AnalysisFft::SIZE == FRAME_SIZE && AnalysisFft::NUM_BINS == NUM_BINS);
    // JUCE's normalised Hann window (juce::dsp::WindowingFunction), its
    // arithmetic step for step, with the cosine that is the same on every
    // platform: the framework's takes the C library's.
    float sum = 0.0f;
    for (int i = 0; i < FRAME_SIZE; ++i)
    {
        const float cos2 = cosFloat ((float) (2 * i) * juce::MathConstants<float>::pi / (float) (FRAME_SIZE - 1));
        windowTable[(size_t) i] = (float) (0.5 - 0.5 * cos2);
    }
    for (const float w : windowTable)
        sum += w;
    const float factor = (float) FRAME_SIZE / sum;
    for (auto& w : windowTable)
        w *= factor;
}

void AnalyzerState::pushSamples (const float* samples, int count) noexcept
{
    jassert (count >= 0 && count <= HOP_SIZE);
    const int first = std::min (count, FRAME_SIZE - historyWritePos);
    std::copy (samples, samples + first, history.begin() + historyWritePos);
    std::copy (samples + first, samples + count, history.begin());
    historyWritePos = (historyWritePos + count) % FRAME_SIZE;

    hopCounter += count;
    if (hopCounter >= HOP_SIZE)
    {
        hopCounter -= HOP_SIZE;
        frameReady = true;
    }
}

std::pair<int, int> AnalyzerState::searchBins (double sr) noexcept
{
    // Bins 0-1 and the last two never count: a peak needs both neighbours.
    const int low = std::max (2, (int) (SEARCH_LOW_HZ / sr * FRAME_SIZE));
    const int high = std::min (NUM_BINS - 3, (int) (SEARCH_HIGH_HZ / sr * FRAME_SIZE));
    return { low, high };
}

std::pair<int, int> AnalyzerState::magnitudeBins (double sr) noexcept
{
    const auto [lowBin, highBin] = searchBins (sr);
    return { std::max (0, lowBin - UPDATE_MARGIN), std::min (NUM_BINS - 1, highBin + UPDATE_MARGIN) + 1 };
}

void AnalyzerState::pushSample (float sample) noexcept
{
    pushSamples (&sample, 1);
}

void AnalyzerState::updateBins (const float* binRe, const float* binIm, int from, int to) noexcept
{
    // The same operations per bin as written out in one loop, split into
    // passes so that everything but log10 and sincos runs four bins to an
    // instruction. The magnitudes wait in magnitudeDb for their log. The
    // log, sine and cosine are glibc's arithmetic, the same bits on every
    // platform (FloatMath.h).
    int k = from;
#if OZO_PEAK_DETECTOR_SSE
    for (; k + 4 <= to; k += 4)
    {
        const __m128 re = _mm_loadu_ps (binRe + k);
        const __m128 im = _mm_loadu_ps (binIm + k);
        const __m128 m = _mm_add_ps (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))), _mm_set1_ps (1e-9f));
        _mm_storeu_ps (magnitudeDb.data() + k, m);
    }
#endif
    for (; k < to; ++k)
        magnitudeDb[(size_t) k] = std::sqrt (binRe[k] * binRe[k] + binIm[k] * binIm[k]) + 1e-9f;

    phaseAngles (binIm + from, binRe + from, phase.data() + from, to - from);

    for (k = from; k < to; ++k)
    {
        const float m = magnitudeDb[(size_t) k];
        magnitudeDb[(size_t) k] = m > 0.0f ? std::max (20.0f * log10Float (m), -100.0f) : -100.0f;

        const float phi = phase[(size_t) k];
        const float delta = phi - previousPhase[(size_t) k]; // no unwrapping: cos and sin do not care
        previousPhase[(size_t) k] = phi;
        cosDelta[(size_t) k] = cosFloat (delta);
        sinDelta[(size_t) k] = sinFloat (delta);
    }

    k = from;
#if OZO_PEAK_DETECTOR_SSE
    const __m128 newShare = _mm_set1_ps (PHASE_SMOOTHING);
    const __m128 oldShare = _mm_set1_ps (1.0f - PHASE_SMOOTHING);
    for (; k + 4 <= to; k += 4)
    {
        float* const c = phaseAdvanceCos.data() + k;
        float* const s = phaseAdvanceSin.data() + k;
        _mm_storeu_ps (c, _mm_add_ps (_mm_mul_ps (newShare, _mm_loadu_ps (cosDelta.data() + k)), _mm_mul_ps (oldShare, _mm_loadu_ps (c))));
        _mm_storeu_ps (s, _mm_add_ps (_mm_mul_ps (newShare, _mm_loadu_ps (sinDelta.data() + k)), _mm_mul_ps (oldShare, _mm_loadu_ps (s))));
    }
#endif
    for (; k < to; ++k)
    {
        phaseAdvanceCos[(size_t) k] = PHASE_SMOOTHING * cosDelta[(size_t) k] + (1.0f - PHASE_SMOOTHING) * phaseAdvanceCos[(size_t) k];
        phaseAdvanceSin[(size_t) k] = PHASE_SMOOTHING * sinDelta[(size_t) k] + (1.0f - PHASE_SMOOTHING) * phaseAdvanceSin[(size_t) k];
    }
}

void AnalyzerState::transformFrame (double sr) noexcept
{
    // Oldest sample first: from the write position to the end, then the start.
    const int oldest = historyWritePos;
    const int firstRun = FRAME_SIZE - oldest;
    for (int i = 0; i < firstRun; ++i)
        frame[(size_t) i] = history[(size_t) (oldest + i)] * windowTable[(size_t) i];
    for (int i = firstRun; i < FRAME_SIZE; ++i)
        frame[(size_t) i] = history[(size_t) (i - firstRun)] * windowTable[(size_t) i];

    fft.transform (frame.data());
    const auto [updateFrom, updateEnd] = magnitudeBins (sr);
    updateBins (fft.real(), fft.imag(), updateFrom, updateEnd);
}

void AnalyzerState::clearHistory() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (previousPhase.begin(), previousPhase.end(), 0.0f);
    historyWritePos = 0;
    hopCounter = 0;
    frameReady = false;
}

void AnalyzerState::analyseFrame (double sr, std::atomic<float>* published) noexcept
{
    transformFrame (sr);
    const auto [lowBin, highBin] = searchBins (sr);

    // Neighbours beyond the ends of the spectrum (only at rates below about
    // 24.2 kHz or above 384 kHz) count as the end bin itself.
    const auto neighbourDb = [this] (int k) { return magnitudeDb[(size_t) juce::jlimit (0, NUM_BINS - 1, k)]; };

    const float binWidth = (float) sr * (1.0f / (float) FRAME_SIZE);
    size_t numCandidates = 0;

    // Updates the bin's score and returns its prominence (0 off a peak).
    const auto scoreBin = [&] (int k)
    {
        const auto coherence = [this, k]
        {
            return std::sqrt (phaseAdvanceSin[(size_t) k] * phaseAdvanceSin[(size_t) k]
                              + phaseAdvanceCos[(size_t) k] * phaseAdvanceCos[(size_t) k]);
        };
        const float here = magnitudeDb[(size_t) k];
        float& score = peakScore[(size_t) k];
        float prominence = 0.0f;

        if (here > magnitudeDb[(size_t) (k - 1)] && here > magnitudeDb[(size_t) (k + 1)])
        {
            float sum = 0.0f;
            for (int d = 2; d <= NEIGHBOUR_REACH; ++d)
                sum += neighbourDb (k - d) + neighbourDb (k + d);
            prominence = here - sum / (float) (2 * (NEIGHBOUR_REACH - 1));

            if (prominence > PROMINENCE_THRESHOLD_DB && coherence() > COHERENCE_THRESHOLD)
                score = std::min (score + SCORE_STEP_UP, 1.0f);
            else
                score = std::max (score - SCORE_STEP_DOWN, 0.0f);
        }
        else
        {
            score = std::max (score - SCORE_STEP_DOWN, 0.0f);
        }
        return prominence;
    };

    // In ascending bin order: the sort below is not stable, so the order of
    // equal weights decides what is published.
    const auto offerCandidate = [&] (int k, float prominence)
    {
        const float score = peakScore[(size_t) k];
        if (score > CANDIDATE_THRESHOLD)
        {
            // Parabolic interpolation on the dB values around the bin.
            const float here = magnitudeDb[(size_t) k];
            const float a = magnitudeDb[(size_t) (k - 1)];
            const float c = magnitudeDb[(size_t) (k + 1)];
            const float d = a - 2.0f * here + c;
            const float offset = d < -0.0001f ? 0.5f * (a - c) / d : 0.0f;
            const float freq = juce::jlimit ((float) SEARCH_LOW_HZ, (float) SEARCH_HIGH_HZ, ((float) k + offset) * binWidth);
            if (std::isfinite (freq))
                candidates[numCandidates++] = { freq, score * prominence };
        }
    };

    int k = lowBin;
#if OZO_PEAK_DETECTOR_SSE
    // Four bins at a time where the whole neighbourhood lies inside the
    // spectrum, every branch of scoreBin taken as a lane mask; same operations,
    // same order, so the same bits.
    const int vectorFrom = std::max (lowBin, NEIGHBOUR_REACH);
    const int vectorTo = std::min (highBin + 1, NUM_BINS - NEIGHBOUR_REACH);
    for (; k < vectorFrom; ++k)
        offerCandidate (k, scoreBin (k));

    const float* const mag = magnitudeDb.data();
    for (; k + 4 <= vectorTo; k += 4)
    {
        const __m128 here = _mm_loadu_ps (mag + k);
        const __m128 isPeak = _mm_and_ps (_mm_cmpgt_ps (here, _mm_loadu_ps (mag + k - 1)), _mm_cmpgt_ps (here, _mm_loadu_ps (mag + k + 1)));
        __m128 sum = _mm_setzero_ps();
        for (int d = 2; d <= NEIGHBOUR_REACH; ++d)
            sum = _mm_add_ps (sum, _mm_add_ps (_mm_loadu_ps (mag + k - d), _mm_loadu_ps (mag + k + d)));
        const __m128 prominence = _mm_and_ps (isPeak, _mm_sub_ps (here, _mm_div_ps (sum, _mm_set1_ps ((float) (2 * (NEIGHBOUR_REACH - 1))))));

        // Off a peak the prominence is 0, below the threshold. The coherence
        // only where it decides: a long silence leaves denormal sines, and
        // squaring those is slow.
        __m128 qualifies = _mm_cmpgt_ps (prominence, _mm_set1_ps (PROMINENCE_THRESHOLD_DB));
        if (_mm_movemask_ps (qualifies) != 0)
        {
            const __m128 s = _mm_loadu_ps (phaseAdvanceSin.data() + k);
            const __m128 c = _mm_loadu_ps (phaseAdvanceCos.data() + k);
            const __m128 coherence = _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (s, s), _mm_mul_ps (c, c)));
            qualifies = _mm_and_ps (qualifies, _mm_cmpgt_ps (coherence, _mm_set1_ps (COHERENCE_THRESHOLD)));
        }

        // minps and maxps return their second operand unless the first wins
        // the comparison: std::min (x, 1) and std::max (x, 0) exactly.
        const __m128 score = _mm_loadu_ps (peakScore.data() + k);
        const __m128 raised = _mm_min_ps (_mm_set1_ps (1.0f), _mm_add_ps (score, _mm_set1_ps (SCORE_STEP_UP)));
        const __m128 lowered = _mm_max_ps (_mm_setzero_ps(), _mm_sub_ps (score, _mm_set1_ps (SCORE_STEP_DOWN)));
        const __m128 updated = _mm_or_ps (_mm_and_ps (qualifies, raised), _mm_andnot_ps (qualifies, lowered));
        _mm_storeu_ps (peakScore.data() + k, updated);

        if (const int lanes = _mm_movemask_ps (_mm_cmpgt_ps (updated, _mm_set1_ps (CANDIDATE_THRESHOLD))); lanes != 0)
        {
            float laneProminence[4];
            _mm_storeu_ps (laneProminence, prominence);
            for (int lane = 0; lane < 4; ++lane)
                if ((lanes >> lane) & 1)
                    offerCandidate (k + lane, laneProminence[lane]);
        }
    }
#endif
    for (; k <= highBin; ++k)
        offerCandidate (k, scoreBin (k));

    const size_t numSorted = std::min (numCandidates, (size_t) NUM_PUBLISHED);
    std::partial_sort (candidates.begin(), candidates.begin() + (std::ptrdiff_t) numSorted,
                       candidates.begin() + (std::ptrdiff_t) numCandidates,
                       [] (const PeakCandidate& x, const PeakCandidate& y) { return x.weight > y.weight; });

    for (size_t i = 0; i < (size_t) NUM_PUBLISHED; ++i)
        published[i].store (i < numCandidates ? candidates[i].freq : -1.0f);
}
