#pragma once

#include "dsp/BandFilter.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/LatencyDelay.h"
#include "dsp/TptFilter.h"
#include "dsp/TubeStage.h"
#include "engine/EngineSettings.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// The tone stage after the suppressor's first pass: the fixed 3121 Hz bell,
// the four times oversampled section (EQ bells, tube, trim) and the high- and
// low-pass switches. While the EQ is flat and the tube off the oversampled
// section is skipped and its input delayed by whole samples instead, so the
// output keeps the oversampler's latency either way.
class ToneStage
{
public:
    // The section fades in and out over this many samples when it switches,
    // and is first run over this much of the input it missed.
    static constexpr int SECTION_FADE_SAMPLES = 128;
    static constexpr int SECTION_PRIME_SAMPLES = 256;

    // Builds the oversampler and sizes everything; memories start clean.
    void prepare (double sampleRate, int maxBlockSamples, int numInputChannels);
    bool isPrepared() const noexcept { return oversampler != nullptr; }
    // The oversampler's delay in whole samples: what the host is told.
    int getLatencySamples() const noexcept;
    // Every memory cleared, as after prepare.
    void reset() noexcept;

    // Bell, section (or its delay) and switches over the first numChannels channels.
    void process (juce::AudioBuffer<float>& buffer, int numChannels, const EngineSettings& settings);
    // Delta listening: the buffer through the section's delay only.
    void passDelayed (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    // Bypass: the input goes into the section's delay (unless it is not
    // sane), so nothing older comes out when the pedal is switched back on.
    void followBypassed (const juce::AudioBuffer<float>& buffer, int numChannels, bool sane) noexcept;

    // ---- the stages, open to inspection
    std::unique_ptr<HalfBandOversampler> oversampler; // the framework's two maximum-quality half-band stages, computed faster
    BandFilter eqLowBand[2], eqMidBand[2], eqHighBand[2], eqHighCompBand[2];
    BandFilter fixedBell[2];
    float lastEqDb[4] = { 1e9f, 1e9f, 1e9f, 1e9f };
    TptFilter highPassSvf[2];
    TptFilter lowPassSvf[2];
    juce::dsp::IIR::Filter<float> highPassFirstOrder[2];
    TubeStage tube;

private:
    // Per-chunk EQ settings in dB, after the knob-to-gain mapping.
    struct EqSettings
    {
        float low, mid, high, highComp;
        bool isFlat() const noexcept;
    };

    void runFixedBell (juce::AudioBuffer<float>& buffer, int numChannels);
    void updateEqCoefficients (const EqSettings& eq, int numChannels);
    void runSection (juce::AudioBuffer<float>& buffer, const EqSettings& eq, bool sectionWanted);
    void runOversampledSection (juce::AudioBuffer<float>& buffer, const EqSettings& eq);
    template <int NumChannels, bool CompOn, bool TubeOn>
    void runOversampledLoop (float* const* data, int numSamples) noexcept;
    void primeSection (const EqSettings& eq, int numChannels);
    void stopSection() noexcept;
    void runSwitches (juce::AudioBuffer<float>& buffer, int numChannels, HighPass highPass, LowPass lowPass);

    double sampleRate = 44100.0;
    int numInputChannels = 0;
    int preparedBlockSize = 0;

    LatencyDelay sectionDelay; // the section's input, while it is skipped or in delta listening
    juce::AudioBuffer<float> sectionScratch;
    float sectionMix = 0.0f;   // 0: the delayed input, 1: the oversampled section
    bool sectionFresh = true;  // nothing processed since prepare or a reset
    bool sectionInStep = true; // the section's memories follow the signal
};
