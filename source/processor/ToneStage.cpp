/*
 * Shapes the sound in place in three separate passes: a fixed bell, a three-band EQ with the tube,
 * and switchable high-pass and low-pass filters. The EQ and tube run between an upsampling and a
 * downsampling step, so their filters are set to the raised rate and the others to the plain one.
 * prepareToneStage must come first, with the oversampler already created.
 */
#include "processor/CorvaneProcessor.h"

#include <cmath>

namespace
{
// 2 pi f in rad/s, as single-precision constants.
constexpr float FIXED_BELL_ANGULAR = 19609.822f; // 3121 Hz
constexpr float EQ_LOW_ANGULAR = 879.646f;       // 140 Hz
constexpr float EQ_MID_ANGULAR = 3298.6724f;     // 525 Hz
constexpr float EQ_HIGH_ANGULAR = 37699.113f;    // 6 kHz
constexpr float EQ_COMP_ANGULAR = 18849.557f;    // 3 kHz

// Damping is 1 / (2 Q): Q 4.5 gives 1 / 9 = 0.1111 and Q 2 gives 1 / 4 = 0.25.
constexpr float FIXED_BELL_DAMPING = 0.11111111f; // Q 4.5
constexpr float EQ_DAMPING = 0.5f;                // Q 1
constexpr float EQ_COMP_DAMPING = 0.25f;          // Q 2
constexpr float FIXED_BELL_DB = -1.5f;

// This is pi f rather than 2 pi f, since the bilinear transform takes the tan of half the angle:
// pi * 120 = 376.99.
constexpr float FIRST_ORDER_HPF_ANGULAR = 376.99112f; // tan (this / fs): -3 dB at 120 Hz
constexpr float EQ_CHANGE_DB = 0.001f;
} // namespace

bool CorvaneProcessor::EqSettings::isFlat() const noexcept
{
    return std::abs (low) < EQ_CHANGE_DB && std::abs (mid) < EQ_CHANGE_DB && std::abs (high) < EQ_CHANGE_DB;
}

void CorvaneProcessor::prepareToneStage (double sr, const juce::dsp::ProcessSpec& spec)
{
    const float oversampledRate = (float) ((double) oversampler->getOversamplingFactor() * sr);
    const float K = std::tan (FIRST_ORDER_HPF_ANGULAR / (float) sr);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (auto* band : { eqLowBand, eqMidBand, eqHighBand, eqHighCompBand })
            band[ch].setSampleRate (oversampledRate);

        fixedBell[ch].setSampleRate ((float) sr);
        fixedBell[ch].setBell (FIXED_BELL_ANGULAR, FIXED_BELL_DAMPING, FIXED_BELL_DB);

        highPassSvf[ch].prepare (spec);
        highPassSvf[ch].setType (juce::dsp::StateVariableTPTFilterType::highpass);

        highPassFirstOrder[ch].reset();
        // In the order b0, b1, a0, a1; JUCE divides them by a0. At 48 kHz K is about 0.00785. The
        // numerator sums to zero at DC, which blocks it, and the gain at Nyquist is 2 / 2 = 1.
        highPassFirstOrder[ch].coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, -1.0f, K + 1.0f, K - 1.0f);

        lowPassSvf[ch].prepare (spec);
        lowPassSvf[ch].setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    }
}

void CorvaneProcessor::runFixedBell (juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& bell = fixedBell[ch];
        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = bell.processSample (data[i]);
    }
}

void CorvaneProcessor::updateEqCoefficients (const EqSettings& eq, int numChannels)
{
    const float values[4] = { eq.low, eq.mid, eq.high, eq.highComp };
    bool changed[4];
    bool anyChanged = false;
    for (int k = 0; k < 4; ++k)
    {
        // Measured against the gains kept from the last update: a step from 3.0 to 3.0005 dB
        // leaves the band alone, while 3.0 to 3.01 sets it again.
        changed[k] = std::abs (values[k] - lastEqDb[k]) > EQ_CHANGE_DB;
        anyChanged = anyChanged || changed[k];
    }
    if (! anyChanged)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (changed[0]) eqLowBand[ch].setBell (EQ_LOW_ANGULAR, EQ_DAMPING, values[0]);
        if (changed[1]) eqMidBand[ch].setBell (EQ_MID_ANGULAR, EQ_DAMPING, values[1]);
        if (changed[2]) eqHighBand[ch].setBell (EQ_HIGH_ANGULAR, EQ_DAMPING, values[2]);
        if (changed[3]) eqHighCompBand[ch].setBell (EQ_COMP_ANGULAR, EQ_COMP_DAMPING, values[3]);
    }

    for (int k = 0; k < 4; ++k)
        lastEqDb[k] = values[k];
}

void CorvaneProcessor::runOversampledSection (juce::AudioBuffer<float>& buffer, const EqSettings& eq)
{
    // The filter arrays are set up for two channels, so further ones pass through untouched.
    const int numChannels = juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels(), 2);
    if (buffer.getNumSamples() == 0 || numChannels == 0)
        return;

    updateEqCoefficients (eq, numChannels);

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);
    // This block is the oversampler's own memory: the loop below writes its results there, and
    // processSamplesDown filters them back into the buffer.
    auto upsampled = oversampler->processSamplesUp (block);

    // The extra bell joins in only when the high band is boosted; at zero or a cut it is skipped.
    const bool compOn = eq.high > 0.0f;
    const bool tubeOn = tube.isOn();
    const float trim = tube.tubeTrim;
    const int numUpsampled = (int) upsampled.getNumSamples();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& low = eqLowBand[ch];
        auto& mid = eqMidBand[ch];
        auto& high = eqHighBand[ch];
        auto& comp = eqHighCompBand[ch];
        float* data = upsampled.getChannelPointer ((size_t) ch);

        for (int i = 0; i < numUpsampled; ++i)
        {
            float x = high.processSample (mid.processSample (low.processSample (data[i])));
            if (compOn)
                x = comp.processSample (x);
            if (tubeOn)
                x = tube.saturate (x);
            data[i] = x * trim;
        }
    }

    oversampler->processSamplesDown (block);
}

void CorvaneProcessor::runSwitches (juce::AudioBuffer<float>& buffer, int numChannels, int hpfIndex, int lpfIndex)
{
    const int numSamples = buffer.getNumSamples();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& svfHigh = highPassSvf[ch];
        auto& firstOrder = highPassFirstOrder[ch];
        auto& svfLow = lowPassSvf[ch];
        // hpfIndex 0 picks the first-order 120 Hz filter, 1 the state-variable one at 80 Hz and
        // other values 50 Hz. lpfIndex 0 means 8 kHz, 2 no low-pass at all, and other values 10
        // kHz.
        const bool useSvfHigh = hpfIndex != 0;
        const bool useLow = lpfIndex != 2;

        if (useSvfHigh)
            svfHigh.setCutoffFrequency (hpfIndex == 1 ? 80.0f : 50.0f);
        if (useLow)
            svfLow.setCutoffFrequency (lpfIndex == 0 ? 8000.0f : 10000.0f);

        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            // Each filter object serves one channel, yet its state is looked up by ch, so the spec
            // it was prepared with must cover channel 1 too.
            float x = useSvfHigh ? svfHigh.processSample (ch, data[i]) : firstOrder.processSample (data[i]);
            if (useLow)
                x = svfLow.processSample (ch, x);
            data[i] = x;
        }
    }
}
