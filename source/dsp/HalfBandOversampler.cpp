/*
 * Raises blocks of audio to four times their rate and brings them back through two cascaded
 * half-band stages. The constructor designs the filters, and their spans size the buffers in
 * initProcessing, so both must come before any processing. processSamplesUp returns a view of
 * stage 1's output, and whatever the caller leaves there is what processSamplesDown filters back
 * through stage 1 and then stage 0. Each stage keeps its filter history in front of the next
 * block's samples, so consecutive blocks join up.
 */
#include "dsp/HalfBandOversampler.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_HALF_BAND_SSE 1
#else
 #define OZO_HALF_BAND_SSE 0
#endif

namespace
{
// Maximum quality: (transition width, stop band in dB) of the upsampling and
// downsampling filters, the first stage at the base rate, the second at 2x.
struct StageDesign
{
    float upWidth, upDb, downWidth, downDb;
};

// The second stage has twice the transition width and 10 dB less rejection (-80 and -65 dB), so
// its filters need fewer taps at the higher rate.
constexpr StageDesign STAGE_DESIGNS[2] = {
    { 0.10f * 0.5f, -90.0f, 0.12f * 0.5f, -75.0f },
    { 0.10f, -90.0f + 10.0f, 0.12f, -75.0f + 10.0f },
};

// The history in front of a block is moved to the front again afterwards.
void keepHistory (std::vector<float>& run, int historyLength, int numNew) noexcept
{
    // With a history of 5 and 2 new samples, items 2 to 6 move to 0 to 4. The ranges may overlap,
    // which std::copy allows when moving towards the front.
    std::copy (run.begin() + numNew, run.begin() + numNew + historyLength, run.begin());
}
} // namespace

// x must hold span + numOutputs samples, oldest first. All three loops add the same pairs in the
// same order, so a change to one belongs in the others too.
void HalfBandOversampler::foldedConvolution (const float* x, int span, const float* taps, int numTaps,
                                             float* out, int numOutputs) noexcept
{
    int i = 0;
#if OZO_HALF_BAND_SSE
    // Sixteen outputs at a time: four independent sums per tap keep the adder
    // busy instead of waiting on one running total.
    for (; i + 16 <= numOutputs; i += 16)
    {
        __m128 sum0 = _mm_setzero_ps(), sum1 = _mm_setzero_ps(), sum2 = _mm_setzero_ps(), sum3 = _mm_setzero_ps();
        for (int j = 0; j < numTaps; ++j)
        {
            const __m128 tap = _mm_set1_ps (taps[j]);
            // The pointers close in on each other as j grows: with a span of 5, x[i] pairs with
            // x[i + 5], then x[i + 1] with x[i + 4], then x[i + 2] with x[i + 3].
            const float* older = x + i + j;
            const float* newer = x + i + span - j;
            sum0 = _mm_add_ps (sum0, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older), _mm_loadu_ps (newer)), tap));
            sum1 = _mm_add_ps (sum1, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older + 4), _mm_loadu_ps (newer + 4)), tap));
            sum2 = _mm_add_ps (sum2, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older + 8), _mm_loadu_ps (newer + 8)), tap));
            sum3 = _mm_add_ps (sum3, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older + 12), _mm_loadu_ps (newer + 12)), tap));
        }
        _mm_storeu_ps (out + i, sum0);
        _mm_storeu_ps (out + i + 4, sum1);
        _mm_storeu_ps (out + i + 8, sum2);
        _mm_storeu_ps (out + i + 12, sum3);
    }

    for (; i + 4 <= numOutputs; i += 4)
    {
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < numTaps; ++j)
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (x + i + j), _mm_loadu_ps (x + i + span - j)),
                                               _mm_set1_ps (taps[j])));
        _mm_storeu_ps (out + i, sum);
    }
#endif

    // Finishes the last 0 to 3 outputs, or does all of them without SSE: 37 outputs split into 32,
    // 4 and 1.
    for (; i < numOutputs; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < numTaps; ++j)
            sum += (x[i + j] + x[i + span - j]) * taps[j];
        out[i] = sum;
    }
}

void HalfBandOversampler::FoldedFilter::design (float transitionWidth, float stopbandDb)
{
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const float* raw = coefficients->getRawCoefficients();
    order = (int) coefficients->getFilterOrder();
    span = order / 2;

    // The order is 4n + 2: the taps next to the centre at odd distances are
    // zero, and the centre itself is raw[span].
    taps.clear();
    // An order of 10 gives a span of 5, so k takes 0, 2 and 4; symmetry supplies the other three
    // taps, and raw[5] is the centre.
    for (int k = 0; k < span; k += 2)
        taps.push_back (raw[k]);
    centre = raw[span];
}

// The filters must be designed already, since each input run is sized as history plus one block.
void HalfBandOversampler::Stage::prepare (size_t numChannels, int maxInputSamples)
{
    maxInput = maxInputSamples;
    const auto channels = [numChannels] (size_t length) { return std::vector<std::vector<float>> (numChannels, std::vector<float> (length, 0.0f)); };
    upInput = channels ((size_t) (upFilter.span + maxInput));
    downEven = channels ((size_t) (downFilter.span + maxInput));
    downOdd = channels ((size_t) ((downFilter.span + 1) / 2 + maxInput));
    output = channels ((size_t) (2 * maxInput));
    scratch = channels ((size_t) maxInput);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    for (auto* runs : { &upInput, &downEven, &downOdd, &output, &scratch })
        for (auto& run : *runs)
            std::fill (run.begin(), run.end(), 0.0f);
}

void HalfBandOversampler::Stage::up (int channel, const float* input, int numInput) noexcept
{
    // The input enters doubled, making up for the zeros stuffed between samples.
    float* history = upInput[(size_t) channel].data();
    for (int i = 0; i < numInput; ++i)
        history[upFilter.span + i] = 2.0f * input[i];

    float* even = scratch[(size_t) channel].data();
    foldedConvolution (history, upFilter.span, upFilter.taps.data(), (int) upFilter.taps.size(), even, numInput);

    // The odd outputs are the centre tap alone, half way back in the history.
    float* out = output[(size_t) channel].data();
    // With a span of 5 the newest input is history[5 + i] and the centre tap reads history[3 + i],
    // two inputs back: five steps at the doubled rate before output 2 * i + 1.
    const float* middle = history + (upFilter.span + 1) / 2;
    for (int i = 0; i < numInput; ++i)
    {
        out[2 * i] = even[i];
        out[2 * i + 1] = middle[i] * upFilter.centre;
    }

    keepHistory (upInput[(size_t) channel], upFilter.span, numInput);
}

void HalfBandOversampler::Stage::down (int channel, const float* input, float* out, int numOutput) noexcept
{
    // Even input samples meet the folded taps; odd ones only the centre tap,
    // which lags the newest by half the span, rounded up.
    const int oddDelay = (downFilter.span + 1) / 2;
    float* even = downEven[(size_t) channel].data();
    float* odd = downOdd[(size_t) channel].data();
    for (int i = 0; i < numOutput; ++i)
    {
        // With a span of 5, oddDelay is 3, so odd[i] in the sum below is input[2 * i - 5], five
        // steps behind input[2 * i] as the centre tap requires.
        even[downFilter.span + i] = input[2 * i];
        odd[oddDelay + i] = input[2 * i + 1];
    }

    foldedConvolution (even, downFilter.span, downFilter.taps.data(), (int) downFilter.taps.size(), out, numOutput);
    for (int i = 0; i < numOutput; ++i)
        out[i] += odd[i] * downFilter.centre;

    keepHistory (downEven[(size_t) channel], downFilter.span, numOutput);
    keepHistory (downOdd[(size_t) channel], oddDelay, numOutput);
}

HalfBandOversampler::HalfBandOversampler (size_t channels)
    : numChannels (channels), upChannels (channels, nullptr)
{
    for (size_t s = 0; s < 2; ++s)
    {
        stages[s].upFilter.design (STAGE_DESIGNS[s].upWidth, STAGE_DESIGNS[s].upDb);
        stages[s].downFilter.design (STAGE_DESIGNS[s].downWidth, STAGE_DESIGNS[s].downDb);
    }
}

void HalfBandOversampler::initProcessing (size_t maxSamplesPerBlock)
{
    stages[0].prepare (numChannels, (int) maxSamplesPerBlock);
    // Stage 1 takes in what stage 0 puts out: for blocks of 512 it is sized for 1024 inputs and
    // 2048 outputs.
    stages[1].prepare (numChannels, 2 * (int) maxSamplesPerBlock);
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const int numSamples = (int) input.getNumSamples();
    const size_t channels = std::min (numChannels, input.getNumChannels());
    jassert (numSamples <= stages[0].maxInput);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        stages[0].up ((int) ch, input.getChannelPointer (ch), numSamples);
        stages[1].up ((int) ch, stages[0].output[ch].data(), 2 * numSamples);
        upChannels[ch] = stages[1].output[ch].data();
    }

    return { upChannels.data(), channels, (size_t) (4 * numSamples) };
}

// Reads stage 1's own output buffer, so it must follow processSamplesUp with the same number of
// base-rate samples. Stage 0's output is reused for the signal at twice the rate.
void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int numSamples = (int) output.getNumSamples();
    const size_t channels = std::min (numChannels, output.getNumChannels());
    jassert (numSamples <= stages[0].maxInput);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* twice = stages[0].output[ch].data();
        stages[1].down ((int) ch, stages[1].output[ch].data(), twice, 2 * numSamples);
        stages[0].down ((int) ch, twice, output.getChannelPointer (ch), numSamples);
    }
}

float HalfBandOversampler::getLatencyInSamples() const noexcept
{
    // Orders of 10 and 10, then 6 and 6, would give 10 / 2 + 6 / 4 = 6.5 samples, so the result
    // can be fractional.
    return stages[0].latency() / 2.0f + stages[1].latency() / 4.0f;
}
