// Spectral peak detection on synthetic signals: steady tones are learned,
// noise and silence are not, and nothing outside 1.5-12 kHz is published.
#include "EngineFixture.h"

#include <map>
#include <set>

using namespace ozo::test;

namespace
{
struct Frame
{
    std::array<float, 4> published;
};

// Feeds x (already at the analyzer's level) and returns what every frame published.
std::vector<Frame> analyse (AnalyzerState& state, const std::vector<float>& x, double rate)
{
    std::array<std::atomic<float>, 4> out;
    for (auto& o : out)
        o = -1.0f;
    std::vector<Frame> frames;
    for (const float sample : x)
    {
        state.pushSample (sample);
        if (state.frameReady)
        {
            state.frameReady = false;
            state.analyseFrame (rate, out.data());
            frames.push_back ({ { out[0].load(), out[1].load(), out[2].load(), out[3].load() } });
        }
    }
    return frames;
}

int firstFrameWithCandidate (const std::vector<Frame>& frames)
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].published[0] > 0.0f)
            return (int) i;
    return -1;
}
} // namespace

TEST (PeakDetector, SearchRangePerSampleRate)
{
    struct Case
    {
        double rate;
        int low, high;
    };
    const Case cases[] = { { 44100.0, 69, 557 }, { 48000.0, 64, 512 }, { 96000.0, 32, 256 }, { 22050.0, 139, 1021 }, { 8000.0, 384, 1021 } };
    for (const auto& c : cases)
    {
        const auto [low, high] = AnalyzerState::searchBins (c.rate);
        EXPECT_EQ (low, c.low) << c.rate;
        EXPECT_EQ (high, c.high) << c.rate;
    }
}

TEST (PeakDetector, SteadyToneIsLearnedInItsThirdQualifyingFrame)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double freq : { 1700.0, 3150.0, 7480.0, 11500.0 })
        {
            AnalyzerState state;
            const auto frames = analyse (state, sine (freq, rate, (size_t) rate * 2, 0.3f), rate);
            const int first = firstFrameWithCandidate (frames);
            ASSERT_GT (first, 2) << freq << " Hz at " << rate;

            const double binWidth = rate / 2048.0;
            EXPECT_NEAR (frames[(size_t) first].published[0], freq, 0.25 * binWidth) << freq << " Hz at " << rate;
            const int bin = (int) std::lround (frames[(size_t) first].published[0] / binWidth);
            float score = 0.0f;
            for (int k = bin - 1; k <= bin + 1; ++k)
                score = std::max (score, state.peakScore[(size_t) k]);
            EXPECT_GT (score, 0.3f);

            // Held by the end: the bin's score has reached the ceiling.
            EXPECT_NEAR (frames.back().published[0], freq, 0.25 * binWidth) << "the tone stays the strongest";
        }
}

TEST (PeakDetector, FirstPublicationNeedsThreeQualifyingFrames)
{
    // Scores grow 0.15 per qualifying frame and publish above 0.3: the
    // frame before the first publication holds 0.30 exactly.
    AnalyzerState state;
    const double rate = 48000.0;
    std::array<std::atomic<float>, 4> out;
    const auto tone = sine (3000.0, rate, (size_t) rate, 0.3f); // exactly bin 128
    float previousScore = 0.0f;
    for (const float s : tone)
    {
        state.pushSample (s);
        if (! state.frameReady)
            continue;
        state.frameReady = false;
        state.analyseFrame (rate, out.data());
        if (out[0].load() > 0.0f)
        {
            EXPECT_NEAR (previousScore, 0.30f, 1e-5f);
            EXPECT_NEAR (state.peakScore[128], 0.45f, 1e-5f);
            return;
        }
        previousScore = state.peakScore[128];
    }
    FAIL() << "never published";
}

TEST (PeakDetector, SilenceIsNeverLearned)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        AnalyzerState state;
        const auto silence = analyse (state, std::vector<float> ((size_t) rate * 2, 0.0f), rate);
        EXPECT_EQ (firstFrameWithCandidate (silence), -1) << rate;
    }
}

TEST (PeakDetector, NoiseNeverHoldsOneFrequencyTheWayATonDoes)
{
    // Overlapping frames make even white noise look phase-steady now and then,
    // so noise does raise passing candidates; but they wander from bin to bin,
    // while a steady tone is published frame after frame.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const double binWidth = rate / 2048.0;
        const auto share = [&] (const std::vector<float>& signal)
        {
            AnalyzerState state;
            const auto frames = analyse (state, signal, rate);
            std::map<int, int> counts;
            for (const auto& f : frames)
            {
                std::set<int> bins;
                for (const float c : f.published)
                    if (c > 0.0f)
                        bins.insert ((int) std::lround (c / binWidth));
                for (const int b : bins)
                    ++counts[b];
            }
            int most = 0;
            for (const auto& [bin, count] : counts)
                most = std::max (most, count);
            return (double) most / (double) frames.size();
        };

        EXPECT_LT (share (whiteNoise ((size_t) rate * 10, 0.5f, 99)), 0.5) << rate;
        EXPECT_GT (share (sine (5000.0, rate, (size_t) rate * 10, 0.3f)), 0.95) << rate;
    }
}

TEST (PeakDetector, TonesOutsideTheBandAreNeverPublished)
{
    // (At 44.1 kHz a loud tone just above 12 kHz leaks into the top searched
    // bin, which neighbours the unanalysed part of the spectrum and so looks
    // prominent: it is published there, clamped to 12 kHz at most.)
    struct Case
    {
        double rate;
        std::vector<double> freqs;
    };
    const Case cases[] = { { 44100.0, { 440.0, 1300.0, 17000.0 } }, { 48000.0, { 440.0, 1300.0, 13500.0, 17000.0 } }, { 96000.0, { 440.0, 1300.0, 13500.0, 17000.0 } } };
    for (const auto& c : cases)
        for (const double freq : c.freqs)
        {
            const double rate = c.rate;
            AnalyzerState state;
            const auto frames = analyse (state, sine (freq, rate, (size_t) rate * 2, 0.3f), rate);
            for (const auto& f : frames)
                for (const float candidate : f.published)
                    ASSERT_TRUE (candidate == -1.0f || (candidate >= 1500.0f && candidate <= 12000.0f)) << freq << " at " << rate;
            EXPECT_EQ (firstFrameWithCandidate (frames), -1) << freq << " Hz at " << rate;
        }
}

TEST (PeakDetector, FourOfFiveTonesAndTheirLongDecay)
{
    const double rate = 48000.0;
    std::vector<float> mix ((size_t) rate * 2, 0.0f);
    const double freqs[] = { 2000.0, 3500.0, 5200.0, 7000.0, 9600.0 };
    const float amps[] = { 0.1f, 0.3f, 0.25f, 0.2f, 0.15f };
    for (size_t t = 0; t < 5; ++t)
    {
        const auto s = sine (freqs[t], rate, mix.size(), amps[t]);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += s[i];
    }
    AnalyzerState state;
    const auto frames = analyse (state, mix, rate);
    const auto& last = frames.back().published;
    const double binWidth = rate / 2048.0;
    // Five equally steady tones, four places: every published one is a tone.
    for (const float c : last)
    {
        ASSERT_GT (c, 0.0f);
        double nearest = 1e9;
        for (const double f : freqs)
            nearest = std::min (nearest, std::abs (c - f));
        EXPECT_LT (nearest, 0.5 * binWidth) << c;
    }

    // Stopped: still published while the score decays from the ceiling,
    // 0.01 per frame, then gone for good.
    const auto silent = analyse (state, std::vector<float> ((size_t) rate * 2, 0.0f), rate);
    int lastWith = -1;
    for (size_t i = 0; i < silent.size(); ++i)
        if (silent[i].published[0] > 0.0f)
            lastWith = (int) i;
    EXPECT_GE (lastWith, 68);
    EXPECT_LE (lastWith, 76);
}
