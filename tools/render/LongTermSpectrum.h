#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The average power spectrum of a whole file: Hann-windowed frames with half
// overlap, power averaged over frames and channels. Levels are scaled so a
// sine reads its peak amplitude in dBFS (a full-scale sine at 0 dB).
class LongTermSpectrum
{
public:
    static constexpr int FFT_ORDER = 13;
    static constexpr int FRAME_SIZE = 1 << FFT_ORDER; // 8192: under 6 Hz per bin at 48 kHz
    static constexpr int HOP_SIZE = FRAME_SIZE / 2;

    LongTermSpectrum (double sampleRate, int numChannels);

    void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    // Levels in dB per bin, 0 .. FRAME_SIZE / 2. A file shorter than one
    // frame is analysed as one zero-padded frame.
    std::vector<float> levelsDb();

    double binHz() const { return rate / FRAME_SIZE; }
    double sampleRate() const { return rate; }

private:
    void analyseFrame (int channel);

    double rate;
    juce::dsp::FFT fft { FFT_ORDER };
    std::vector<float> window;
    std::vector<std::vector<float>> history; // per channel, a ring of FRAME_SIZE samples
    int writePos = 0;
    int filled = 0;
    int sinceLastFrame = 0;
    std::vector<float> scratch;
    std::vector<double> powerSum;
    int framesSummed = 0; // frames times channels
};
