#pragma once

#include <cstdint>

// The guitar's spectrum as the pedal's screen draws it: bands spaced evenly
// on a log-frequency axis, each band's level the strongest bin in it as a
// sine's level in dBFS (a steady sine reads its own level), smoothed for the
// eye with a quick rise and a slower fall. Made by the analyzer from the
// frames it transforms anyway, handed to the editor as one value.
struct DisplaySpectrum
{
    static constexpr int NUM_BANDS = 160;
    static constexpr float LOW_HZ = 700.0f;
    static constexpr float HIGH_HZ = 20000.0f;
    static constexpr float FLOOR_DB = -120.0f;

    float levelDb[NUM_BANDS];
    std::uint32_t frames = 0; // frames that went into it: a new number is a new picture

    DisplaySpectrum() noexcept;

    // The band's middle on the log axis, and where a frequency falls (0..1).
    static float bandCentreHz (int band) noexcept;
    static float axisPosition (float hz) noexcept;
};

// The analyzer's side: maps the bands to the transform's bins for a sample
// rate, and folds each frame into the smoothed levels. Sized when made;
// addFrame allocates nothing.
class DisplaySpectrumMaker
{
public:
    // A rise of this share of the difference per frame, and a fall of this
    // many dB a second: a note's attack shows at once, its decay is readable.
    static constexpr float RISE_SHARE = 0.6f;
    static constexpr float FALL_DB_PER_SECOND = 30.0f;

    void prepare (double sampleRate, int frameSize, int hopSize, float inputGain) noexcept;
    // One frame's bins 0..frameSize/2-1.
    void addFrame (const float* binRe, const float* binIm) noexcept;
    const DisplaySpectrum& current() const noexcept { return spectrum; }

private:
    int firstBin[DisplaySpectrum::NUM_BANDS] {};
    int lastBin[DisplaySpectrum::NUM_BANDS] {};
    float sineScaleDb = 0.0f; // what a full-scale sine's bin reads above 0 dB
    float fallPerFrameDb = 1.0f;
    DisplaySpectrum spectrum;
};
