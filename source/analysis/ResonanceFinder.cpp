#include "analysis/ResonanceFinder.h"

#include "analysis/DecisionForest.h"
#include "analysis/FloatMath.h"
#include "analysis/NotePartials.h"
#include "analysis/PhaseAngle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_FINDER_SSE 1
#else
 #define OZO_FINDER_SSE 0
#endif

namespace
{
// The bins the statistics cover: the slots' range and a margin for the
// neighbourhoods, as far as the frames bring them.
constexpr double BAND_LOW_HZ = 1300.0;
constexpr double BAND_HIGH_HZ = 13000.0;

// A bin's neighbourhood: 12 % of its frequency either side (at least 10
// bins), wider than any boost of Q 20 or more and narrower than a body's or
// a pickup's broad peak; leaving out f/40 either side (at least 2 bins), half
// the width of a Q 20 boost, so the boost is not its own baseline.
constexpr float RING_SHARE = 0.12f;
constexpr int RING_MIN_HALF = 10;
constexpr float GAP_SHARE = 0.025f;
constexpr int GAP_MIN_HALF = 2;

// Frames 40 dB below the loudest so far (silence, the tails of notes) carry
// nothing; in the pedal the loudest level falls by this much over its memory.
constexpr float GATE_DB = 40.0f;
constexpr float SILENT_DB = -90.0f;

// A partial is a steady sinusoid: its phase advances by the same amount hop
// after hop, so the second difference is near zero (for noise it is anywhere
// in 0..pi). 0.25 rad is its limit, compared as a cosine.
const float STEADY_COS = cosFloat (0.25f);
// A partial's main lobe in the Hann window covers its bin and two either side.
constexpr int PARTIAL_HALF_WIDTH = 2;

constexpr float FEWEST_FREE_NEIGHBOURS = 4.0f;
// Noise alone stands about 4.4 dB from its neighbourhood's mean on average;
// partials make it 10 to 15. Below 6 dB a neighbourhood is noise-like.
constexpr float ROUGH_DB = 6.0f;
// More than 25 dB above the neighbours is a partial: no boost is that large.
constexpr float PARTIAL_CONTRAST_DB = 25.0f;
// Frames a bin needs in a statistic before its mean is trusted.
constexpr float FEWEST_FRAMES = 8.0f;

// The decision. The twelve best peaks of both statistics are the candidates.
// Hand-set limits tell a resonance by standing: at least 6.5 dB above its
// neighbours as the statistics read it (they read low; lower limits let the
// partials of an often repeated note through) and 3 dB above the take's
// typical candidate (ranks 3 to 12), which is what tells it from the
// instrument's own narrow peaks; and it is wider than a partial: 1.8 bins at
// 3 dB down, where a partial's main lobe is 1.44. On our evaluation takes
// nearly a third of what passes them is not a resonance. A decision learned
// from examples (DecisionForest.h) reads more: the shape of both statistics
// over the bins around a candidate, how often they carry a partial, its
// width and standing. A candidate is taken when the learned odds reach
// 0.405 (a chance of 0.6), or -0.5 for one the limits pass as well: one
// pick in eight elsewhere on those takes, and a few more resonances found
// (see the README).
constexpr int CANDIDATES_KEPT = FinderCandidates::MOST; // each with its row of features
constexpr double RESONANCE_LOG_ODDS = 0.405;
constexpr double WITHIN_LIMITS_LOG_ODDS = -0.5;
constexpr float ABSOLUTE_DB = 6.5f;
constexpr float RELATIVE_DB = 3.0f;
constexpr float NARROWEST_BINS = 1.8f;
// On a take whose candidates all stand low (short, muted notes with string
// noise between them, where the statistics read mostly the noise), a
// resonance that only the attacks bring out reads under 6.5 dB. There it is
// enough to stand 5 dB above the neighbours, so long as it stands 4.5 dB
// above the typical candidate: the limit eases with the typical candidate.
constexpr float QUIET_ABSOLUTE_DB = 5.0f;
constexpr float QUIET_RELATIVE_DB = 4.5f;
// On a take whose candidates are scattered widely (a note repeated for the
// whole take, all of its partials standing high), standing out of the
// typical candidate is nothing out of the way: there a resonance must stand
// out of the others by this many times their own scatter (the median
// distance of ranks 3 to 12 from the typical candidate) as well, whichever
// way it is taken.
constexpr float SCATTERS_ABOVE_TYPICAL = 2.5f;
// Both statistics read a boost about 4.5 dB low (they average its skirts in).
constexpr float BOOST_READS_LOW_DB = 4.5f;
constexpr float LOWEST_Q = 10.0f, HIGHEST_Q = 100.0f;
// Candidates closer than this are one peak, reported once.
constexpr double SAME_PEAK_BINS = 2.0;

// A steady tone: a sinusoid in 90 % of the frames or more, standing 10 dB
// or more above its neighbours on average, its own level varying by 3 dB or
// less (a held note's partials fade and are struck again, a whistle stays).
// It is as narrow as a notch gets.
constexpr float TONE_SHARE = 0.9f;
constexpr float TONE_CONTRAST_DB = 10.0f;
constexpr float TONE_SPREAD_DB = 3.0f;
constexpr int TONE_HALF_WIDTH = 2;

constexpr std::uint32_t FRAMES_PER_FADE = 16;
static_assert ((FRAMES_PER_FADE & (FRAMES_PER_FADE - 1)) == 0, "faded by squaring");

// Width in bins of the peak of m at bin i where it falls to level,
// interpolated between the bins either side of each crossing (not beyond
// lo..hi).
float widthAtLevel (const float* m, int i, float level, int lo, int hi) noexcept
{
    int l = i, r = i;
    while (l > lo && m[l - 1] > level)
        --l;
    while (r < hi && m[r + 1] > level)
        ++r;
    const float left = l > lo ? (float) l - (m[l] - level) / std::max (m[l] - m[l - 1], 1.0e-6f) : (float) l;
    const float right = r < hi ? (float) r + (m[r] - level) / std::max (m[r] - m[r + 1], 1.0e-6f) : (float) r;
    return right - left;
}

// The same 3 dB below its value at bin i.
float widthBelowPeak (const float* m, int i, int lo, int hi) noexcept
{
    return widthAtLevel (m, i, m[i] - 3.0f, lo, hi);
}

int argmaxOfThree (const float* m, int centre) noexcept
{
    int best = centre - 1;
    for (int k = centre; k <= centre + 1; ++k)
        if (m[k] > m[best])
            best = k;
    return best;
}

// Where a report goes: a peak read between bins may lie a little outside
// the slots' range, where its bin is not; it is reported at the range's
// end, as Learn locks one there.
float inSlotsRange (double hz) noexcept
{
    return (float) std::clamp (hz, ResonanceFinder::LOW_HZ, ResonanceFinder::HIGH_HZ);
}

// The median of n values already in order (either way round).
float medianOfOrdered (const float* v, int n) noexcept
{
    return n % 2 == 1 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

// The fading is arithmetic of its own rather than the C library's exp and
// pow, which round otherwise now and then on other platforms: e^a for the
// small a of a frame's share of the memory (|a| < 0.01: the series to a^6
// is exact to a double's last bits), and x^n for n a power of two, by
// squaring.
double expOfSmall (double a) noexcept
{
    return 1.0 + a * (1.0 + a * (1.0 / 2.0 + a * (1.0 / 6.0 + a * (1.0 / 24.0 + a * (1.0 / 120.0 + a / 720.0)))));
}

double powerOfTwoPower (float x, std::uint32_t n) noexcept
{
    double power = x;
    for (std::uint32_t p = 1; p < n; p *= 2)
        power *= power;
    return power;
}
} // namespace

void ResonanceFinder::prepare (int size, int hop, double memory)
{
    frameSize = size;
    hopSize = hop;
    memorySeconds = memory;
    const auto bins = (size_t) (size / 2);
    for (auto* v : everyVector (*this))
        v->assign (bins, 0.0f);
    // Running sums hold one more (index k: the bins before k).
    for (auto* v : { &sumDb, &sumFreeDb, &sumFree, &sumRough })
        v->assign (bins + 1, 0.0f);
    tonal.assign (bins + 2 * PARTIAL_HALF_WIDTH, 0.0f);
    rings.assign (bins, Ring {});
    for (size_t k = 0; k < bins; ++k)
    {
        const int quarterTurns = (int) (k % 4);
        ownCos[k] = quarterTurns == 0 ? 1.0f : quarterTurns == 2 ? -1.0f : 0.0f;
        ownSin[k] = quarterTurns == 1 ? 1.0f : quarterTurns == 3 ? -1.0f : 0.0f;
    }
    ringsLo = ringsHi = -1;
    setSampleRate (sampleRate);
}

void ResonanceFinder::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    const double binHz = rate / frameSize;
    lowBin = std::max (1, (int) (BAND_LOW_HZ / binHz));
    highBin = std::min (frameSize / 2 - 1, (int) (BAND_HIGH_HZ / binHz));
    const double framesPerSecond = rate / hopSize;
    forget = memorySeconds > 0.0 ? (float) expOfSmall (-1.0 / (framesPerSecond * memorySeconds)) : 1.0f;
    gateFall = memorySeconds > 0.0 ? (float) (GATE_DB / (framesPerSecond * memorySeconds)) : 0.0f;
    reset();
}

void ResonanceFinder::reset() noexcept
{
    for (auto* v : statistics())
        std::fill (v->begin(), v->end(), 0.0f);
    for (auto* v : { &previousCos, &previousSin })
        std::fill (v->begin(), v->end(), 0.0f);
    heldWeight = 0.0f;
    loudestDb = -1000.0f;
    frames = 0;
    framesSeen = 0;
}

void ResonanceFinder::addFrame (const float* magnitudeDb, const float* cosAdvance, const float* sinAdvance, int fromBin, int toBin) noexcept
{
    const int lo = std::max (fromBin, lowBin);
    const int hi = std::min (toBin - 1, highBin);
    if (hi - lo < 2 * RING_MIN_HALF)
        return;

    markFreeBins (cosAdvance, sinAdvance, lo, hi);
    sumBins (magnitudeDb, lo, hi);
    ++framesSeen;

    const float levelDb = sumDb[(size_t) hi + 1] / (float) (hi - lo + 1);
    loudestDb = std::max (levelDb, loudestDb - gateFall);

    // The third frame is the first whose phases have a second difference.
    if (framesSeen < 3 || levelDb < loudestDb - GATE_DB || levelDb < SILENT_DB)
        return;

    accumulate (magnitudeDb, lo, hi);
    ++frames;
}

void ResonanceFinder::markFreeBins (const float* cosAdvance, const float* sinAdvance, int lo, int hi) noexcept
{
    // Without branches, so it runs several bins to an instruction.
    int k = lo;
#if OZO_FINDER_SSE
    for (; k + 3 <= hi; k += 4)
    {
        const auto i = (size_t) k;
        const __m128 x = _mm_loadu_ps (cosAdvance + k), y = _mm_loadu_ps (sinAdvance + k);
        const __m128 change = _mm_add_ps (_mm_mul_ps (x, _mm_loadu_ps (previousCos.data() + i)), _mm_mul_ps (y, _mm_loadu_ps (previousSin.data() + i)));
        _mm_storeu_ps (tonal.data() + i + PARTIAL_HALF_WIDTH, _mm_and_ps (_mm_cmpgt_ps (change, _mm_set1_ps (STEADY_COS)), _mm_set1_ps (1.0f)));
        _mm_storeu_ps (previousCos.data() + i, x);
        _mm_storeu_ps (previousSin.data() + i, y);
        const __m128 own = _mm_loadu_ps (ownCos.data() + i), ownS = _mm_loadu_ps (ownSin.data() + i);
        _mm_storeu_ps (offsetCos.data() + i, _mm_add_ps (_mm_mul_ps (x, own), _mm_mul_ps (y, ownS)));
        _mm_storeu_ps (offsetSin.data() + i, _mm_sub_ps (_mm_mul_ps (y, own), _mm_mul_ps (x, ownS)));
    }
#endif
    for (; k <= hi; ++k)
    {
        const auto i = (size_t) k;
        const float x = cosAdvance[k], y = sinAdvance[k];
        // cos of the change in phase advance: cos (a - b) from both sides' cos and sin.
        tonal[i + PARTIAL_HALF_WIDTH] = x * previousCos[i] + y * previousSin[i] > STEADY_COS ? 1.0f : 0.0f;
        previousCos[i] = x;
        previousSin[i] = y;
        // The advance beyond the bin's own (k quarter turns: a hop is a
        // quarter of a frame), turned back by the bin's own.
        offsetCos[i] = x * ownCos[i] + y * ownSin[i];
        offsetSin[i] = y * ownCos[i] - x * ownSin[i];
    }
    // Free: no steady bin within a partial's main lobe. The bins beyond the
    // band count as not steady.
    for (int d = 1; d <= PARTIAL_HALF_WIDTH; ++d)
        tonal[(size_t) (lo - d + PARTIAL_HALF_WIDTH)] = tonal[(size_t) (hi + d + PARTIAL_HALF_WIDTH)] = 0.0f;
    const float* steady = tonal.data() + PARTIAL_HALF_WIDTH; // steady[k] is bin k's
    k = lo;
#if OZO_FINDER_SSE
    // Sums of ones and zeros: exact in any order.
    for (; k + 3 <= hi; k += 4)
    {
        __m128 near = _mm_setzero_ps();
        for (int d = -PARTIAL_HALF_WIDTH; d <= PARTIAL_HALF_WIDTH; ++d)
            near = _mm_add_ps (near, _mm_loadu_ps (steady + k + d));
        _mm_storeu_ps (freeBin.data() + k, _mm_and_ps (_mm_cmplt_ps (near, _mm_set1_ps (0.5f)), _mm_set1_ps (1.0f)));
    }
#endif
    for (; k <= hi; ++k)
    {
        float near = 0.0f;
        for (int d = -PARTIAL_HALF_WIDTH; d <= PARTIAL_HALF_WIDTH; ++d)
            near += steady[k + d];
        freeBin[(size_t) k] = near < 0.5f ? 1.0f : 0.0f;
    }
}

void ResonanceFinder::placeRings (int lo, int hi) noexcept
{
    if (lo == ringsLo && hi == ringsHi)
        return;
    ringsLo = lo;
    ringsHi = hi;
    for (int k = lo; k <= hi; ++k)
    {
        auto& ring = rings[(size_t) k];
        const int half = std::max (RING_MIN_HALF, (int) std::nearbyint (RING_SHARE * (float) k));
        const int gap = std::max (GAP_MIN_HALF, (int) std::nearbyint (GAP_SHARE * (float) k)); // half to even
        ring.outerLo = std::max (lo, k - half);
        ring.outerHi = std::min (hi + 1, k + half + 1);
        ring.innerLo = std::max (lo, k - gap);
        ring.innerHi = std::min (hi + 1, k + gap + 1);
        ring.perBin = 1.0f / (float) ((ring.outerHi - ring.outerLo) - (ring.innerHi - ring.innerLo));
    }
    for (int k = lo; k <= hi; ++k)
    {
        auto& ring = rings[(size_t) k];
        ring.nextThreeStepByOne = k + 3 <= hi;
        for (int j = 1; j <= 3 && ring.nextThreeStepByOne; ++j)
        {
            const auto& next = rings[(size_t) (k + j)];
            ring.nextThreeStepByOne = next.outerLo == ring.outerLo + j && next.outerHi == ring.outerHi + j && next.innerLo == ring.innerLo + j
                                      && next.innerHi == ring.innerHi + j;
        }
    }
}

void ResonanceFinder::fade() noexcept
{
    // The statistics fade in steps of FRAMES_PER_FADE frames: the same
    // memory, a sixteenth of the work.
    const float step = (float) powerOfTwoPower (forget, FRAMES_PER_FADE);
    heldWeight *= step;
    for (auto* v : statistics())
        for (int k = ringsLo; k <= ringsHi; ++k)
            (*v)[(size_t) k] *= step;
}

void ResonanceFinder::sumBins (const float* magnitudeDb, int lo, int hi) noexcept
{
    // Running sums from lo: a neighbourhood's sum is four look-ups. (Kept in
    // registers as they run: read back from memory, each sum would wait for
    // its own store.)
    float db = 0.0f, freeDb = 0.0f, free = 0.0f;
    sumDb[(size_t) lo] = sumFreeDb[(size_t) lo] = sumFree[(size_t) lo] = sumRough[(size_t) lo] = 0.0f;
    for (int k = lo; k <= hi; ++k)
    {
        const auto i = (size_t) k;
        db += magnitudeDb[k];
        freeDb += magnitudeDb[k] * freeBin[i];
        free += freeBin[i];
        sumDb[i + 1] = db;
        sumFreeDb[i + 1] = freeDb;
        sumFree[i + 1] = free;
    }
}

void ResonanceFinder::accumulate (const float* magnitudeDb, int lo, int hi) noexcept
{
    placeRings (lo, hi);
    if (forget < 1.0f && frames % FRAMES_PER_FADE == 0)
        fade();
    heldWeight += 1.0f;

    const auto ringSum = [] (const std::vector<float>& sums, const Ring& r) noexcept
    {
        return sums[(size_t) r.outerHi] - sums[(size_t) r.outerLo] - (sums[(size_t) r.innerHi] - sums[(size_t) r.innerLo]);
    };

#if OZO_FINDER_SSE
    // Four bins at a time where the loops below run them: the same
    // operations in the same order as one bin at a time, so the same bits.
    // Where the four bins' rings each lie one bin on from the one before
    // (most of them), each bound of theirs is a run of four sums; elsewhere
    // the sums are gathered.
    const auto ringSums = [this] (const std::vector<float>& sums, int k) noexcept
    {
        const Ring* r = rings.data() + k;
        const float* v = sums.data();
        if (r->nextThreeStepByOne)
            return _mm_sub_ps (_mm_sub_ps (_mm_loadu_ps (v + r->outerHi), _mm_loadu_ps (v + r->outerLo)),
                               _mm_sub_ps (_mm_loadu_ps (v + r->innerHi), _mm_loadu_ps (v + r->innerLo)));
        const auto at = [r, v] (int Ring::*bound) noexcept
        { return _mm_setr_ps (v[r[0].*bound], v[r[1].*bound], v[r[2].*bound], v[r[3].*bound]); };
        return _mm_sub_ps (_mm_sub_ps (at (&Ring::outerHi), at (&Ring::outerLo)), _mm_sub_ps (at (&Ring::innerHi), at (&Ring::innerLo)));
    };
    const auto perBin = [this] (int k) noexcept
    {
        const Ring* r = rings.data() + k;
        return _mm_setr_ps (r[0].perBin, r[1].perBin, r[2].perBin, r[3].perBin);
    };
    const __m128 one = _mm_set1_ps (1.0f);
#endif

    int k = lo;
#if OZO_FINDER_SSE
    for (; k + 3 <= hi; k += 4)
        _mm_storeu_ps (contrast.data() + k, _mm_sub_ps (_mm_loadu_ps (magnitudeDb + k), _mm_mul_ps (ringSums (sumDb, k), perBin (k))));
#endif
    for (; k <= hi; ++k)
        contrast[(size_t) k] = magnitudeDb[k] - ringSum (sumDb, rings[(size_t) k]) * rings[(size_t) k].perBin;

    float rough = 0.0f;
    for (k = lo; k <= hi; ++k)
    {
        const auto i = (size_t) k;
        rough += std::abs (contrast[i]);
        sumRough[i + 1] = rough;
    }

    // Each statistic takes a bin's value times 1 or 0: no branches to mispredict.
    k = lo;
#if OZO_FINDER_SSE
    for (; k + 3 <= hi; k += 4)
    {
        const auto i = (size_t) k;
        const auto add = [i] (std::vector<float>& sum, __m128 value) noexcept
        { _mm_storeu_ps (sum.data() + i, _mm_add_ps (_mm_loadu_ps (sum.data() + i), value)); };
        const __m128 c = _mm_loadu_ps (contrast.data() + i), level = _mm_loadu_ps (magnitudeDb + k);

        const __m128 t = _mm_loadu_ps (tonal.data() + i + PARTIAL_HALF_WIDTH);
        add (toneSum, _mm_mul_ps (t, c));
        add (toneLevel, _mm_mul_ps (t, level));
        add (toneSquares, _mm_mul_ps (_mm_mul_ps (t, level), level));
        add (toneCos, _mm_mul_ps (t, _mm_loadu_ps (offsetCos.data() + i)));
        add (toneSin, _mm_mul_ps (t, _mm_loadu_ps (offsetSin.data() + i)));
        add (toneCount, t);

        const __m128 flatNeighbourhood = _mm_cmplt_ps (_mm_mul_ps (ringSums (sumRough, k), perBin (k)), _mm_set1_ps (ROUGH_DB));
        const __m128 flat = _mm_and_ps (_mm_and_ps (_mm_cmplt_ps (c, _mm_set1_ps (PARTIAL_CONTRAST_DB)), flatNeighbourhood), one);
        add (flatSum, _mm_mul_ps (flat, c));
        add (flatCount, flat);

        // max (n, 1) is std::max (n, 1.0f): n is never NaN.
        const __m128 freeNeighbours = ringSums (sumFree, k);
        const __m128 freeContrast = _mm_sub_ps (level, _mm_div_ps (ringSums (sumFreeDb, k), _mm_max_ps (freeNeighbours, one)));
        const __m128 counted = _mm_and_ps (_mm_cmpgt_ps (_mm_loadu_ps (freeBin.data() + i), _mm_setzero_ps()),
                                           _mm_and_ps (_mm_cmpge_ps (freeNeighbours, _mm_set1_ps (FEWEST_FREE_NEIGHBOURS)),
                                                       _mm_cmplt_ps (freeContrast, _mm_set1_ps (PARTIAL_CONTRAST_DB))));
        const __m128 counts = _mm_and_ps (counted, one);
        add (freeSum, _mm_mul_ps (counts, freeContrast));
        add (freeCount, counts);
    }
#endif
    for (; k <= hi; ++k)
    {
        const auto i = (size_t) k;
        const auto& ring = rings[i];
        const float c = contrast[i], level = magnitudeDb[k];

        const float t = tonal[i + PARTIAL_HALF_WIDTH];
        toneSum[i] += t * c;
        toneLevel[i] += t * level;
        toneSquares[i] += t * level * level;
        toneCos[i] += t * offsetCos[i];
        toneSin[i] += t * offsetSin[i];
        toneCount[i] += t;

        const float flat = c < PARTIAL_CONTRAST_DB && ringSum (sumRough, ring) * ring.perBin < ROUGH_DB ? 1.0f : 0.0f;
        flatSum[i] += flat * c;
        flatCount[i] += flat;

        const float freeNeighbours = ringSum (sumFree, ring);
        const float freeContrast = level - ringSum (sumFreeDb, ring) / std::max (freeNeighbours, 1.0f);
        const float counts = freeBin[i] > 0.0f && freeNeighbours >= FEWEST_FREE_NEIGHBOURS && freeContrast < PARTIAL_CONTRAST_DB ? 1.0f : 0.0f;
        freeSum[i] += counts * freeContrast;
        freeCount[i] += counts;
    }
}

int ResonanceFinder::collectCandidates (Candidate* best, int lo, int hi) const noexcept
{
    const double binHz = sampleRate / frameSize;
    int count = 0;
    for (int k = lo + 3; k <= hi - 3; ++k)
    {
        const double hz = k * binHz;
        if (hz < LOW_HZ || hz > HIGH_HZ)
            continue;
        const float s = score[(size_t) k];
        if (! (s > score[(size_t) k - 1]) || s < *std::max_element (score.begin() + k - 2, score.begin() + k + 3))
            continue;

        // Where: the peak of both statistics' mean, between bins.
        const int j = argmaxOfThree (meanOfBoth.data(), k);
        const float a = meanOfBoth[(size_t) j - 1], b = meanOfBoth[(size_t) j], c = meanOfBoth[(size_t) j + 1];
        const float curve = a - 2.0f * b + c;
        const float offset = curve < 0.0f ? std::clamp (0.5f * (a - c) / curve, -0.5f, 0.5f) : 0.0f;

        const float flatWidth = widthBelowPeak (flatMean.data(), argmaxOfThree (flatMean.data(), k), lo, hi);
        const float freeWidth = widthBelowPeak (freeMean.data(), argmaxOfThree (freeMean.data(), k), lo, hi);
        const Candidate candidate { s, (float) (((double) j + offset) * binHz), std::min (flatWidth, freeWidth),
                                    std::max (flatWidth, freeWidth), j };

        // The best CANDIDATES_KEPT by score; an equal score keeps the lower one first.
        int at = count;
        while (at > 0 && best[at - 1].score < s)
            --at;
        if (at >= CANDIDATES_KEPT)
            continue;
        for (int m = std::min (count, CANDIDATES_KEPT - 1); m > at; --m)
            best[m] = best[m - 1];
        best[at] = candidate;
        count = std::min (count + 1, CANDIDATES_KEPT);
    }
    return count;
}

FinderResult ResonanceFinder::find() noexcept
{
    FinderResult result;
    result.frames = frames;
    candidates.count = 0;
    const int lo = lowBin, hi = highBin;
    if (frames == 0 || hi - lo < 8)
        return result;

    for (int k = lo; k <= hi; ++k)
    {
        const auto i = (size_t) k;
        flatMean[i] = flatCount[i] >= FEWEST_FRAMES ? flatSum[i] / flatCount[i] : 0.0f;
        freeMean[i] = freeCount[i] >= FEWEST_FRAMES ? freeSum[i] / freeCount[i] : 0.0f;
        meanOfBoth[i] = 0.5f * (flatMean[i] + freeMean[i]);
    }
    // Both must agree, give or take a bin.
    for (int k = lo; k <= hi; ++k)
    {
        const int from = std::max (lo, k - 1), to = std::min (hi, k + 1);
        const float flat = *std::max_element (flatMean.begin() + from, flatMean.begin() + to + 1);
        const float free = *std::max_element (freeMean.begin() + from, freeMean.begin() + to + 1);
        score[(size_t) k] = std::min (flat, free);
    }

    // One high note picked over and over for the whole take: its partials
    // stand high in both statistics, and where the band holds only four to
    // six of them (a note from about A6 up at 44.1 kHz, from E6 at
    // 22.05 kHz) they are too few for the scatter below to tell, the
    // typical candidate falling among the quiet ones: each would read as a
    // resonance. Those that stand as high as a resonance must and lie on
    // the note's harmonic series are weighed no further, nor counted in the
    // typical candidate.
    Candidate best[CANDIDATES_KEPT];
    const int count = leaveOutOneNotesPartials (best, collectCandidates (best, lo, hi));

    // The take's typical candidate: the median of ranks 3 to 12, how widely
    // they scatter about it, and the limits that ease with it (with two
    // candidates or fewer there is no typical one).
    float typical = 0.0f, scatter = 0.0f, absolute = ABSOLUTE_DB, relative = RELATIVE_DB;
    if (count > 2)
    {
        // best is in order, strongest first: its middle is the median.
        const int n = count - 2;
        float scores[CANDIDATES_KEPT], distance[CANDIDATES_KEPT];
        for (int i = 0; i < n; ++i)
            scores[i] = best[i + 2].score;
        typical = medianOfOrdered (scores, n);
        absolute = std::clamp (typical + QUIET_RELATIVE_DB, QUIET_ABSOLUTE_DB, ABSOLUTE_DB);
        for (int i = 0; i < n; ++i)
            distance[i] = std::abs (scores[i] - typical);
        std::sort (distance, distance + n);
        scatter = medianOfOrdered (distance, n);
        relative = std::max (RELATIVE_DB, SCATTERS_ABOVE_TYPICAL * scatter);
    }

    describeCandidates (best, count, typical, scatter);

    // Steady tones first: one also lifts its neighbourhood's statistics, and
    // its phase tells where it is far better than their shape does.
    addSteadyTones (result, lo, hi);
    const int tones = result.count;

    // The rest by what the learned decision reads in each, most likely first
    // (equal odds keep the stronger statistics first). One that does not
    // stand out of the scatter is not weighed at: half of them, usually. By
    // insertion: a library's stable sort may take memory.
    const double binHz = sampleRate / frameSize;
    double odds[CANDIDATES_KEPT];
    int order[CANDIDATES_KEPT];
    for (int i = 0; i < count; ++i)
    {
        const bool outOfScatter = count <= 2 || best[i].score - typical >= SCATTERS_ABOVE_TYPICAL * scatter;
        odds[i] = outOfScatter ? resonanceLogOdds (candidates.features[i]) : -std::numeric_limits<double>::infinity();
        int at = i;
        for (; at > 0 && odds[order[at - 1]] < odds[i]; --at)
            order[at] = order[at - 1];
        order[at] = i;
    }
    for (int n = 0; n < count && result.count < FinderResult::MAX_FOUND; ++n)
    {
        const auto& c = best[order[n]];
        const double likely = odds[order[n]];
        const bool withinLimits = c.score >= absolute && c.score - typical >= relative && c.narrowWidth >= NARROWEST_BINS;
        const double limit = withinLimits ? WITHIN_LIMITS_LOG_ODDS : RESONANCE_LOG_ODDS;
        if (likely < limit)
            continue;
        bool tone = false;
        for (int t = 0; t < tones; ++t)
            tone = tone || std::abs (result.found[t].freqHz - c.freqHz) <= std::max ((float) binHz, c.freqHz / 150.0f) * 2.0f;
        // Two candidates a few bins apart can both centre on the one peak
        // between them. Closer than two bins (half the window's main lobe)
        // the frames cannot tell two peaks apart, and a second report would
        // put a second notch on the first.
        bool again = false;
        for (int f = tones; f < result.count; ++f)
            again = again || std::abs (result.found[f].freqHz - c.freqHz) < (float) (SAME_PEAK_BINS * binHz);
        if (tone || again)
            continue;
        auto& found = result.found[result.count++];
        found.freqHz = inSlotsRange (c.freqHz);
        found.boostDb = c.score + BOOST_READS_LOW_DB;
        // Its width where both statistics' mean falls to half its height in
        // dB, as a peaking filter's Q has its width at half its boost.
        const float halfWidth = widthAtLevel (meanOfBoth.data(), c.peakBin, 0.5f * meanOfBoth[(size_t) c.peakBin], lo, hi);
        found.q = std::clamp ((float) (c.freqHz / (std::max (halfWidth, 1.0f) * binHz)), LOWEST_Q, HIGHEST_Q);
        // A half at its limit, all of it two log-odds above.
        found.confidence = (float) std::clamp (0.5 + 0.25 * (likely - limit), 0.0, 1.0);
    }
    return result;
}

int ResonanceFinder::leaveOutOneNotesPartials (Candidate* best, int count) const noexcept
{
    float freqHz[CANDIDATES_KEPT], scores[CANDIDATES_KEPT];
    bool partial[CANDIDATES_KEPT];
    for (int i = 0; i < count; ++i)
    {
        freqHz[i] = best[i].freqHz;
        scores[i] = best[i].score;
    }
    if (markOneNotesPartials (freqHz, scores, count, ABSOLUTE_DB, sampleRate / frameSize, partial) == 0)
        return count;
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (! partial[i])
            best[kept++] = best[i];
    return kept;
}

void ResonanceFinder::describeCandidates (const Candidate* best, int count, float typical, float scatter) noexcept
{
    const double binHz = sampleRate / frameSize;
    const float held = std::max (heldWeight, 1.0f);
    const auto at = [this] (const std::vector<float>& v, int k) noexcept { return k >= lowBin && k <= highBin ? v[(size_t) k] : 0.0f; };
    candidates.count = count;
    for (int i = 0; i < count; ++i)
    {
        const auto& c = best[i];
        float* f = candidates.features[i];
        const int k = (int) std::lround ((double) c.freqHz / binHz);
        candidates.freqHz[i] = c.freqHz;
        f[0] = c.score;
        f[1] = c.score - typical;
        f[2] = (c.score - typical) / std::max (scatter, 0.3f);
        f[3] = typical;
        f[4] = scatter;
        f[5] = c.narrowWidth;
        f[6] = c.wideWidth;
        for (int d = -12; d <= 12; ++d)
        {
            f[19 + d] = at (freeMean, k + d) - c.score;
            f[44 + d] = at (flatMean, k + d) - c.score;
        }
        for (int d = -4; d <= 4; ++d)
            f[61 + d] = at (toneCount, k + d) / held;
        for (int d = -2; d <= 2; ++d)
        {
            const float n = at (toneCount, k + d);
            f[68 + d] = n > 0.0f ? at (toneSum, k + d) / n : 0.0f;
        }
        f[71] = at (freeCount, k) / held;
        f[72] = at (flatCount, k) / held;
        f[73] = at (freeMean, k);
        f[74] = at (flatMean, k);
    }
}

void ResonanceFinder::addSteadyTones (FinderResult& result, int lo, int hi) const noexcept
{
    const double binHz = sampleRate / frameSize;
    const auto meanAt = [this] (int k) { return toneCount[(size_t) k] > 0.0f ? toneSum[(size_t) k] / toneCount[(size_t) k] : 0.0f; };
    const auto spreadAt = [this] (int k)
    {
        const auto i = (size_t) k;
        const float level = toneLevel[i] / toneCount[i];
        return std::sqrt (std::max (0.0f, toneSquares[i] / toneCount[i] - level * level));
    };
    const auto isTone = [&] (int k)
    {
        const auto i = (size_t) k;
        if (toneCount[i] < TONE_SHARE * heldWeight || toneCount[i] < FEWEST_FRAMES)
            return false;
        return meanAt (k) >= TONE_CONTRAST_DB && spreadAt (k) <= TONE_SPREAD_DB;
    };

    for (int k = lo + 1; k < hi && result.count < FinderResult::MAX_FOUND; ++k)
    {
        const double hz = k * binHz;
        if (hz < LOW_HZ || hz > HIGH_HZ || ! isTone (k))
            continue;
        // The middle of its main lobe: the bin that stands highest nearby.
        bool highest = true;
        for (int d = std::max (lo, k - TONE_HALF_WIDTH); d <= std::min (hi, k + TONE_HALF_WIDTH); ++d)
            highest = highest && (d == k || meanAt (d) < meanAt (k) || (meanAt (d) == meanAt (k) && d > k));
        if (! highest)
            continue;

        // Where in the bin: the mean phase advance beyond the bin's own,
        // a quarter turn for each bin away (a hop is a quarter of a frame).
        const float b = meanAt (k);
        const double turns = (double) phaseAngle (toneSin[(size_t) k], toneCos[(size_t) k]) / (2.0 * 3.14159265358979323846);
        const double offset = std::clamp (4.0 * turns, -1.0, 1.0);
        const auto freqHz = (float) (((double) k + offset) * binHz);

        const float spread = spreadAt (k);
        auto& found = result.found[result.count++];
        found.freqHz = inSlotsRange (freqHz);
        found.boostDb = b;
        found.q = HIGHEST_Q;
        found.confidence = std::clamp (0.5f + (b - TONE_CONTRAST_DB) / 20.0f, 0.0f, 1.0f) * std::clamp (1.5f - spread / TONE_SPREAD_DB, 0.0f, 1.0f);
    }
}

std::size_t ResonanceFinder::memoryBytes() const noexcept
{
    std::size_t bytes = rings.capacity() * sizeof (Ring);
    for (const auto* v : everyVector (*this))
        bytes += v->capacity() * sizeof (float);
    return bytes;
}
