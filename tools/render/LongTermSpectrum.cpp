/*
 * Averages the power spectrum of overlapping Hann-windowed frames over time and over all channels.
 * Samples go into one ring per channel, a frame of each is transformed every hop, and levelsDb()
 * turns the sums into decibels.
 */
#include "LongTermSpectrum.h"

#include <cmath>

// The scratch buffer is twice the frame because JUCE's transform works in place and needs the
// room. The sums cover the bins from DC to Nyquist, both included.
LongTermSpectrum::LongTermSpectrum (double sampleRate, int numChannels)
    : rate (sampleRate),
      window ((size_t) FRAME_SIZE),
      history ((size_t) numChannels, std::vector<float> ((size_t) FRAME_SIZE, 0.0f)),
      scratch ((size_t) FRAME_SIZE * 2, 0.0f),
      powerSum ((size_t) FRAME_SIZE / 2 + 1, 0.0)
{
    // The last argument turns normalising off; the scale in levelsDb() relies on the window's
    // plain sum.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) FRAME_SIZE,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
}

void LongTermSpectrum::add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // A NaN or infinite sample counts as silence: the curve stays a curve.
        for (size_t ch = 0; ch < history.size(); ++ch)
        {
            const float x = buffer.getSample ((int) ch, start + i);
            history[ch][(size_t) writePos] = std::isfinite (x) ? x : 0.0f;
        }
        // One position serves all channels, so it moves only after each has stored its sample.
        writePos = (writePos + 1) % FRAME_SIZE;
        filled = juce::jmin (filled + 1, FRAME_SIZE);

        // The hop count stands still until the ring is full, because && skips the increment, so no
        // frame taken here includes the initial zeros.
        if (filled == FRAME_SIZE && ++sinceLastFrame >= HOP_SIZE)
        {
            sinceLastFrame = 0;
            for (size_t ch = 0; ch < history.size(); ++ch)
                analyseFrame ((int) ch);
        }
    }
}

void LongTermSpectrum::analyseFrame (int channel)
{
    // The ring's oldest sample sits at writePos (zeros while not yet filled).
    const auto& h = history[(size_t) channel];
    std::fill (scratch.begin(), scratch.end(), 0.0f);
    for (int i = 0; i < FRAME_SIZE; ++i)
        scratch[(size_t) i] = h[(size_t) ((writePos + i) % FRAME_SIZE)] * window[(size_t) i];
    fft.performFrequencyOnlyForwardTransform (scratch.data(), true);
    for (size_t bin = 0; bin < powerSum.size(); ++bin)
        powerSum[bin] += (double) scratch[bin] * scratch[bin];
    // Counts one per channel, so a sine in one of two channels, the other silent, reads 3 dB lower
    // than in both.
    ++framesSummed;
}

// Call after the last add(): audio too short for a regular frame is analysed here, zeros included,
// and that frame stays in the sums.
std::vector<float> LongTermSpectrum::levelsDb()
{
    if (framesSummed == 0 && filled > 0)
        for (size_t ch = 0; ch < history.size(); ++ch)
            analyseFrame ((int) ch);

    // A Hann window sums to N / 2, so a sine of amplitude A peaks at A * N / 4.
    const double scale = 4.0 / FRAME_SIZE;
    std::vector<float> levels (powerSum.size());
    for (size_t bin = 0; bin < powerSum.size(); ++bin)
    {
        // A sine of amplitude 0.5 centred on a bin gives 0.25 after scaling, about -6 dB. With no
        // audio, the added 1.0e-20 yields -200 dB instead of minus infinity.
        const double power = framesSummed > 0 ? powerSum[bin] / framesSummed : 0.0;
        levels[bin] = (float) (10.0 * std::log10 (power * scale * scale + 1.0e-20));
    }
    return levels;
}
