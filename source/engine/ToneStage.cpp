#include "engine/ToneStage.h"

#include "dsp/StereoBell.h"

#include <cmath>

namespace
{
// 2 pi f in rad/s, as single-precision constants.
constexpr float FIXED_BELL_ANGULAR = 19609.822f; // 3121 Hz
constexpr float FIXED_BELL_HZ = 3121.0f;
constexpr float EQ_LOW_ANGULAR = 879.646f;       // 140 Hz
constexpr float EQ_MID_ANGULAR = 3298.6724f;     // 525 Hz
constexpr float EQ_HIGH_ANGULAR = 37699.113f;    // 6 kHz
constexpr float EQ_COMP_ANGULAR = 18849.557f;    // 3 kHz

constexpr float FIXED_BELL_DAMPING = 0.11111111f; // Q 4.5
constexpr float EQ_DAMPING = 0.5f;                // Q 1
constexpr float EQ_COMP_DAMPING = 0.25f;          // Q 2
constexpr float FIXED_BELL_DB = -1.5f;

constexpr float FIRST_ORDER_HPF_ANGULAR = 376.99112f; // tan (this / fs): -3 dB at 120 Hz
constexpr float EQ_CHANGE_DB = 0.001f;

// A filter tuned at or above this share of the Nyquist frequency would warp
// past the top of the spectrum (unstable, or acting far below its frequency)
// and has next to nothing to act on there: it is left out. At 44.1 kHz and
// above every filter is far below it.
constexpr float USABLE_SHARE_OF_NYQUIST = 0.95f;

bool usableAt (float hz, double sampleRate) noexcept
{
    return hz < USABLE_SHARE_OF_NYQUIST * 0.5f * (float) sampleRate;
}
} // namespace

bool ToneStage::EqSettings::isFlat() const noexcept
{
    return std::abs (low) < EQ_CHANGE_DB && std::abs (mid) < EQ_CHANGE_DB && std::abs (high) < EQ_CHANGE_DB;
}

void ToneStage::prepare (double sr, int maxBlock, int numInputs)
{
    sampleRate = sr;
    numInputChannels = numInputs;
    preparedBlockSize = maxBlock;

    // A new oversampler with empty histories for the new rate and layout.
    oversampler = std::make_unique<HalfBandOversampler> ((size_t) numInputs);
    oversampler->initProcessing ((size_t) juce::jmax (maxBlock, 0));
    oversampler->reset();

    // The paths around the oversampler are delayed by its delay in whole samples.
    sectionDelay.prepare (getLatencySamples(), maxBlock, SECTION_PRIME_SAMPLES);
    sectionScratch.setSize (juce::jmin (numInputs, 2), juce::jmax (maxBlock, 1), false, false, false);
    sectionFresh = true;

    for (auto& db : lastEqDb)
        db = 1e9f;

    const float oversampledRate = (float) ((double) oversampler->getOversamplingFactor() * sr);
    const float K = std::tan (FIRST_ORDER_HPF_ANGULAR / (float) sr);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (auto* band : { eqLowBand, eqMidBand, eqHighBand, eqHighCompBand })
            band[ch].setSampleRate (oversampledRate);

        // Left out at very low rates: 0 dB at a safe frequency passes every
        // sample exactly.
        fixedBell[ch].setSampleRate ((float) sr);
        if (usableAt (FIXED_BELL_HZ, sr))
            fixedBell[ch].setBell (FIXED_BELL_ANGULAR, FIXED_BELL_DAMPING, FIXED_BELL_DB);
        else
            fixedBell[ch].setBell (0.25f * juce::MathConstants<float>::twoPi * (float) sr, FIXED_BELL_DAMPING, 0.0f);

        highPassSvf[ch].prepare (sr);
        highPassSvf[ch].type = TptFilter::Type::highPass;

        highPassFirstOrder[ch].reset();
        highPassFirstOrder[ch].coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, -1.0f, K + 1.0f, K - 1.0f);

        lowPassSvf[ch].prepare (sr);
        lowPassSvf[ch].type = TptFilter::Type::lowPass;
    }
}

int ToneStage::getLatencySamples() const noexcept
{
    // 59.5 samples for the two maximum-quality half-band stages: reported as 60.
    return oversampler != nullptr ? (int) std::lround (oversampler->getLatencyInSamples()) : 0;
}

void ToneStage::reset() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        for (auto* band : { eqLowBand, eqMidBand, eqHighBand, eqHighCompBand, fixedBell })
            band[ch].s1 = band[ch].s2 = 0.0f;
        highPassSvf[ch].reset();
        lowPassSvf[ch].reset();
        highPassFirstOrder[ch].reset();
    }
    if (oversampler != nullptr)
        oversampler->reset();
    sectionDelay.reset();
    sectionFresh = true;
}

void ToneStage::process (juce::AudioBuffer<float>& buffer, int numChannels, const EngineSettings& settings)
{
    EqSettings eq {};
    eq.low = settings.eqLowDb;
    eq.mid = settings.eqMidDb;
    eq.high = settings.eqHighDb;
    // A boosted top end pulls 3 kHz down by half as much, so the pick
    // attack brightens without getting harsher.
    eq.highComp = eq.high > 0.0f ? -0.5f * eq.high : 0.0f;
    tube.setAmount (settings.tubo);

    runFixedBell (buffer, numChannels);
    runSection (buffer, eq, ! (eq.isFlat() && ! tube.isOn()));
    runSwitches (buffer, numChannels, settings.highPass, settings.lowPass);
}

void ToneStage::passDelayed (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    sectionDelay.process (buffer.getArrayOfWritePointers(), juce::jmin (numChannels, 2), buffer.getNumSamples());
    stopSection();
}

void ToneStage::followBypassed (const juce::AudioBuffer<float>& buffer, int numChannels, bool sane) noexcept
{
    if (sane)
        sectionDelay.push (buffer.getArrayOfReadPointers(), juce::jmin (numChannels, 2), buffer.getNumSamples());
    else
        sectionDelay.reset();
    stopSection();
}

void ToneStage::runFixedBell (juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 2)
    {
        // Both channels per step: two independent recursions side by side.
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
#if OZO_STEREO_BELL_SSE
        StereoBell bell (fixedBell[0], fixedBell[1]);
        for (int i = 0; i < numSamples; ++i)
        {
            float out[4];
            _mm_storeu_ps (out, bell.process (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f)));
            left[i] = out[0];
            right[i] = out[1];
        }
        bell.storeState (fixedBell[0], fixedBell[1]);
#else
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = fixedBell[0].processSample (left[i]);
            right[i] = fixedBell[1].processSample (right[i]);
        }
#endif
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = fixedBell[ch].processSample (data[i]);
    }
}

void ToneStage::updateEqCoefficients (const EqSettings& eq, int numChannels)
{
    const float values[4] = { eq.low, eq.mid, eq.high, eq.highComp };
    bool changed[4];
    bool anyChanged = false;
    for (int k = 0; k < 4; ++k)
    {
        changed[k] = std::abs (values[k] - lastEqDb[k]) > EQ_CHANGE_DB;
        anyChanged = anyChanged || changed[k];
    }
    if (! anyChanged)
        return;

    // Below 8 kHz host rates the top bands reach past the oversampled
    // spectrum: left out, as the other filters are.
    const double oversampledRate = (double) oversampler->getOversamplingFactor() * sampleRate;
    const auto design = [oversampledRate] (BandFilter& band, float angular, float damping, float db)
    {
        if (usableAt (angular / juce::MathConstants<float>::twoPi, oversampledRate))
            band.setBell (angular, damping, db);
        else
            band.setBell (0.25f * juce::MathConstants<float>::twoPi * (float) oversampledRate, damping, 0.0f);
    };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (changed[0]) design (eqLowBand[ch], EQ_LOW_ANGULAR, EQ_DAMPING, values[0]);
        if (changed[1]) design (eqMidBand[ch], EQ_MID_ANGULAR, EQ_DAMPING, values[1]);
        if (changed[2]) design (eqHighBand[ch], EQ_HIGH_ANGULAR, EQ_DAMPING, values[2]);
        if (changed[3]) design (eqHighCompBand[ch], EQ_COMP_ANGULAR, EQ_COMP_DAMPING, values[3]);
    }

    for (int k = 0; k < 4; ++k)
        lastEqDb[k] = values[k];
}

void ToneStage::runOversampledSection (juce::AudioBuffer<float>& buffer, const EqSettings& eq)
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), numInputChannels, 2);
    if (buffer.getNumSamples() == 0 || numChannels == 0)
        return;

    updateEqCoefficients (eq, numChannels);

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);
    auto upsampled = oversampler->processSamplesUp (block);

    const bool compOn = eq.high > 0.0f;
    const bool tubeOn = tube.isOn();
    const int numUpsampled = (int) upsampled.getNumSamples();
    float* data[2] = { upsampled.getChannelPointer (0), numChannels > 1 ? upsampled.getChannelPointer (1) : nullptr };

    if (numChannels == 2)
    {
        if (compOn)
            tubeOn ? runOversampledLoop<2, true, true> (data, numUpsampled) : runOversampledLoop<2, true, false> (data, numUpsampled);
        else
            tubeOn ? runOversampledLoop<2, false, true> (data, numUpsampled) : runOversampledLoop<2, false, false> (data, numUpsampled);
    }
    else
    {
        if (compOn)
            tubeOn ? runOversampledLoop<1, true, true> (data, numUpsampled) : runOversampledLoop<1, true, false> (data, numUpsampled);
        else
            tubeOn ? runOversampledLoop<1, false, true> (data, numUpsampled) : runOversampledLoop<1, false, false> (data, numUpsampled);
    }

    oversampler->processSamplesDown (block);
}

// The oversampled section when it is wanted, otherwise the same input
// delayed by whole samples, so the output keeps the reported latency either
// way. On a switch the two cross-fade; a section that missed some input is
// first run over the most recent of it, so it never resumes from old audio.
void ToneStage::runSection (juce::AudioBuffer<float>& buffer, const EqSettings& eq, bool sectionWanted)
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), numInputChannels, 2);
    const int numSamples = buffer.getNumSamples();
    float* const* data = buffer.getArrayOfWritePointers();

    if (sectionFresh)
    {
        // The first chunk since prepare (or a cleared chunk) has nothing to
        // fade from, and every memory is as clean as the silence before it.
        sectionFresh = false;
        sectionInStep = true;
        sectionMix = sectionWanted ? 1.0f : 0.0f;
    }

    const float target = sectionWanted ? 1.0f : 0.0f;
    if (sectionMix == 0.0f && target == 0.0f)
    {
        sectionDelay.process (data, numChannels, numSamples);
        sectionInStep = false;
        return;
    }

    if (! sectionInStep)
    {
        primeSection (eq, numChannels);
        sectionInStep = true;
    }

    if (sectionMix == target)
    {
        sectionDelay.push (data, numChannels, numSamples);
        runOversampledSection (buffer, eq);
        return;
    }

    float* const* delayed = sectionScratch.getArrayOfWritePointers();
    sectionDelay.processInto (data, delayed, numChannels, numSamples);
    runOversampledSection (buffer, eq);

    const float step = (target > sectionMix ? 1.0f : -1.0f) / (float) SECTION_FADE_SAMPLES;
    float mix = sectionMix;
    for (int i = 0; i < numSamples; ++i)
    {
        mix = juce::jlimit (0.0f, 1.0f, mix + step);
        for (int ch = 0; ch < numChannels; ++ch)
            data[ch][i] = delayed[ch][i] + mix * (data[ch][i] - delayed[ch][i]);
    }
    sectionMix = mix;
}

// Runs the section from empty memories over the most recent input it missed,
// throwing the output away: longer than the oversampler's filters reach back,
// so they hold what they would have held had the section been running.
void ToneStage::primeSection (const EqSettings& eq, int numChannels)
{
    oversampler->reset();
    for (int ch = 0; ch < 2; ++ch)
        for (auto* band : { eqLowBand, eqMidBand, eqHighBand, eqHighCompBand })
            band[ch].s1 = band[ch].s2 = 0.0f;

    const int piece = juce::jmin (preparedBlockSize, sectionScratch.getNumSamples());
    if (piece <= 0)
        return;

    for (int ago = SECTION_PRIME_SAMPLES; ago > 0;)
    {
        const int count = juce::jmin (piece, ago);
        for (int ch = 0; ch < numChannels; ++ch)
            sectionDelay.readRecent (ch, ago, sectionScratch.getWritePointer (ch), count);
        juce::AudioBuffer<float> view (sectionScratch.getArrayOfWritePointers(), numChannels, 0, count);
        runOversampledSection (view, eq);
        ago -= count;
    }
}

// Delta listening and bypass leave the section's memories behind.
void ToneStage::stopSection() noexcept
{
    if (! sectionFresh)
    {
        sectionMix = 0.0f;
        sectionInStep = false;
    }
}

// Per oversampled sample: the EQ bells, then the tube while it is on, and the
// trim. Both channels advance in the same step so that their two independent
// recursions overlap; the band choices are template arguments, not
// per-sample tests.
template <int NumChannels, bool CompOn, bool TubeOn>
void ToneStage::runOversampledLoop (float* const* data, int numSamples) noexcept
{
#if OZO_STEREO_BELL_SSE
    if constexpr (NumChannels == 2)
    {
        // Stereo: each bell's two channels share one register and one division.
        StereoBell low (eqLowBand[0], eqLowBand[1]), mid (eqMidBand[0], eqMidBand[1]);
        StereoBell high (eqHighBand[0], eqHighBand[1]), comp (eqHighCompBand[0], eqHighCompBand[1]);
        const TubeStage tubeSettings = tube;
        const __m128 trimBoth = _mm_set1_ps (tubeSettings.tubeTrim);
        float* left = data[0];
        float* right = data[1];

        for (int i = 0; i < numSamples; ++i)
        {
            __m128 x = high.process (mid.process (low.process (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f))));
            if constexpr (CompOn)
                x = comp.process (x);
            if constexpr (! TubeOn)
                x = _mm_mul_ps (x, trimBoth);
            float out[4];
            _mm_storeu_ps (out, x);
            left[i] = out[0];
            right[i] = out[1];
        }

        if constexpr (TubeOn)
        {
            tubeSettings.processBlock (left, numSamples);
            tubeSettings.processBlock (right, numSamples);
        }

        low.storeState (eqLowBand[0], eqLowBand[1]);
        mid.storeState (eqMidBand[0], eqMidBand[1]);
        high.storeState (eqHighBand[0], eqHighBand[1]);
        comp.storeState (eqHighCompBand[0], eqHighCompBand[1]);
        return;
    }
#endif

    // Coefficients and memories in locals for the whole block, so they live in
    // registers rather than being reloaded around every store to the audio.
    BandFilter* bands[4][2] = { { &eqLowBand[0], &eqLowBand[1] }, { &eqMidBand[0], &eqMidBand[1] },
                                { &eqHighBand[0], &eqHighBand[1] }, { &eqHighCompBand[0], &eqHighCompBand[1] } };
    BandFilter::Kernel kernels[4][(size_t) NumChannels];
    float s1[4][(size_t) NumChannels], s2[4][(size_t) NumChannels];
    for (int b = 0; b < 4; ++b)
        for (int ch = 0; ch < NumChannels; ++ch)
        {
            kernels[b][ch] = bands[b][ch]->kernel();
            s1[b][ch] = bands[b][ch]->s1;
            s2[b][ch] = bands[b][ch]->s2;
        }

    const TubeStage tubeSettings = tube;
    const float trim = tubeSettings.tubeTrim;
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < NumChannels; ++ch)
        {
            float x = data[ch][i];
            x = kernels[0][ch].process (x, s1[0][ch], s2[0][ch]);
            x = kernels[1][ch].process (x, s1[1][ch], s2[1][ch]);
            x = kernels[2][ch].process (x, s1[2][ch], s2[2][ch]);
            if constexpr (CompOn)
                x = kernels[3][ch].process (x, s1[3][ch], s2[3][ch]);
            data[ch][i] = TubeOn ? x : x * trim;
        }
    }

    if constexpr (TubeOn)
        for (int ch = 0; ch < NumChannels; ++ch)
            tubeSettings.processBlock (data[ch], numSamples);

    for (int b = 0; b < 4; ++b)
        for (int ch = 0; ch < NumChannels; ++ch)
        {
            bands[b][ch]->s1 = s1[b][ch];
            bands[b][ch]->s2 = s2[b][ch];
        }
}

void ToneStage::runSwitches (juce::AudioBuffer<float>& buffer, int numChannels, HighPass highPass, LowPass lowPass)
{
    const int numSamples = buffer.getNumSamples();
    const bool useSvfHigh = highPass != HighPass::hz120;
    const float highPassHz = highPass == HighPass::hz80 ? 80.0f : 50.0f;
    const float lowPassHz = lowPass == LowPass::khz8 ? 8000.0f : 10000.0f;
    const bool useLow = lowPass != LowPass::off && usableAt (lowPassHz, sampleRate);

    float* data[2] = { nullptr, nullptr };
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (useSvfHigh)
            highPassSvf[ch].setCutoff (highPassHz);
        if (useLow)
            lowPassSvf[ch].setCutoff (lowPassHz);
        data[ch] = buffer.getWritePointer (ch);
    }

    // High-pass then low-pass, sample by sample, both channels in each step.
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float x = useSvfHigh ? highPassSvf[ch].processSample (data[ch][i]) : highPassFirstOrder[ch].processSample (data[ch][i]);
            if (useLow)
                x = lowPassSvf[ch].processSample (x);
            data[ch][i] = x;
        }
    }
}
