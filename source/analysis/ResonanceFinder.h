#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One resonance the finder tells of.
struct FoundResonance
{
    float freqHz = 0.0f;
    float boostDb = 0.0f;    // how far it lifts what passes through it
    float q = 0.0f;          // its width, as a peaking filter's Q
    float confidence = 0.0f; // 0..1
};

// What the finder found, strongest first, as one value.
struct FinderResult
{
    static constexpr int MAX_FOUND = 4;
    FoundResonance found[MAX_FOUND];
    std::int32_t count = 0;
    std::uint32_t frames = 0; // how many frames the statistics were taken from
};

// The candidates find() weighed, strongest statistics first, each with what
// its decision reads, in this order: 0 its score (the lower of the two
// statistics' peaks, in dB over the neighbours), 1 how far it stands over
// the take's typical candidate, 2 the same in scatters (at least 0.3 dB),
// 3 the typical candidate, 4 the scatter, 5 and 6 its narrower and wider
// width in bins; 7 to 31 and 32 to 56 the partial-free and the noise-like
// statistic over the 25 bins around it, each less its score; 57 to 65 the
// share of frames with a partial in the 9 bins around it, 66 to 70 how far
// those partials stood over their neighbours in the 5 around it; 71 and 72
// the share of frames its bin counted in each statistic, 73 and 74 its
// bin's two statistics. Bins outside the band read 0. Kept for a look from
// outside: the tools that learn the decision read them.
struct FinderCandidates
{
    static constexpr int MOST = 12;
    static constexpr int FEATURES = 75;
    float freqHz[MOST] {};
    float features[MOST][FEATURES] {};
    std::int32_t count = 0;
};

// Tells resonances from the notes over a stretch of playing. A resonance
// stays at one frequency while the notes move and lifts whatever passes
// through its band: the noise between the partials, the pick's click, the
// string noise. A note's partials are steady sinusoids while they ring and
// come and go with the notes.
//
// So the finder looks at a bin only when it is not carrying a partial (its
// phase does not advance steadily from frame to frame), and measures how far
// it stands above its neighbours that are not carrying one either; and,
// separately, at frames where the neighbourhood as a whole is noise-like.
// A resonance stands out in both, over many frames. A whistle or a ringing
// tone is the other thing that stays put: a steady sinusoid in nearly every
// frame, at one level, while the notes come and go around it. The
// statistics are running sums per bin, and the decision is taken from them
// alone, so the same frames give the same answer on every run: which of the
// peaks that stand out in both are resonances is read off them by a
// decision learned from examples (DecisionForest.h).
//
// prepare allocates; everything else is free of allocation and locks, for
// the analyzer thread (and the processing thread of an offline render):
// addFrame is a few passes over the bins, find a few more.
class ResonanceFinder
{
public:
    static constexpr double LOW_HZ = 1500.0; // the slots' range
    static constexpr double HIGH_HZ = 12000.0;

    // Sizes everything for frames of frameSize samples, hopSize apart.
    // memorySeconds > 0: older frames fade from the statistics with that
    // time constant (the pedal keeps about the last 20 s); 0: every frame
    // counts alike (a whole take).
    void prepare (int frameSize, int hopSize, double memorySeconds);
    // Picks the bins for a sample rate and starts over.
    void setSampleRate (double sampleRate) noexcept;
    void reset() noexcept;

    // One frame, bins fromBin..toBin-1 filled: magnitudes in dB, and the
    // cosine and sine of each bin's phase advance since the frame before
    // (what the analyzer computes anyway).
    void addFrame (const float* magnitudeDb, const float* cosAdvance, const float* sinAdvance, int fromBin, int toBin) noexcept;

    FinderResult find() noexcept;
    // What the last find() weighed.
    const FinderCandidates& lastCandidates() const noexcept { return candidates; }

    std::size_t memoryBytes() const noexcept;
    std::uint32_t framesHeld() const noexcept { return frames; }

private:
    struct Candidate
    {
        float score, freqHz, narrowWidth, wideWidth;
        int peakBin; // where both statistics' mean peaks
    };

    // A bin's neighbourhood: outerLo..outerHi-1 without innerLo..innerHi-1.
    struct Ring
    {
        int outerLo = 0, outerHi = 0, innerLo = 0, innerHi = 0;
        float perBin = 0.0f; // 1 / the bins it holds
        bool nextThreeStepByOne = false; // the next three bins' rings lie one, two and three bins on from this one
    };

    // The running sums that fade with the memory, one value per bin each.
    std::array<std::vector<float>*, 10> statistics() noexcept
    {
        return { &flatSum, &flatCount, &freeSum, &freeCount, &toneSum, &toneLevel, &toneSquares, &toneCount, &toneCos, &toneSin };
    }
    // Every per-bin vector, to size them and count their memory.
    template <typename Self>
    static auto everyVector (Self& self) noexcept
    {
        return std::array { &self.previousCos, &self.previousSin, &self.flatSum, &self.flatCount, &self.freeSum, &self.freeCount,
                            &self.toneSum, &self.toneLevel, &self.toneSquares, &self.toneCount, &self.toneCos, &self.toneSin,
                            &self.tonal, &self.freeBin, &self.contrast, &self.offsetCos, &self.offsetSin, &self.ownCos, &self.ownSin,
                            &self.sumDb, &self.sumFreeDb, &self.sumFree, &self.sumRough, &self.flatMean, &self.freeMean, &self.score,
                            &self.meanOfBoth };
    }

    void markFreeBins (const float* cosAdvance, const float* sinAdvance, int lo, int hi) noexcept;
    void placeRings (int lo, int hi) noexcept;
    void fade() noexcept;
    void sumBins (const float* magnitudeDb, int lo, int hi) noexcept;
    void accumulate (const float* magnitudeDb, int lo, int hi) noexcept;
    int collectCandidates (Candidate* best, int lo, int hi) const noexcept;
    int leaveOutOneNotesPartials (Candidate* best, int count) const noexcept;
    void addSteadyTones (FinderResult& result, int lo, int hi) const noexcept;
    void describeCandidates (const Candidate* best, int count, float typical, float scatter) noexcept;

    double sampleRate = 48000.0;
    int frameSize = 2048;
    int hopSize = 512;
    double memorySeconds = 0.0;
    int lowBin = 0, highBin = 0; // the band, inclusive
    float forget = 1.0f;         // per frame: 1 keeps everything
    float gateFall = 0.0f;       // dB per frame the loudest level falls by
    float loudestDb = -1000.0f;
    std::uint32_t frames = 0;
    int framesSeen = 0;          // since the last reset, counted or not

    // Per bin, for the life of the statistics.
    std::vector<float> previousCos, previousSin;
    std::vector<float> flatSum, flatCount;   // contrast in noise-like neighbourhoods
    std::vector<float> freeSum, freeCount;   // contrast of free bins against free neighbours
    std::vector<float> toneSum, toneLevel, toneSquares, toneCount; // contrast and level while a steady sinusoid is there
    std::vector<float> toneCos, toneSin;     // its phase advance beyond the bin's own, summed: where in the bin it is
    float heldWeight = 0.0f;                  // counted frames, faded as the sums are
    std::vector<Ring> rings;                 // each bin's, for the band ringsLo..ringsHi
    int ringsLo = -1, ringsHi = -1;

    // Per frame, and for find.
    std::vector<float> tonal;                // 1 or 0, two bins of margin either side
    std::vector<float> freeBin, contrast, offsetCos, offsetSin;
    std::vector<float> ownCos, ownSin; // each bin's own advance in a hop
    std::vector<float> sumDb, sumFreeDb, sumFree, sumRough; // running sums: index k holds bins before k
    std::vector<float> flatMean, freeMean, score, meanOfBoth;
    FinderCandidates candidates;
};
