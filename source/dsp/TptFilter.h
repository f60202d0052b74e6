#pragma once

#include <cmath>

// The high- and low-pass switches' second-order filter: a topology-preserving
// state-variable filter at resonance 1/sqrt(2), one channel. The design and
// every float operation are those of juce::dsp::StateVariableTPTFilter, so
// the output is the same to the bit; here the per-sample step is inline and
// a cutoff that does not move costs nothing.
struct TptFilter
{
    enum class Type
    {
        lowPass,
        highPass
    };

    Type type = Type::lowPass;
    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float cutoffHz = 1000.0f;
    double sampleRate = 44100.0;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        update();
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    void setCutoff (float newCutoffHz) noexcept
    {
        if (newCutoffHz == cutoffHz)
            return;
        cutoffHz = newCutoffHz;
        update();
    }

    float processSample (float x) noexcept
    {
        const float yHP = h * (x - s1 * (g + R2) - s2);
        const float yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const float yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        return type == Type::highPass ? yHP : yLP;
    }

private:
    void update() noexcept
    {
        const float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
        const double pi = 3.141592653589793238;
        g = static_cast<float> (std::tan (pi * cutoffHz / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }
};
