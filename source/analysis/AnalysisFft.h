#pragma once

#include <complex>
#include <cstdint>
#include <vector>

// The analyzer's 2048-point forward transform of a real frame.
//
// The peak scores integrate over hundreds of frames, so the analyzer keeps
// the exact arithmetic of the transform it was tuned with: JUCE 7's built-in
// FFT engine (radix 4, 4, 4, 4, 4 and 2 in its decimation order, its twiddle
// table, every complex product as (ac - bd, ad + bc)). Each value here comes
// from the same float operations on the same operands as there, so the bins
// are bit for bit those of juce::dsp::FFT::performRealOnlyForwardTransform.
// What changes is the schedule: one pass per stage instead of recursion, four
// butterflies per SSE instruction, real and imaginary parts in separate
// arrays, and no work for the upper half of the spectrum, which the analyzer
// never reads.
//
// Where JUCE's complex product would call the C runtime's infinity recovery
// (both parts NaN), a frame takes the slow path through std::complex, which
// performs the same recovery; any NaN among the bins tells.
class AnalysisFft
{
public:
    static constexpr int ORDER = 11;
    static constexpr int SIZE = 1 << ORDER;  // 2048
    static constexpr int NUM_BINS = SIZE / 2; // bins 0..1023 are produced

    AnalysisFft();

    // frame holds SIZE real samples; afterwards real()[k] and imag()[k] hold
    // bin k for k < NUM_BINS.
    void transform (const float* frame) noexcept;

    // The slow path on its own: std::complex arithmetic, one butterfly at a time.
    void transformWithComplexArithmetic (const float* frame) noexcept;

    const float* real() const noexcept { return re.data(); }
    const float* imag() const noexcept { return im.data(); }

private:
    // One radix-4 stage: blocks of 4 * length values, twiddle steps of stride.
    struct Radix4Stage
    {
        int length, stride;
        std::vector<float> twiddleRe[3], twiddleIm[3]; // per butterfly index i: twiddle (q + 1) * i * stride
    };

    bool transformWithSse (const float* frame) noexcept;

    std::vector<std::complex<float>> twiddles;   // JUCE's forward table, all SIZE entries
    std::vector<std::uint16_t> inputIndexAt;     // digit-reversed order of the first stage
    Radix4Stage stages[5];                        // lengths 2, 8, 32, 128, 512: the order they run in
    std::vector<float> re, im;                    // working arrays, then the bins
    std::vector<std::complex<float>> complexWork; // the slow path's working array
};
