#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Four times oversampling by two 2x half-band equiripple FIR stages, at the
// framework's maximum quality: the same filter designs, the same latency and
// the same float operations in the same order as juce::dsp::Oversampling's
// equiripple stages, so every sample comes out bit for bit the same.
//
// The framework's stages shift their whole filter history by one step per
// sample and sum the taps one output at a time. Here the history is a plain
// run of samples in front of the block, and sixteen outputs are summed side by
// side in SSE lanes: each lane still adds its own taps one after another,
// from the same zero, so the rounding is unchanged.
class HalfBandOversampler
{
public:
    static constexpr size_t FACTOR = 4;

    explicit HalfBandOversampler (size_t numChannels);

    // Sizes every buffer; processing allocates nothing afterwards.
    void initProcessing (size_t maxSamplesPerBlock);
    // Empty filter histories, as after construction.
    void reset() noexcept;

    // Upsamples every channel of the block by four; the returned block is
    // owned by the oversampler and valid until the next call.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    // Downsamples the block returned by processSamplesUp into output.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // In base-rate samples: each stage delays by half the sum of its two
    // filter orders at its own output rate.
    float getLatencyInSamples() const noexcept;
    size_t getOversamplingFactor() const noexcept { return FACTOR; }

    // out[i] = sum over j of (x[i + j] + x[i + span - j]) * taps[j], each
    // output summed in order of j starting from zero: one folded pair of a
    // symmetric half-band filter per tap, its zero taps left out.
    static void foldedConvolution (const float* x, int span, const float* taps, int numTaps, float* out, int numOutputs) noexcept;

private:
    // The folded half of one filter: every other tap up to the centre, and the
    // centre tap, which sits alone on the other polyphase branch.
    struct FoldedFilter
    {
        std::vector<float> taps;
        float centre = 0.0f;
        int span = 0; // (order) / 2: the distance from the newest to the oldest sample
        int order = 0;

        void design (float transitionWidth, float stopbandDb);
    };

    struct Stage
    {
        FoldedFilter upFilter, downFilter;
        // Per channel: upsampler input history + block (doubled samples),
        // downsampler even and odd input histories + block, the stage's
        // output at its doubled rate, and a scratch run of even outputs.
        std::vector<std::vector<float>> upInput, downEven, downOdd, output, scratch;
        int maxInput = 0; // samples per channel at the stage's lower rate

        void prepare (size_t numChannels, int maxInputSamples);
        void reset() noexcept;
        void up (int channel, const float* input, int numInput) noexcept;
        void down (int channel, const float* input, float* out, int numOutput) noexcept;
        float latency() const noexcept { return 0.5f * (float) (upFilter.order + downFilter.order); }
    };

    size_t numChannels;
    Stage stages[2];
    std::vector<float*> upChannels;
};
