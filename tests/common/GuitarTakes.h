#pragma once

#include "common/Signals.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

// Takes of a synthetic guitar for the finder's tests, the same on every
// run: plucked notes whose partials ring and fade (higher ones faster),
// each begun by a short click of pick noise, with string noise under them;
// and the resonances put on them afterwards, as a cabinet or a room would.
namespace ozo::test
{
struct Resonance
{
    double hz, boostDb, q;
};

// A peaking filter (the audio EQ cookbook's) run over the take.
inline void addResonance (std::vector<float>& take, double sampleRate, const Resonance& r)
{
    const double a = std::pow (10.0, r.boostDb / 40.0);
    const double w = twoPi * r.hz / sampleRate;
    const double alpha = std::sin (w) / (2.0 * r.q);
    const double a0 = 1.0 + alpha / a;
    const double b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * std::cos (w) / a0, b2 = (1.0 - alpha * a) / a0;
    const double a1 = b1, a2 = (1.0 - alpha / a) / a0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (auto& sample : take)
    {
        const double x = sample;
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        sample = (float) y;
    }
}

struct Pluck
{
    double startSeconds;
    double f0;
    double seconds;  // until it is damped
    float level = 0.1f;
    double ringSeconds = 1.2; // how long its lowest partial takes to fall by 60 dB
};

// One plucked note: its partials to 12 kHz (a little stretched, as a real
// string's are), the n-th at 1/n, each falling faster than the one below;
// the pick's click, 3 ms of noise, at its start.
inline void addPluck (std::vector<float>& take, double sampleRate, const Pluck& p, juce::Random& random)
{
    const auto start = (size_t) (p.startSeconds * sampleRate);
    const auto length = std::min (take.size() - std::min (start, take.size()), (size_t) (p.seconds * sampleRate));
    for (int n = 1; n < 64; ++n)
    {
        const double hz = n * p.f0 * std::sqrt (1.0 + 1.0e-4 * n * n);
        if (hz > 12000.0 || hz > 0.45 * sampleRate)
            break;
        const double decayPerSample = std::pow (0.001, 1.0 / (p.ringSeconds / (1.0 + 0.15 * n) * sampleRate));
        const auto step = std::polar (decayPerSample, twoPi * hz / sampleRate);
        auto phasor = std::polar ((double) p.level / n, random.nextDouble() * twoPi);
        for (size_t i = 0; i < length; ++i)
        {
            take[start + i] += (float) phasor.imag();
            phasor *= step;
        }
    }
    const auto click = std::min (length, (size_t) (0.003 * sampleRate));
    for (size_t i = 0; i < click; ++i)
        take[start + i] += 1.5f * p.level * (2.0f * random.nextFloat() - 1.0f) * (1.0f - (float) i / (float) click);
}

// String noise under everything, about 50 dB below the notes.
inline void addStringNoise (std::vector<float>& take, float level, juce::int64 randomStart)
{
    const auto noise = whiteNoise (take.size(), level, randomStart);
    for (size_t i = 0; i < take.size(); ++i)
        take[i] += noise[i];
}

enum class Playing
{
    line,      // single notes moving, four a second
    strums,    // four chords, strummed twice a second
    sustained, // one chord held the whole take, struck again every 4 s
    attacks,   // short palm-muted notes: the partials die within 60 ms
    repeated   // one high note (F6 unless told) picked over and over, three times a second
};

// The same take at twice the rate, through the framework's half-band
// equiripple filter.
inline std::vector<float> atTwiceTheRate (const std::vector<float>& take)
{
    juce::dsp::Oversampling<float> doubling (1, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true);
    doubling.initProcessing (take.size());
    const float* channels[] = { take.data() };
    const auto up = doubling.processSamplesUp (juce::dsp::AudioBlock<const float> (channels, 1, take.size()));
    return { up.getChannelPointer (0), up.getChannelPointer (0) + up.getNumSamples() };
}

// The same take at four thirds of the rate, through the framework's
// windowed-sinc interpolator.
inline std::vector<float> atFourThirdsTheRate (const std::vector<float>& take)
{
    juce::WindowedSincInterpolator raising;
    std::vector<float> up (take.size() * 4 / 3 - 200); // short of the end, where it would read past the take
    raising.process (0.75, take.data(), up.data(), (int) up.size());
    return up;
}

// A take of `seconds` in one way of playing, on notes of E minor. At
// 80 kHz and above it is played at 40 to 48 kHz and brought up, and from
// 60 kHz up it is played at three quarters of the rate: a recording at a
// higher rate has as much noise in each hertz of the guitar's band, where
// noise made at the higher rate (the pick's clicks, the string noise)
// would be spread over more hertz. repeatedHz: the note Playing::repeated
// picks.
inline std::vector<float> guitarTake (Playing playing, double sampleRate, double seconds, juce::int64 randomStart = 7,
                                      double repeatedHz = 1396.9)
{
    if (sampleRate >= 80000.0)
        return atTwiceTheRate (guitarTake (playing, sampleRate / 2.0, seconds, randomStart, repeatedHz));
    if (sampleRate >= 60000.0)
        return atFourThirdsTheRate (guitarTake (playing, sampleRate * 0.75, seconds, randomStart, repeatedHz));

    static const double scale[] = { 164.8, 196.0, 220.0, 246.9, 293.7, 329.6, 392.0, 440.0, 493.9, 587.3, 659.3 };
    static const double chords[4][4] = { { 82.4, 123.5, 164.8, 196.0 },
                                         { 130.8, 164.8, 196.0, 261.6 },
                                         { 98.0, 146.8, 196.0, 246.9 },
                                         { 146.8, 220.0, 293.7, 370.0 } };
    std::vector<float> take ((size_t) (seconds * sampleRate), 0.0f);
    juce::Random random (randomStart);
    switch (playing)
    {
        case Playing::line:
            for (int i = 0; i * 0.25 < seconds; ++i)
                addPluck (take, sampleRate, { i * 0.25, scale[(i * 7 + i / 5) % 11], 0.3, 0.12f }, random);
            break;
        case Playing::strums:
            for (int i = 0; i * 0.5 < seconds; ++i)
                for (int s = 0; s < 4; ++s)
                    addPluck (take, sampleRate, { i * 0.5 + 0.012 * s, chords[(i / 2) % 4][s], 0.5, 0.06f }, random);
            break;
        case Playing::sustained:
            for (int i = 0; i * 4.0 < seconds; ++i)
                for (int s = 0; s < 4; ++s)
                    addPluck (take, sampleRate, { i * 4.0 + 0.01 * s, chords[0][s], 4.0, 0.06f, 8.0 }, random);
            break;
        case Playing::attacks:
            for (int i = 0; i * 0.125 < seconds; ++i)
                addPluck (take, sampleRate, { i * 0.125, scale[(i * 3) % 5], 0.1, 0.15f, 0.06 }, random);
            break;
        case Playing::repeated:
            for (int i = 0; i * 0.3 < seconds; ++i)
                addPluck (take, sampleRate, { i * 0.3, repeatedHz, 0.28, 0.12f, 0.8 }, random);
            break;
    }
    addStringNoise (take, 3.0e-4f, randomStart + 1);
    return take;
}
} // namespace ozo::test
