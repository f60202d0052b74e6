// Our 4x oversampler against the framework's: the same filters must give the
// same samples, bit for bit, whatever the block sizes and the signal.
#include "dsp/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Reference = juce::dsp::Oversampling<float>;

// The 2 is the number of doubling stages, which makes 4x. The last two arguments ask for the
// highest filter quality and no padding to a whole-sample latency, so the reported latency may be
// fractional.
std::unique_ptr<Reference> makeReference (size_t channels, size_t maxBlock)
{
    auto reference = std::make_unique<Reference> (channels, 2, Reference::filterHalfBandFIREquiripple, true, false);
    reference->initProcessing (maxBlock);
    reference->reset();
    return reference;
}

enum class Signal { Noise, LoudNoise, Sine, Impulses, Tiny, Silence };

// Only the noise signals draw from the generator, once per channel, so their channels differ. The
// index i runs on across blocks, which keeps the sine continuous and the impulses 97 samples apart
// however the audio is cut up.
float sampleOf (Signal signal, juce::Random& random, int i, int ch)
{
    switch (signal)
    {
        case Signal::Noise: return 0.5f * (2.0f * random.nextFloat() - 1.0f);
        case Signal::LoudNoise: return 3.0e4f * (2.0f * random.nextFloat() - 1.0f);
        case Signal::Sine: return 0.8f * (float) std::sin (0.0731 * i + ch);
        case Signal::Impulses: return i % 97 == 0 ? (ch == 0 ? 1.0f : -1.0f) : 0.0f;
        case Signal::Tiny: return 1.0e-37f * (2.0f * random.nextFloat() - 1.0f); // subnormal products
        case Signal::Silence: return 0.0f;
    }
    return 0.0f;
}

// A byte comparison is stricter than ==, since 0.0 and -0.0 count as different.
bool sameBits (const float* a, const float* b, size_t n)
{
    return std::memcmp (a, b, n * sizeof (float)) == 0;
}

struct Case
{
    const char* name;
    size_t channels;
    Signal signal;
    // Must not be empty, as the block number is taken modulo its size, and no entry may exceed
    // maxBlock. With { 1, 2, 7 }, block 4 has 2 samples.
    std::vector<int> blockSizes; // cycled
    bool flushDenormals;
};
} // namespace

TEST (HalfBandOversampler, MatchesTheFrameworkBitForBit)
{
    const Case cases[] = {
        { "stereo noise, host-sized blocks", 2, Signal::Noise, { 512 }, true },
        { "stereo noise, odd blocks", 2, Signal::Noise, { 1, 3, 17, 16, 15, 4, 5, 33, 255 }, true },
        { "mono sine, tiny blocks", 1, Signal::Sine, { 1, 2, 7 }, true },
        { "stereo loud noise", 2, Signal::LoudNoise, { 64, 100 }, true },
        { "stereo impulses", 2, Signal::Impulses, { 31, 512, 1 }, true },
        { "stereo subnormals, flushed", 2, Signal::Tiny, { 128 }, true },
        { "stereo subnormals, kept", 2, Signal::Tiny, { 128, 19 }, false },
        { "mono silence", 1, Signal::Silence, { 512 }, true },
    };
    constexpr size_t maxBlock = 512;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Held by pointer so that the mode can be set for some cases only. It is declared outside
        // the if so that it lasts for the whole case and covers both oversamplers.
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (c.flushDenormals)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();

        HalfBandOversampler ours (c.channels);
        ours.initProcessing (maxBlock);
        ours.reset();
        auto reference = makeReference (c.channels, maxBlock);
        EXPECT_EQ (ours.getLatencyInSamples(), reference->getLatencyInSamples());

        // Neither the generator nor sampleIndex is rewound between passes, so the second pass
        // feeds new audio. What is compared is the two oversamplers with each other, not one pass
        // with the other.
        juce::Random random (17);
        juce::AudioBuffer<float> a ((int) c.channels, (int) maxBlock), b ((int) c.channels, (int) maxBlock);
        int sampleIndex = 0;
        // Once false it stays false: later comparisons are skipped and both loops end, so a
        // failure is reported for the first differing block and not for all that follow.
        bool identical = true;

        // Twice over, with a reset between: the histories must empty alike.
        for (int pass = 0; pass < 2 && identical; ++pass)
        {
            for (int block = 0; block < 60 && identical; ++block)
            {
                const int n = c.blockSizes[(size_t) block % c.blockSizes.size()];
                for (int i = 0; i < n; ++i, ++sampleIndex)
                    for (int ch = 0; ch < (int) c.channels; ++ch)
                        a.setSample (ch, i, sampleOf (c.signal, random, sampleIndex, ch));
                // Each oversampler needs its own copy, because the way down writes its result over
                // the block that was passed in.
                for (int ch = 0; ch < (int) c.channels; ++ch)
                    b.copyFrom (ch, 0, a, ch, 0, n);

                // The blocks are views into a and b limited to n samples, so the results of the
                // way down can be read from the buffers themselves.
                auto blockA = juce::dsp::AudioBlock<float> (a).getSubBlock (0, (size_t) n);
                auto blockB = juce::dsp::AudioBlock<float> (b).getSubBlock (0, (size_t) n);
                auto upA = ours.processSamplesUp (blockA);
                auto upB = reference->processSamplesUp (blockB);
                ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());
                ASSERT_EQ (upA.getNumChannels(), c.channels);

                for (size_t ch = 0; ch < c.channels; ++ch)
                {
                    // Compared before the samples are altered below, so this checks the way up by
                    // itself.
                    identical = identical && sameBits (upA.getChannelPointer (ch), upB.getChannelPointer (ch), upA.getNumSamples());
                    // Something non-linear at the high rate, as the tube does,
                    // so the way down sees more than the way up made.
                    for (size_t i = 0; i < upA.getNumSamples(); ++i)
                    {
                        const float x = upA.getSample ((int) ch, (int) i);
                        // For example, 0.5 becomes 0.45 and -0.5 becomes -0.55. The curve is
                        // uneven, so it adds a constant offset and even harmonics.
                        const float y = x - 0.2f * x * x;
                        upA.setSample ((int) ch, (int) i, y);
                        // Both sides receive the value computed from upA, so the two ways down
                        // start from identical input and a mismatch after them comes from the way
                        // down or its history.
                        upB.setSample ((int) ch, (int) i, y);
                    }
                }

                ours.processSamplesDown (blockA);
                reference->processSamplesDown (blockB);
                for (int ch = 0; ch < (int) c.channels; ++ch)
                    identical = identical && sameBits (a.getReadPointer (ch), b.getReadPointer (ch), (size_t) n);
                EXPECT_TRUE (identical) << "pass " << pass << ", block " << block << " of " << n << " samples";
            }
            // Both are emptied at the same point. A history that kept old samples on one side only
            // would show in the first blocks of the second pass.
            ours.reset();
            reference->reset();
        }
    }
}

TEST (HalfBandOversampler, ReportsTheFrameworksLatency)
{
    // There is no initProcessing call here, so the factor and latency must already be right after
    // construction.
    HalfBandOversampler ours (2);
    EXPECT_EQ (ours.getOversamplingFactor(), 4u);
    EXPECT_FLOAT_EQ (ours.getLatencyInSamples(), 59.5f);
}

TEST (HalfBandOversampler, FoldedConvolutionSumsEachOutputInTapOrder)
{
    // Taps whose sum depends on the order of the additions: a large term, a
    // small one, then the large one cancelled. In order, the small one is
    // lost to rounding; any other order keeps it.
    const float taps[3] = { 1.0e8f, 1.0f, -1.0e8f };
    // A constant input gives each output the same sum, whichever samples it reads. Floats near
    // 1.0e8 are 8 apart, so adding 1 to 1.0e8 rounds back to 1.0e8 and the last tap then brings
    // the sum to exactly 0.
    std::vector<float> x (40, 0.5f);
    // The lengths run from a single output to 21, which is 16 + 4 + 1, so code working in groups
    // of 16 or 4 must also get its leftovers right.
    for (const int n : { 1, 4, 16, 21 })
    {
        // Filled with -1 so that an output left unwritten fails the check for 0.
        std::vector<float> out ((size_t) n, -1.0f);
        HalfBandOversampler::foldedConvolution (x.data(), 6, taps, 3, out.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (out[(size_t) i], 0.0f) << "output " << i << " of " << n;
    }
}
