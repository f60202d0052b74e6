// The analyzer against its plain form: JUCE's window and FFT, then one bin
// at a time. Every persistent per-bin value and every published frequency
// must keep the same bits, frame after frame, so the optimised analyzer
// learns exactly the resonances it always learned.
#include "EngineFixture.h"

#include <cstring>
#include <limits>

using namespace ozo::test;

namespace
{
// The analyzer as first written, kept here as the definition of its results.
struct PlainAnalyzer
{
    static constexpr int N = AnalyzerState::FRAME_SIZE;
    static constexpr int NUM_BINS = AnalyzerState::NUM_BINS;

    juce::dsp::FFT fft { AnalyzerState::FFT_ORDER };
    juce::dsp::WindowingFunction<float> window { (size_t) N, juce::dsp::WindowingFunction<float>::hann, true };
    // The real-only transform works in place and needs room for 2 * N floats: N samples go in,
    // interleaved real and imaginary parts come out.
    std::vector<float> fftData = std::vector<float> ((size_t) N * 2, 0.0f);
    std::vector<float> magnitudeDb = std::vector<float> ((size_t) NUM_BINS, -100.0f);
    std::vector<float> previousPhase = std::vector<float> ((size_t) NUM_BINS, 0.0f);
    std::vector<float> phaseAdvanceCos = std::vector<float> ((size_t) NUM_BINS, 0.0f);
    std::vector<float> phaseAdvanceSin = std::vector<float> ((size_t) NUM_BINS, 0.0f);
    std::vector<float> peakScore = std::vector<float> ((size_t) NUM_BINS, 0.0f);
    // One slot per bin is enough, since the search adds at most one candidate per bin. The list is
    // never cleared, so entries left from earlier frames stay behind the current ones and are
    // compared too.
    std::vector<PeakCandidate> candidates = std::vector<PeakCandidate> ((size_t) NUM_BINS);

    // history and writePos: the real analyzer's, which both sides share.
    void analyseFrame (const std::vector<float>& history, int writePos, double sr, float* published)
    {
        // The history is a ring and writePos is its oldest sample, so two copies put it in time
        // order. With N = 8 and writePos = 3, history[3..7] lands at 0..4 and history[0..2] at
        // 5..7.
        const auto oldest = (size_t) writePos;
        std::copy (history.begin() + (std::ptrdiff_t) oldest, history.end(), fftData.begin());
        std::copy (history.begin(), history.begin() + (std::ptrdiff_t) oldest, fftData.begin() + (std::ptrdiff_t) (N - oldest));
        // The upper half still holds the previous frame's spectrum.
        std::fill (fftData.begin() + N, fftData.end(), 0.0f);
        window.multiplyWithWindowingTable (fftData.data(), (size_t) N);
        fft.performRealOnlyForwardTransform (fftData.data(), false);

        const auto [lowBin, highBin] = AnalyzerState::searchBins (sr);
        // Only the searched bins and two more on each side are refreshed. The prominence average
        // reaches eight bins out, so near the edges it reads levels from earlier frames, or the
        // initial -100 dB; an optimised form has to keep those stale values as well.
        const int updateFrom = std::max (0, lowBin - 2);
        const int updateTo = std::min (NUM_BINS - 1, highBin + 2);
        for (int k = updateFrom; k <= updateTo; ++k)
        {
            const float re = fftData[(size_t) (2 * k)];
            const float im = fftData[(size_t) (2 * k + 1)];
            // The small offset keeps the logarithm finite: a silent bin gives 1e-9, which is -180
            // dB, and is then raised to the -100 dB floor.
            const float m = std::sqrt (re * re + im * im) + 1e-9f;
            magnitudeDb[(size_t) k] = m > 0.0f ? std::max (20.0f * std::log10 (m), -100.0f) : -100.0f;
            const float phi = std::atan2 (im, re);
            // The difference needs no wrapping to one turn, because only its cosine and sine are
            // used.
            const float delta = phi - previousPhase[(size_t) k];
            previousPhase[(size_t) k] = phi;
            phaseAdvanceCos[(size_t) k] = 0.1f * std::cos (delta) + (1.0f - 0.1f) * phaseAdvanceCos[(size_t) k];
            phaseAdvanceSin[(size_t) k] = 0.1f * std::sin (delta) + (1.0f - 0.1f) * phaseAdvanceSin[(size_t) k];
        }

        // Beyond either end of the spectrum the outermost bin is counted again, so the average
        // always has 14 terms.
        const auto neighbourDb = [this] (int k) { return magnitudeDb[(size_t) juce::jlimit (0, NUM_BINS - 1, k)]; };
        const float binWidth = (float) sr * (1.0f / (float) N);
        size_t numCandidates = 0;
        for (int k = lowBin; k <= highBin; ++k)
        {
            // Length of the smoothed phase-advance vector: near 1 when the phase moves by the same
            // angle every frame, as for a steady tone, and small when it wanders, as for noise.
            // Starting from zero, a steady tone reaches 1 - 0.9^n, so it takes about ten frames to
            // pass 0.65.
            const float coherence = std::sqrt (phaseAdvanceSin[(size_t) k] * phaseAdvanceSin[(size_t) k]
                                               + phaseAdvanceCos[(size_t) k] * phaseAdvanceCos[(size_t) k]);
            const float here = magnitudeDb[(size_t) k];
            float& score = peakScore[(size_t) k];
            float prominence = 0.0f;
            // Both comparisons are strict, so two equal neighbouring bins are not a peak. The
            // direct neighbours are read without clamping, which requires lowBin to be at least 1
            // and highBin at most NUM_BINS - 2.
            if (here > magnitudeDb[(size_t) (k - 1)] && here > magnitudeDb[(size_t) (k + 1)])
            {
                float sum = 0.0f;
                for (int d = 2; d <= 8; ++d)
                    sum += neighbourDb (k - d) + neighbourDb (k + d);
                prominence = here - sum / (float) (2 * 7);
                // A score rises fast and fades slowly: from zero it takes three qualifying frames
                // to exceed 0.3, as two reach exactly 0.3, while a full score needs about 70
                // misses to fall back there.
                if (prominence > 5.15f && coherence > 0.65f)
                    score = std::min (score + 0.15f, 1.0f);
                else
                    score = std::max (score - 0.01f, 0.0f);
            }
            else
            {
                score = std::max (score - 0.01f, 0.0f);
            }
            // A bin that is no local peak in this frame can still qualify on its remaining score.
            // Its prominence is 0, so its weight is 0 and it ranks behind the real peaks.
            if (score > 0.3f)
            {
                const float a = magnitudeDb[(size_t) (k - 1)];
                const float c = magnitudeDb[(size_t) (k + 1)];
                // Parabola through three levels, giving the peak's place between bins. For -30,
                // -20 and -24 dB, d is -14 and the offset 0.5 * -6 / -14 = 0.21, towards the
                // louder neighbour. When the curve is flat or bends upwards the bin centre is
                // used.
                const float d = a - 2.0f * here + c;
                const float offset = d < -0.0001f ? 0.5f * (a - c) / d : 0.0f;
                const float freq = juce::jlimit (1500.0f, 12000.0f, ((float) k + offset) * binWidth);
                if (std::isfinite (freq))
                    candidates[numCandidates++] = { freq, score * prominence };
            }
        }

        // Only the first four places are ordered. What partial_sort leaves behind them, and how it
        // places equal weights, is unspecified, yet the test compares the whole list, so the
        // candidates must enter in the same order and be sorted the same way.
        const size_t numSorted = std::min (numCandidates, (size_t) 4);
        std::partial_sort (candidates.begin(), candidates.begin() + (std::ptrdiff_t) numSorted,
                           candidates.begin() + (std::ptrdiff_t) numCandidates,
                           [] (const PeakCandidate& x, const PeakCandidate& y) { return x.weight > y.weight; });
        // Places without a candidate are published as -1.
        for (size_t i = 0; i < 4; ++i)
            published[i] = i < numCandidates ? candidates[i].freq : -1.0f;
    }
};

// Compares bytes rather than values: 0 and -0 differ, while identical NaNs match. The size check
// comes first so that memcmp stays within both vectors.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// The signal is generated at the first rate throughout; secondRate changes only what the analyzers
// are told. A 2200 Hz tone made at 44100 is then read as about 4789 Hz at 96000.
struct SignalCase
{
    std::string name;
    double rate;
    std::vector<float> signal;
    double secondRate = 0.0; // if set, the second half is analysed at this rate, as after a rate change
};

// The first part sets the length, so the list must not be empty and no later part may be shorter.
std::vector<float> mix (std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> sum (parts.begin()->size(), 0.0f);
    for (const auto& p : parts)
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += p[i];
    return sum;
}

std::vector<SignalCase> signalCases()
{
    constexpr size_t frames = 300;
    constexpr size_t length = frames * AnalyzerState::HOP_SIZE;
    std::vector<SignalCase> cases;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto r = std::to_string ((int) rate);
        cases.push_back ({ "tones and noise at " + r, rate,
                           mix ({ sine (3200.0, rate, length, 0.3f), sine (7500.0, rate, length, 0.2f), whiteNoise (length, 0.05f, (juce::int64) rate) }) });
        cases.push_back ({ "five tones at " + r, rate,
                           mix ({ sine (1650.0, rate, length, 0.1f), sine (2900.0, rate, length, 0.3f), sine (5210.0, rate, length, 0.25f),
                                  sine (8800.0, rate, length, 0.2f), sine (11900.0, rate, length, 0.15f), whiteNoise (length, 0.01f, 5) }) });
    }

    // Silence between bursts, so scores decay and the floor of -100 dB is hit.
    auto bursts = mix ({ sine (4000.0, 48000.0, length, 0.5f), whiteNoise (length, 0.02f, 9) });
    // Samples 0 to 19999 sound, 20000 to 39999 are silent, and so on.
    for (size_t i = 0; i < length; ++i)
        if ((i / 20000) % 2 == 1)
            bursts[i] = 0.0f;
    cases.push_back ({ "bursts at 48000", 48000.0, bursts });

    // Quiet enough for denormal products, loud enough for large dB values.
    cases.push_back ({ "barely audible at 48000", 48000.0, mix ({ sine (6000.0, 48000.0, length, 1.0e-30f), whiteNoise (length, 1.0e-35f, 21) }) });
    cases.push_back ({ "very loud at 96000", 96000.0, mix ({ sine (2500.0, 96000.0, length, 3.0e4f), whiteNoise (length, 1.0e3f, 22) }) });

    // The bins just outside one rate's range become searched bins at another.
    cases.push_back ({ "44100 then 96000", 44100.0, mix ({ sine (2200.0, 44100.0, length, 0.3f), whiteNoise (length, 0.05f, 23) }), 96000.0 });
    // Half of 22050 is 11025 Hz, below the 12000 Hz upper limit on published frequencies; no other
    // case has this.
    cases.push_back ({ "96000 then 22050", 96000.0, mix ({ sine (1520.0, 96000.0, length, 0.3f), whiteNoise (length, 0.05f, 24) }), 22050.0 });
    return cases;
}
} // namespace

TEST (PeakDetectorReference, EveryFrameMatchesThePlainAnalyzerBitForBit)
{
    // Flushing denormals can change the low bits of tiny results, so the match has to hold in both
    // modes.
    for (const bool flushDenormals : { false, true })
        for (const auto& c : signalCases())
        {
            // Held by pointer so the mode can be set conditionally; it is restored when the case
            // ends. The signals are built before this, so their own denormals survive in both
            // passes.
            const std::unique_ptr<juce::ScopedNoDenormals> noDenormals (flushDenormals ? new juce::ScopedNoDenormals() : nullptr);
            const auto label = c.name + (flushDenormals ? " (denormals flushed)" : "");
            AnalyzerState analyzer;
            PlainAnalyzer plain;
            std::array<std::atomic<float>, 4> published;
            float expected[4];
            int frame = 0, framesWithPeaks = 0;
            for (size_t i = 0; i < c.signal.size(); ++i)
            {
                analyzer.pushSample (c.signal[i]);
                if (! analyzer.frameReady)
                    continue;
                analyzer.frameReady = false;
                // Neither analyzer is reset at the switch: scores, phases and levels gathered at
                // the first rate carry over.
                const double rate = (c.secondRate > 0.0 && i >= c.signal.size() / 2) ? c.secondRate : c.rate;
                // Both sides must analyse before the next pushSample changes the shared history.
                plain.analyseFrame (analyzer.history, analyzer.historyWritePos, rate, expected);
                analyzer.analyseFrame (rate, published.data());

                ASSERT_TRUE (sameBits (analyzer.magnitudeDb, plain.magnitudeDb)) << label << ", frame " << frame;
                ASSERT_TRUE (sameBits (analyzer.previousPhase, plain.previousPhase)) << label << ", frame " << frame;
                ASSERT_TRUE (sameBits (analyzer.phaseAdvanceCos, plain.phaseAdvanceCos)) << label << ", frame " << frame;
                ASSERT_TRUE (sameBits (analyzer.phaseAdvanceSin, plain.phaseAdvanceSin)) << label << ", frame " << frame;
                ASSERT_TRUE (sameBits (analyzer.peakScore, plain.peakScore)) << label << ", frame " << frame;
                // The candidate list after the sort, weights included: the
                // prominences behind them are not kept anywhere else.
                static_assert (sizeof (PeakCandidate) == 2 * sizeof (float));
                ASSERT_EQ (std::memcmp (analyzer.candidates.data(), plain.candidates.data(), plain.candidates.size() * sizeof (PeakCandidate)), 0)
                    << label << ", frame " << frame;
                for (int p = 0; p < 4; ++p)
                {
                    const float got = published[(size_t) p].load();
                    ASSERT_EQ (std::memcmp (&got, &expected[p], sizeof (float)), 0) << label << ", frame " << frame << ", place " << p;
                }
                // An empty first place is -1, so this counts the frames in which at least one peak
                // was published.
                framesWithPeaks += expected[0] > 0.0f ? 1 : 0;
                ++frame;
            }
            // Guards against a pass in which hardly any frame was compared; 300 hops were fed.
            EXPECT_GE (frame, 299) << label;
            // Matches the names of both tone mixtures at all three rates, six cases in all. The
            // others may legitimately publish few peaks.
            if (c.name.find ("tone") != std::string::npos)
            {
                EXPECT_GT (framesWithPeaks, frame / 2) << label << ": the comparison must cover learned peaks";
            }
        }
}
