#include "analysis/AnalysisFft.h"

#include <juce_core/juce_core.h>

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_ANALYSIS_FFT_SSE 1
#else
 #define OZO_ANALYSIS_FFT_SSE 0
#endif

namespace
{
// 2048 = 4 * 4 * 4 * 4 * 4 * 2, the factors JUCE picks for this size.
constexpr int RADICES[] = { 4, 4, 4, 4, 4, 2 };
constexpr int LAST_STAGE = 4;
} // namespace

AnalysisFft::AnalysisFft()
    : twiddles ((size_t) SIZE),
      inputIndexAt ((size_t) SIZE),
      re ((size_t) SIZE, 0.0f),
      im ((size_t) SIZE, 0.0f),
      complexWork ((size_t) SIZE)
{
    // JUCE's forward table, built the way it builds it: the first quarter in
    // double, rounded to float, the rest by symmetry. The signs of the zeros
    // matter (the first entry is (1, -0)), so nothing here is tidied up.
    const double angleStep = -2.0 * juce::MathConstants<double>::pi / (double) SIZE;
    for (int i = 0; i < SIZE / 4; ++i)
    {
        const auto phase = i * angleStep;
        twiddles[(size_t) i] = { (float) std::cos (phase), (float) std::sin (phase) };
    }
    for (int i = SIZE / 4; i < SIZE / 2; ++i)
    {
        const auto other = twiddles[(size_t) (i - SIZE / 4)];
        twiddles[(size_t) i] = { other.imag(), -other.real() };
    }
    twiddles[(size_t) SIZE / 2] = { -1.0f, 0.0f };
    for (int i = SIZE / 2; i < SIZE; ++i)
        twiddles[(size_t) i] = std::conj (twiddles[(size_t) (SIZE - i)]);

    // Sub-transform q of a radix takes the inputs from q * stride on and
    // writes from q * length on, down to single values.
    for (int p = 0; p < SIZE; ++p)
    {
        int rest = p, index = 0, stride = 1, length = SIZE;
        for (const int radix : RADICES)
        {
            length /= radix;
            index += (rest / length) * stride;
            rest %= length;
            stride *= radix;
        }
        inputIndexAt[(size_t) p] = (std::uint16_t) index;
    }

    // The radix-4 stages in the order they run: the innermost sub-transforms first.
    for (int s = 0; s <= LAST_STAGE; ++s)
    {
        auto& stage = stages[s];
        stage.stride = SIZE / 8 >> (2 * s); // 256, 64, 16, 4, 1
        stage.length = 2 << (2 * s);        // 2, 8, 32, 128, 512
        for (int q = 0; q < 3; ++q)
        {
            stage.twiddleRe[q].resize ((size_t) stage.length);
            stage.twiddleIm[q].resize ((size_t) stage.length);
            for (int i = 0; i < stage.length; ++i)
            {
                const auto w = twiddles[(size_t) ((q + 1) * i * stage.stride)];
                stage.twiddleRe[q][(size_t) i] = w.real();
                stage.twiddleIm[q][(size_t) i] = w.imag();
            }
        }
    }
}

void AnalysisFft::transform (const float* frame) noexcept
{
#if OZO_ANALYSIS_FFT_SSE
    if (transformWithSse (frame))
        return;
#endif
    transformWithComplexArithmetic (frame);
}

void AnalysisFft::transformWithComplexArithmetic (const float* frame) noexcept
{
    auto* data = complexWork.data();
    for (int p = 0; p < SIZE; ++p)
        data[p] = { frame[inputIndexAt[(size_t) p]], 0.0f };

    for (int p = 0; p < SIZE; p += 2)
    {
        auto s = data[p + 1];
        s *= twiddles[0];
        data[p + 1] = data[p] - s;
        data[p] += s;
    }

    for (const auto& stage : stages)
    {
        const int length = stage.length;
        for (int block = 0; block < SIZE; block += 4 * length)
            for (int i = 0; i < length; ++i)
            {
                auto* d = data + block + i;
                const auto s0 = d[length] * twiddles[(size_t) (i * stage.stride)];
                const auto s1 = d[2 * length] * twiddles[(size_t) (2 * i * stage.stride)];
                const auto s2 = d[3 * length] * twiddles[(size_t) (3 * i * stage.stride)];
                auto s3 = s0;
                s3 += s2;
                auto s4 = s0;
                s4 -= s2;
                auto s5 = d[0];
                s5 -= s1;
                d[0] += s1;
                d[2 * length] = d[0];
                d[2 * length] -= s3;
                d[0] += s3;
                d[length] = { s5.real() + s4.imag(), s5.imag() - s4.real() };
                d[3 * length] = { s5.real() - s4.imag(), s5.imag() + s4.real() };
            }
    }

    for (int k = 0; k < NUM_BINS; ++k)
    {
        re[(size_t) k] = data[k].real();
        im[(size_t) k] = data[k].imag();
    }
}

#if OZO_ANALYSIS_FFT_SSE
namespace
{
// Four complex values, one per lane.
struct Complex4
{
    __m128 re, im;
};

inline Complex4 load (const float* re, const float* im) noexcept { return { _mm_loadu_ps (re), _mm_loadu_ps (im) }; }

inline void store (float* re, float* im, Complex4 x) noexcept
{
    _mm_storeu_ps (re, x.re);
    _mm_storeu_ps (im, x.im);
}

inline Complex4 broadcast (std::complex<float> w) noexcept { return { _mm_set1_ps (w.real()), _mm_set1_ps (w.imag()) }; }

inline Complex4 add (Complex4 a, Complex4 b) noexcept { return { _mm_add_ps (a.re, b.re), _mm_add_ps (a.im, b.im) }; }
inline Complex4 sub (Complex4 a, Complex4 b) noexcept { return { _mm_sub_ps (a.re, b.re), _mm_sub_ps (a.im, b.im) }; }

// std::complex<float>'s product as the compiler expands it, without the
// NaN recovery (see the class comment for why that is safe).
inline Complex4 mul (Complex4 a, Complex4 b) noexcept
{
    return { _mm_sub_ps (_mm_mul_ps (a.re, b.re), _mm_mul_ps (a.im, b.im)),
             _mm_add_ps (_mm_mul_ps (a.re, b.im), _mm_mul_ps (a.im, b.re)) };
}

// JUCE's forward radix-4 butterfly, step for step.
inline void butterfly4 (Complex4& d0, Complex4& d1, Complex4& d2, Complex4& d3, Complex4 w1, Complex4 w2, Complex4 w3) noexcept
{
    const auto s0 = mul (d1, w1);
    const auto s1 = mul (d2, w2);
    const auto s2 = mul (d3, w3);
    const auto s3 = add (s0, s2);
    const auto s4 = sub (s0, s2);
    const auto s5 = sub (d0, s1);
    const auto first = add (d0, s1);
    d2 = sub (first, s3);
    d0 = add (first, s3);
    d1 = { _mm_add_ps (s5.re, s4.im), _mm_sub_ps (s5.im, s4.re) };
    d3 = { _mm_sub_ps (s5.re, s4.im), _mm_add_ps (s5.im, s4.re) };
}

// Lane l of the four rows goes to dest + l * rowStep.
inline void storeColumns (float* dest, int rowStep, __m128 a, __m128 b, __m128 c, __m128 d) noexcept
{
    _MM_TRANSPOSE4_PS (a, b, c, d);
    _mm_storeu_ps (dest, a);
    _mm_storeu_ps (dest + rowStep, b);
    _mm_storeu_ps (dest + 2 * rowStep, c);
    _mm_storeu_ps (dest + 3 * rowStep, d);
}
} // namespace

bool AnalysisFft::transformWithSse (const float* frame) noexcept
{
    float* const r = re.data();
    float* const m = im.data();

    // The radix-2 stage and the first radix-4 stage together, one block of
    // eight outputs per lane. The blocks starting at out + l * 512 take their
    // inputs from inputIndexAt[out] + l, so each row is a single load.
    {
        const __m128 zero = _mm_setzero_ps();
        const auto w0 = broadcast (twiddles[0]);
        const auto& stage = stages[0];
        const auto w1 = broadcast (twiddles[(size_t) stage.stride]);
        const auto w2 = broadcast (twiddles[(size_t) (2 * stage.stride)]);
        const auto w3 = broadcast (twiddles[(size_t) (3 * stage.stride)]);
        constexpr int laneStep = SIZE / 4;

        for (int out = 0; out < laneStep; out += 8)
        {
            Complex4 x[8];
            for (int t = 0; t < 8; ++t)
                x[t] = { _mm_loadu_ps (frame + inputIndexAt[(size_t) (out + t)]), zero };

            for (int t = 0; t < 8; t += 2)
            {
                const auto s = mul (x[t + 1], w0);
                x[t + 1] = sub (x[t], s);
                x[t] = add (x[t], s);
            }

            butterfly4 (x[0], x[2], x[4], x[6], w0, w0, w0);
            butterfly4 (x[1], x[3], x[5], x[7], w1, w2, w3);

            storeColumns (r + out, laneStep, x[0].re, x[1].re, x[2].re, x[3].re);
            storeColumns (r + out + 4, laneStep, x[4].re, x[5].re, x[6].re, x[7].re);
            storeColumns (m + out, laneStep, x[0].im, x[1].im, x[2].im, x[3].im);
            storeColumns (m + out + 4, laneStep, x[4].im, x[5].im, x[6].im, x[7].im);
        }
    }

    const auto twiddle = [] (const Radix4Stage& stage, int q, int i)
    { return Complex4 { _mm_loadu_ps (stage.twiddleRe[q].data() + i), _mm_loadu_ps (stage.twiddleIm[q].data() + i) }; };

    for (int s = 1; s < LAST_STAGE; ++s)
    {
        const auto& stage = stages[s];
        const int length = stage.length;
        for (int block = 0; block < SIZE; block += 4 * length)
            for (int i = 0; i < length; i += 4)
            {
                float* const dr = r + block + i;
                float* const di = m + block + i;
                auto d0 = load (dr, di);
                auto d1 = load (dr + length, di + length);
                auto d2 = load (dr + 2 * length, di + 2 * length);
                auto d3 = load (dr + 3 * length, di + 3 * length);
                butterfly4 (d0, d1, d2, d3, twiddle (stage, 0, i), twiddle (stage, 1, i), twiddle (stage, 2, i));
                store (dr, di, d0);
                store (dr + length, di + length, d1);
                store (dr + 2 * length, di + 2 * length, d2);
                store (dr + 3 * length, di + 3 * length, d3);
            }
    }

    // The last stage writes only its first two outputs of four: bins 0..1023.
    const auto& stage = stages[LAST_STAGE];
    const int length = stage.length;
    __m128 unordered = _mm_setzero_ps();
    for (int i = 0; i < length; i += 4)
    {
        const auto d0 = load (r + i, m + i);
        const auto s0 = mul (load (r + length + i, m + length + i), twiddle (stage, 0, i));
        const auto s1 = mul (load (r + 2 * length + i, m + 2 * length + i), twiddle (stage, 1, i));
        const auto s2 = mul (load (r + 3 * length + i, m + 3 * length + i), twiddle (stage, 2, i));
        const auto s3 = add (s0, s2);
        const auto s4 = sub (s0, s2);
        const auto s5 = sub (d0, s1);
        const auto low = add (add (d0, s1), s3);
        const Complex4 high { _mm_add_ps (s5.re, s4.im), _mm_sub_ps (s5.im, s4.re) };
        store (r + i, m + i, low);
        store (r + length + i, m + length + i, high);
        unordered = _mm_or_ps (unordered, _mm_or_ps (_mm_cmpunord_ps (low.re, low.im), _mm_cmpunord_ps (high.re, high.im)));
    }

    // A NaN anywhere in the transform reaches every bin below; without one,
    // no product needed the recovery and the bins are final.
    return _mm_movemask_ps (unordered) == 0;
}
#endif
