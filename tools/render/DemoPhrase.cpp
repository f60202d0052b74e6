#include "DemoPhrase.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Note
{
    double startSeconds;
    double muteSeconds; // the player's hand stops the string here
    int midiNote;
    float velocity;
};

// Em, a short riff up the G string, C, D, and Em again to finish.
std::vector<Note> phrase()
{
    std::vector<Note> notes;
    const auto strum = [&notes] (double at, double until, std::initializer_list<int> chord, float velocity)
    {
        double t = at;
        for (const int note : chord)
        {
            notes.push_back ({ t, until, note, velocity });
            t += 0.014; // a downstroke crosses the strings about 14 ms apart
            velocity *= 0.94f;
        }
    };
    strum (0.00, 1.45, { 40, 47, 52, 55, 59, 64 }, 0.9f);
    notes.push_back ({ 1.50, 1.92, 55, 0.8f });
    notes.push_back ({ 1.90, 2.32, 57, 0.75f });
    notes.push_back ({ 2.30, 2.72, 59, 0.8f });
    notes.push_back ({ 2.70, 3.10, 62, 0.85f });
    strum (3.10, 4.20, { 48, 52, 55, 60, 64 }, 0.85f);
    strum (4.25, 5.00, { 50, 57, 62, 66 }, 0.8f);
    strum (5.05, 7.00, { 40, 47, 52, 55, 59, 64 }, 0.95f);
    return notes;
}

// Karplus-Strong: a burst of filtered noise circulating in a delay line one
// period long, averaged on every pass, so the highs die first as on a string.
void pluck (std::vector<float>& out, const Note& note, double sampleRate, juce::Random& random)
{
    const double hz = 440.0 * std::pow (2.0, (note.midiNote - 69) / 12.0);
    // The two-point average adds half a sample to the loop.
    const int period = juce::jmax (2, (int) std::lround (sampleRate / hz - 0.5));

    // Low strings ring longer: about 4 s at E2, 2 s two octaves up.
    const double ringSeconds = 4.0 * std::pow (0.5, (note.midiNote - 40) / 24.0);
    const auto loopGain = [hz] (double t60) { return (float) std::pow (0.001, 1.0 / (hz * t60)); };
    const float ringing = loopGain (ringSeconds);
    const float muted = loopGain (0.06);

    std::vector<float> line ((size_t) period);
    float smoothed = 0.0f;
    for (auto& s : line)
    {
        // A soft pick: the burst is low-passed before it starts to circulate.
        smoothed += 0.3f * ((2.0f * random.nextFloat() - 1.0f) - smoothed);
        s = note.velocity * smoothed;
    }

    const auto first = (size_t) std::lround (note.startSeconds * sampleRate);
    const auto mute = (size_t) std::lround (note.muteSeconds * sampleRate);
    const auto last = juce::jmin (out.size(), mute + (size_t) (0.4 * sampleRate));
    size_t index = 0;
    for (size_t n = first; n < last; ++n)
    {
        const float y = line[index];
        const float next = line[(index + 1) % (size_t) period];
        line[index] = (n < mute ? ringing : muted) * 0.5f * (y + next);
        index = (index + 1) % (size_t) period;
        out[n] += y;
    }
}

// A small acoustic body: the air and top resonances of a guitar (about 100,
// 200 and 400 Hz) over the direct string, then the top end rolled off above
// 2.5 kHz, as a body and a pickup do.
void applyBody (std::vector<float>& x, double sampleRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    struct Mode { float hz, q, level; };
    const Mode modes[] = { { 102.0f, 3.0f, 0.8f }, { 204.0f, 4.0f, 0.6f }, { 410.0f, 3.0f, 0.35f } };

    std::vector<float> body (x.size(), 0.0f);
    for (const auto& mode : modes)
    {
        juce::dsp::IIR::Filter<float> filter (Coefficients::makeBandPass (sampleRate, mode.hz, mode.q));
        for (size_t n = 0; n < x.size(); ++n)
            body[n] += mode.level * filter.processSample (x[n]);
    }

    juce::dsp::IIR::Filter<float> rollOff (Coefficients::makeLowPass (sampleRate, 2000.0f, 0.6f));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = rollOff.processSample (0.7f * x[n] + body[n]);
}
} // namespace

juce::AudioBuffer<float> DemoPhrase::synthesize (double sampleRate)
{
    const auto length = (size_t) std::lround (LENGTH_SECONDS * sampleRate);
    std::vector<float> guitar (length, 0.0f);

    juce::Random random (20240607); // fixed: the demo is the same on every run
    for (const auto& note : phrase())
        pluck (guitar, note, sampleRate, random);
    applyBody (guitar, sampleRate);

    // The phrase peaks at -6 dBFS.
    float peak = 0.0f;
    for (const float s : guitar)
        peak = juce::jmax (peak, std::abs (s));
    const float gain = peak > 0.0f ? 0.5f / peak : 0.0f;

    juce::AudioBuffer<float> out (1, (int) length);
    float* data = out.getWritePointer (0);
    const double fadeIn = 0.01 * sampleRate, fadeOut = 0.4 * sampleRate;
    for (size_t n = 0; n < length; ++n)
    {
        const double t = (double) n / sampleRate;
        const float faults = RESONANCE_AMPLITUDE * (float) std::sin (twoPi * RESONANCE_HZ * t)
                             + WHISTLE_AMPLITUDE * (float) std::sin (twoPi * WHISTLE_HZ * t);
        const double envelope = juce::jmin (1.0, (double) n / fadeIn, (double) (length - n) / fadeOut);
        data[n] = (float) envelope * (gain * guitar[n] + faults);
    }
    return out;
}
