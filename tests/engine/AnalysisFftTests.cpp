// The analyzer's own transform against juce::dsp::FFT, the engine it stands
// in for: every bin the analyzer can read must carry the same bits, for
// ordinary audio and for the frames that reach the corners of float
// arithmetic (denormals, overflow to infinity, NaN, signed zeros).
#include "analysis/AnalysisFft.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Generators are sampled for indices 0 to N-1. The cases place values as far in as index 2047, so
// a frame shorter than 2048 samples would silently lose that impulse.
constexpr int N = AnalysisFft::SIZE;

// A case is a function of the sample index, so a formula, a single spike and a stored table of
// noise can all sit in one list.
struct FrameCase
{
    std::string name;
    std::function<float (int)> sample;
};

// The fixed generator start makes the same frame on each run. The bracket is worked out first and
// lies between -1 and 1, so even a level of the largest float gives finite samples.
std::vector<float> noise (float level, juce::int64 generatorStart)
{
    juce::Random random (generatorStart);
    std::vector<float> x ((size_t) N);
    for (auto& v : x)
        v = level * (2.0f * random.nextFloat() - 1.0f);
    return x;
}

std::vector<FrameCase> frameCases()
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float biggest = std::numeric_limits<float>::max();
    constexpr float smallestDenormal = std::numeric_limits<float>::denorm_min();
    // The cycle count is also the bin number: 128.0 lands on bin 128, while 341.5 falls midway
    // between two bins and spreads over many. The angle is kept in double and only the sine is
    // narrowed to float. The inner lambda captures by value because the parameters are gone once
    // tone returns.
    const auto tone = [] (double cyclesPerFrame, float amplitude, double phase)
    { return [=] (int i) { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * cyclesPerFrame * i / N + phase); }; };
    const auto impulse = [] (int at, float value) { return [=] (int i) { return i == at ? value : 0.0f; }; };
    // The closure holds its own copy of the samples, since the temporary vector passed in no
    // longer exists when the case is sampled.
    const auto table = [] (std::vector<float> x) { return [x] (int i) { return x[(size_t) i]; }; };

    // Finite input can still leave the normal range. Samples of 1.0e-40 are already below the
    // smallest normal float, about 1.18e-38. At the other end, adding two of the largest floats
    // gives infinity, and infinity minus infinity gives NaN.
    std::vector<FrameCase> cases {
        { "silence", [] (int) { return 0.0f; } },
        { "negative zeros", [] (int) { return -0.0f; } },
        { "impulse at 0", impulse (0, 1.0f) },
        { "impulse at 1", impulse (1, -1.0f) },
        { "impulse at 1023", impulse (1023, 0.5f) },
        { "impulse at 2047", impulse (2047, -3.0f) },
        { "dc", [] (int) { return 0.25f; } },
        { "alternating", [] (int i) { return (i & 1) ? -1.0f : 1.0f; } },
        { "tone on bin 128", tone (128.0, 0.3f, 0.0) },
        { "tone between bins", tone (341.5, 0.7f, 0.3) },
        { "low tone", tone (7.25, 1.0f, 1.0) },
        { "high tone", tone (1000.3, 0.1f, 2.0) },
        { "tone plus noise",
          [n = noise (0.05f, 7), t = tone (300.2, 0.4f, 0.0)] (int i) { return t (i) + n[(size_t) i]; } },
        { "denormal noise", table (noise (1.0e-40f, 11)) },
        { "smallest denormals", [=] (int i) { return (i % 3 == 0) ? smallestDenormal : -smallestDenormal; } },
        { "tiny noise", table (noise (1.0e-30f, 12)) },
        { "huge noise", table (noise (1.0e35f, 13)) },
        { "noise near the float limit", table (noise (biggest, 14)) },
        { "largest floats", [=] (int) { return biggest; } },
        { "largest floats alternating", [=] (int i) { return (i & 1) ? -biggest : biggest; } },
        { "largest float tone", tone (100.0, biggest, 0.1) },
        { "one infinity", [=] (int i) { return i == 700 ? inf : 0.1f; } },
        { "infinities of both signs", [=] (int i) { return i == 5 ? inf : (i == 900 ? -inf : 0.0f); } },
        { "one NaN in noise", [n = noise (0.5f, 15), nan] (int i) { return i == 1500 ? nan : n[(size_t) i]; } },
        { "NaN and infinity", [=] (int i) { return i == 3 ? nan : (i == 4 ? inf : 1.0f); } },
    };

    // The level also picks the generator start, so the frames differ by more than scale: 0.5
    // starts from 500001. The name prints six decimals, just enough to show 0.000001.
    for (const float level : { 1.0e-6f, 1.0e-3f, 0.5f, 1.0f, 1000.0f })
        cases.push_back ({ "noise at " + std::to_string (level), table (noise (level, (juce::int64) (level * 1.0e6f) + 1)) });

    return cases;
}

// Bins 0..NUM_BINS-1 of JUCE's transform, interleaved re, im.
std::vector<float> juceBins (const std::vector<float>& frame)
{
    juce::dsp::FFT fft (AnalysisFft::ORDER);
    // JUCE transforms in place and needs room for N complex values, so the buffer is twice the
    // frame and the real input fills its first half.
    std::vector<float> data ((size_t) N * 2, 0.0f);
    std::copy (frame.begin(), frame.end(), data.begin());
    fft.performRealOnlyForwardTransform (data.data(), false);
    // Passing false above asks for the negative frequencies as well. Cutting the list here leaves
    // just the bins that interleaved() returns, so both lists have the same length.
    data.resize ((size_t) AnalysisFft::NUM_BINS * 2);
    return data;
}

// Uses the layout of juceBins(), with bin k at 2k and 2k + 1, so one index names the same value in
// both lists.
std::vector<float> interleaved (const AnalysisFft& fft)
{
    std::vector<float> data ((size_t) AnalysisFft::NUM_BINS * 2);
    for (int k = 0; k < AnalysisFft::NUM_BINS; ++k)
    {
        data[(size_t) (2 * k)] = fft.real()[k];
        data[(size_t) (2 * k + 1)] = fft.imag()[k];
    }
    return data;
}

// The first value whose bits differ, or -1.
int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes lets a NaN match a NaN with the same bits, which == would refuse, and tells
    // -0.0 from 0.0, which == would not. The loop runs over a's length, so b must be at least as
    // long.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (int) i;
    return -1;
}
} // namespace

TEST (AnalysisFft, EveryReadBinHasJucesBits)
{
    // One object serves all the frames, so anything a NaN or infinite frame left behind would show
    // up in the frames after it.
    AnalysisFft fft;
    int framesWithNaN = 0;
    // IEEE arithmetic, as on a thread the host starts; and with denormals
    // flushed, in case a host starts the analyzer from an audio callback.
    for (const bool flushDenormals : { false, true })
        for (const auto& c : frameCases())
        {
            // The guard lasts to the end of this iteration, so the reference and both transforms
            // run in the same float mode. The noise tables were built before it was set, so their
            // denormal samples are not flushed while being made.
            const std::unique_ptr<juce::ScopedNoDenormals> noDenormals (flushDenormals ? new juce::ScopedNoDenormals() : nullptr);
            std::vector<float> frame ((size_t) N);
            for (int i = 0; i < N; ++i)
                frame[(size_t) i] = c.sample (i);

            const auto expected = juceBins (frame);
            // Counts frames, not bins, over both float modes. The two cases with a NaN in their
            // input give four by themselves, so the final check for more than four also needs a
            // NaN that arose from infinities or overflow.
            framesWithNaN += std::any_of (expected.begin(), expected.end(), [] (float v) { return std::isnan (v); }) ? 1 : 0;
            const auto label = c.name + (flushDenormals ? " (denormals flushed)" : "");

            fft.transform (frame.data());
            const auto fast = interleaved (fft);
            const int at = firstDifference (fast, expected);
            // An odd index is an imaginary part: 257 would be reported as bin 128 im. The clamp to
            // 0 keeps the lookup valid when there is no difference.
            EXPECT_EQ (at, -1) << label << ": bin " << at / 2 << (at % 2 ? " im " : " re ") << fast[(size_t) std::max (at, 0)]
                               << " instead of " << expected[(size_t) std::max (at, 0)];

            // Called directly on each frame, so this path is held to the reference on ordinary
            // audio too and not just at the float limits.
            fft.transformWithComplexArithmetic (frame.data());
            EXPECT_EQ (firstDifference (interleaved (fft), expected), -1) << label << " (complex arithmetic)";
        }
    // The limit cases must really reach NaN, or the slow path goes untested.
    EXPECT_GT (framesWithNaN, 4);
}
