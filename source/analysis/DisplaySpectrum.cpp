/*
 * Reduces each analyzer frame to one level in dB per logarithmically spaced band, for display.
 * prepare turns the sample rate, frame size, hop and feed gain into bin ranges, a level offset and
 * a fall rate, and clears the levels. It has to run before addFrame, which relies on all of these
 * and moves each band's level towards the new frame's strongest bin.
 */
#include "analysis/DisplaySpectrum.h"

#include <algorithm>
#include <iterator>
#include <cmath>

DisplaySpectrum::DisplaySpectrum() noexcept
{
    std::fill (std::begin (levelDb), std::end (levelDb), FLOOR_DB);
}

float DisplaySpectrum::bandCentreHz (int band) noexcept
{
    return LOW_HZ * std::pow (HIGH_HZ / LOW_HZ, ((float) band + 0.5f) / (float) NUM_BANDS);
}

float DisplaySpectrum::axisPosition (float hz) noexcept
{
    // The inverse of the band spacing: LOW_HZ gives 0, HIGH_HZ gives 1, and frequencies outside
    // fall beyond those without clamping. hz must be above zero.
    return std::log (hz / LOW_HZ) / std::log (HIGH_HZ / LOW_HZ);
}

void DisplaySpectrumMaker::prepare (double sampleRate, int frameSize, int hopSize, float inputGain) noexcept
{
    const int numBins = frameSize / 2;
    const double binHz = sampleRate / frameSize;
    for (int band = 0; band < DisplaySpectrum::NUM_BANDS; ++band)
    {
        const double low = DisplaySpectrum::LOW_HZ * std::pow (DisplaySpectrum::HIGH_HZ / DisplaySpectrum::LOW_HZ, (double) band / DisplaySpectrum::NUM_BANDS);
        const double high = DisplaySpectrum::LOW_HZ * std::pow (DisplaySpectrum::HIGH_HZ / DisplaySpectrum::LOW_HZ, (double) (band + 1) / DisplaySpectrum::NUM_BANDS);
        // At least the bin nearest the band's middle, where bands are narrower than bins.
        const int nearest = (int) std::lround (std::sqrt (low * high) / binHz);
        // With 23.4375 Hz bins, a band from 100 to 105 Hz contains no bin: ceil gives 5 and floor
        // gives 4. The nearest bin, 4, pulls both ends to 4. Bin 0 (DC) is kept out by the clamp.
        firstBin[band] = std::clamp (std::min ((int) std::ceil (low / binHz), nearest), 1, numBins - 1);
        lastBin[band] = std::clamp (std::max ((int) std::floor (high / binHz), nearest), firstBin[band], numBins - 1);
    }

    // The window is normalised to a mean of 1, so a sine of amplitude A
    // reads A * frameSize / 2 in its bin, times the gain of the feed.
    sineScaleDb = 20.0f * std::log10 (0.5f * (float) frameSize * inputGain);
    fallPerFrameDb = FALL_DB_PER_SECOND * (float) hopSize / (float) sampleRate;
    spectrum = DisplaySpectrum();
}

void DisplaySpectrumMaker::addFrame (const float* binRe, const float* binIm) noexcept
{
    for (int band = 0; band < DisplaySpectrum::NUM_BANDS; ++band)
    {
        float strongest = 0.0f;
        for (int k = firstBin[band]; k <= lastBin[band]; ++k)
            strongest = std::max (strongest, binRe[k] * binRe[k] + binIm[k] * binIm[k]);

        // strongest is a squared magnitude, hence 10 and not 20 times the logarithm. Silence takes
        // the floor directly, as its logarithm would be minus infinity.
        const float db = strongest > 0.0f ? std::max (DisplaySpectrum::FLOOR_DB, 10.0f * std::log10 (strongest) - sineScaleDb)
                                          : DisplaySpectrum::FLOOR_DB;
        float& shown = spectrum.levelDb[band];
        // A rise covers a share of the gap per frame, while a fall is limited to a fixed step and
        // stops at the new level. With a step of 1 dB, -40 falls to -41 when the frame reads -60.
        shown = db > shown ? shown + RISE_SHARE * (db - shown) : std::max (db, shown - fallPerFrameDb);
    }
    ++spectrum.frames;
}
