// Telling one note's partials among a take's candidates by their harmonic
// series: made-up candidates, so each case shows the one thing it is about.
#include "analysis/NotePartials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Candidate
{
    double hz;
    float score = 12.0f;
};

// A string's n-th partial, stretched.
double partialHz (double f0, int n, double stretch = 1.0e-4)
{
    return n * f0 * std::sqrt (1.0 + stretch * n * n);
}

std::vector<bool> marks (const std::vector<Candidate>& candidates, double binHz = 23.4375)
{
    std::vector<float> hz, score;
    for (const auto& c : candidates)
    {
        hz.push_back ((float) c.hz);
        score.push_back (c.score);
    }
    bool partial[64] {};
    const int marked = markOneNotesPartials (hz.data(), score.data(), (int) candidates.size(), 6.5f, binHz, partial);
    std::vector<bool> result (partial, partial + candidates.size());
    EXPECT_EQ (marked, (int) std::count (result.begin(), result.end(), true));
    return result;
}

std::vector<Candidate> notePartials (double f0, int from, int to, float score = 12.0f)
{
    std::vector<Candidate> partials;
    for (int n = from; n <= to; ++n)
        partials.push_back ({ partialHz (f0, n), score });
    return partials;
}
} // namespace

TEST (NotePartials, MarksOneHighNotesPartialsAndNothingBetweenThem)
{
    // G6's 2nd to 7th partials, stretched as a short string's, and a
    // resonance between the 2nd and the 3rd (as high as they stand).
    auto candidates = notePartials (1568.0, 2, 7);
    candidates.push_back ({ 3500.0, 9.0f });
    candidates.push_back ({ 2100.0, 2.0f }); // too low to count, beside nothing
    const auto marked = marks (candidates);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE (marked[i]) << candidates[i].hz;
    EXPECT_FALSE (marked[6]);
    EXPECT_FALSE (marked[7]);

    // Five times G5: on the series an octave down, with all of G6's. The
    // note's own series is the one that leaves it out.
    candidates[6].hz = 5.0 * partialHz (1568.0, 1) / 2.0;
    EXPECT_FALSE (marks (candidates)[6]);

    // A partial's peak read twice, 30 Hz apart (off the series, within two
    // bins of the partial): both are the partial.
    candidates.push_back ({ partialHz (1568.0, 4) + 30.0, 8.0f });
    EXPECT_TRUE (marks (candidates).back());

    // Stretched more, as high on a stiff string: still one note.
    std::vector<Candidate> stiff;
    for (int n = 1; n <= 6; ++n)
        stiff.push_back ({ partialHz (1760.0, n, 1.5e-3) });
    for (const bool m : marks (stiff))
        EXPECT_TRUE (m);
}

TEST (NotePartials, LeavesWhatIsNotOneHighNotesSeries)
{
    const struct
    {
        const char* name;
        std::vector<Candidate> candidates;
    } cases[] = {
        // Three are not enough to tell a series from chance.
        { "three partials", notePartials (3136.0, 1, 3) },
        // A lower note: every other partial lies on the series an octave
        // up, but the note's own holds half as many again.
        { "E5's partials", notePartials (659.3, 3, 14) },
        // Under 700 Hz the partials are many and close; the finder's
        // scatter tells them.
        { "A4's partials", notePartials (440.0, 4, 15) },
        { "scattered peaks", { { 2210.0 }, { 3130.0 }, { 4480.0 }, { 5030.0 }, { 6870.0 }, { 8650.0 }, { 9910.0 } } },
        { "too low to count", notePartials (1396.9, 2, 8, 6.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const bool m : marks (c.candidates))
            EXPECT_FALSE (m);
    }
}
