#include "analysis/NotePartials.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int MOST_CANDIDATES = 64;
constexpr int FEWEST_PARTIALS = 4;
constexpr double LOWEST_FUNDAMENTAL_HZ = 700.0;
constexpr double MOST_STRETCH = 0.002;
constexpr double TOLERANCE = 0.004;
constexpr double TOLERANCE_BINS = 0.5;
constexpr double SAME_PEAK_BINS = 2.0;
// The series tried: each of the six strongest as one of the first eight
// harmonics, unstretched, and the stretched series through each two of
// them as two of those harmonics. A note whose partials stand high has
// several among its first eight, and the strongest candidates are its own.
constexpr int HIGHEST_HARMONIC_TRIED = 8;
constexpr int STRONGEST_TRIED = 6;
// 700 Hz's harmonics reach 16.8 kHz: past the finder's band.
constexpr int MOST_HARMONICS = 24;
constexpr int LOWER_NOTES = 4;

struct Series
{
    double f0 = 0.0, stretch = 0.0;
};

class SeriesSearch
{
public:
    SeriesSearch (const double* f, int n, double binHz) noexcept : freqs (f), count (n), bin (binHz) {}

    // The harmonic of the series f lies on, or 0.
    int harmonicOf (double f, Series s) const noexcept
    {
        // Its number, taking the stretch at the unstretched one.
        const double plain = f / s.f0;
        const double harmonic = std::max (1.0, std::nearbyint (s.stretch > 0.0 ? plain / std::sqrt (1.0 + s.stretch * plain * plain) : plain));
        const double predicted = harmonic * s.f0 * (s.stretch > 0.0 ? std::sqrt (1.0 + s.stretch * harmonic * harmonic) : 1.0);
        const bool on = std::abs (f - predicted) <= std::max (TOLERANCE * predicted, TOLERANCE_BINS * bin);
        return on && harmonic <= MOST_HARMONICS ? (int) harmonic : 0;
    }

    // How many of the series' harmonics the frequencies stand on in its
    // longest run with at most one missing between two: from..to.
    int longestRun (Series s, int& from, int& to) const noexcept
    {
        bool on[MOST_HARMONICS + 3] {};
        for (int i = 0; i < count; ++i)
            on[harmonicOf (freqs[i], s)] = true;
        int longest = 0;
        for (int h = 1; h <= MOST_HARMONICS; ++h)
        {
            if (! on[h])
                continue;
            int end = h, length = 1;
            for (; on[end + 1] || on[end + 2]; ++length)
                end += on[end + 1] ? 1 : 2;
            if (length > longest)
            {
                longest = length;
                from = h;
                to = end;
            }
            h = end;
        }
        return longest;
    }

    int runLength (Series s) const noexcept
    {
        int from = 0, to = 0;
        return longestRun (s, from, to);
    }

    // The series with the longest run (the first found of equal ones).
    Series best (int& longest) const noexcept
    {
        Series found;
        longest = 0;
        const auto consider = [&] (Series s) noexcept
        {
            if (s.f0 < LOWEST_FUNDAMENTAL_HZ)
                return;
            if (const int run = runLength (s); run > longest)
            {
                longest = run;
                found = s;
            }
        };
        // Unstretched first (the peaks' places are a little off, and can
        // make two read as shrunk), then through each two, as the na-th
        // and nb-th harmonics: (f / n)^2 = f0^2 (1 + B n^2) at both.
        const int strongest = std::min (count, STRONGEST_TRIED);
        for (int a = 0; a < strongest; ++a)
            for (int na = 1; na <= HIGHEST_HARMONIC_TRIED; ++na)
                consider ({ freqs[a] / na, 0.0 });
        for (int a = 0; a < strongest; ++a)
            for (int b = 0; b < strongest; ++b)
            {
                if (! (freqs[a] < freqs[b]))
                    continue;
                for (int na = 1; na < HIGHEST_HARMONIC_TRIED; ++na)
                    for (int nb = na + 1; nb <= HIGHEST_HARMONIC_TRIED; ++nb)
                    {
                        const double ra = (freqs[a] / na) * (freqs[a] / na), rb = (freqs[b] / nb) * (freqs[b] / nb);
                        const double stretch = (rb - ra) / (ra * nb * nb - rb * na * na);
                        if (stretch >= 0.0 && stretch <= MOST_STRETCH)
                            consider ({ std::sqrt (ra / (1.0 + stretch * na * na)), stretch });
                    }
            }
        return found;
    }

private:
    const double* freqs;
    int count;
    double bin;
};
} // namespace

int markOneNotesPartials (const float* freqHz, const float* score, int count, float minScore, double binHz, bool* partial) noexcept
{
    std::fill (partial, partial + std::max (count, 0), false);
    count = std::clamp (count, 0, MOST_CANDIDATES);
    // The counted ones, strongest first (equal ones in their order). By
    // insertion: a library's stable sort may take memory.
    double high[MOST_CANDIDATES];
    float highScore[MOST_CANDIDATES];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        if (! (score[i] >= minScore))
            continue;
        int at = n++;
        for (; at > 0 && highScore[at - 1] < score[i]; --at)
        {
            high[at] = high[at - 1];
            highScore[at] = highScore[at - 1];
        }
        high[at] = freqHz[i];
        highScore[at] = score[i];
    }
    if (n < FEWEST_PARTIALS)
        return 0;

    const SeriesSearch search (high, n, binHz);
    int most = 0;
    Series note = search.best (most);
    if (most < FEWEST_PARTIALS)
        return 0;
    // A series half or a third as high holds every partial of the note and
    // whatever else lies on its own harmonics between them (a resonance, by
    // chance): the note's is the one two or three times as high, if it
    // leaves out only one.
    for (int k = 2; k <= 3; ++k)
    {
        const Series higher { note.f0 * k, note.stretch * k * k };
        if (const int run = search.runLength (higher); run >= most - 1 && run >= FEWEST_PARTIALS)
        {
            note = higher;
            most = run;
            break;
        }
    }
    for (int k = 2; k <= LOWER_NOTES; ++k)
        if (search.runLength ({ note.f0 / k, note.stretch / (k * k) }) >= most + (most + 1) / 2)
            return 0;

    int from = 0, to = 0;
    search.longestRun (note, from, to);
    double partials[MOST_CANDIDATES];
    int p = 0;
    for (int i = 0; i < n; ++i)
        if (const int h = search.harmonicOf (high[i], note); h >= from && h <= to && h > 0)
            partials[p++] = high[i];
    int marked = 0;
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < p && score[i] >= minScore && ! partial[i]; ++j)
            partial[i] = std::abs (freqHz[i] - partials[j]) <= std::max (SAME_PEAK_BINS * binHz, TOLERANCE * partials[j]);
        marked += partial[i] ? 1 : 0;
    }
    return marked;
}
