// The finder on its own, fed the frames it reads of synthetic guitar
// takes: what it must find (one resonance, a high one, one only the attacks
// show, one under a high note picked over and over, a steady whistle; not
// yet a close pair), how wide it reads one, what it must leave alone (the
// notes' partials, a held chord's, one note's picked over and over, a
// body's and a pickup's broad peaks), and the same answer every time.
#include "analysis/FinderFrames.h"
#include "analysis/ResonanceFinder.h"
#include "common/GuitarTakes.h"
#include "dsp/ThreeQuarterResampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

using namespace ozo::test;

namespace
{
// Feeds a take through the finder's frames into a finder, hop by hop.
struct FinderRig
{
    explicit FinderRig (double rate, double memorySeconds = 0.0)
    {
        frames->setSampleRate (rate);
        finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, memorySeconds);
        finder.setSampleRate (frames->frameRate());
    }

    void play (const std::vector<float>& take)
    {
        for (size_t pos = 0; pos + AnalyzerState::HOP_SIZE <= take.size(); pos += AnalyzerState::HOP_SIZE)
            if (frames->push (take.data() + pos, AnalyzerState::HOP_SIZE))
                frames->addTo (finder);
    }

    std::unique_ptr<FinderFrames> frames = std::make_unique<FinderFrames>();
    ResonanceFinder finder;
};

FinderResult findIn (Playing playing, double rate, const std::vector<Resonance>& resonances, double seconds = 15.0)
{
    auto take = guitarTake (playing, rate, seconds);
    for (const auto& r : resonances)
        addResonance (take, rate, r);
    FinderRig rig (rate);
    rig.play (take);
    return rig.finder.find();
}

// A steady whistle of amplitude under a single-note line for 12 s.
FinderResult findWhistleUnderALine (double whistleHz, double rate, float amplitude)
{
    auto take = guitarTake (Playing::line, rate, 12.0);
    const auto whistle = sine (whistleHz, rate, take.size(), amplitude);
    for (size_t i = 0; i < take.size(); ++i)
        take[i] += whistle[i];
    FinderRig rig (rate);
    rig.play (take);
    return rig.finder.find();
}

// Within what the evaluation counts as found: one of the finder's bins, or
// half the resonance's width.
bool foundNear (const FinderResult& result, const Resonance& r, double rate)
{
    const double tolerance = std::max (FinderFrames::frameRateFor (rate) / 2048.0, r.hz / (2.0 * r.q));
    for (int i = 0; i < result.count; ++i)
        if (std::abs (result.found[i].freqHz - r.hz) <= tolerance)
            return true;
    return false;
}

std::string describe (const FinderResult& result)
{
    std::string text = std::to_string (result.count) + " found:";
    for (int i = 0; i < result.count; ++i)
        text += " " + std::to_string (result.found[i].freqHz) + " Hz (+" + std::to_string (result.found[i].boostDb) + " dB, Q "
                + std::to_string (result.found[i].q) + ", " + std::to_string (result.found[i].confidence) + ")";
    return text;
}
} // namespace

TEST (ResonanceFinder, FindsResonancesWhateverIsPlayed)
{
    const struct
    {
        const char* name;
        Playing playing;
        double rate;
        std::vector<Resonance> resonances;
    } cases[] = {
        { "one, under strummed chords", Playing::strums, 44100.0, { { 2600.0, 15.0, 45.0 } } },
        { "one, under strummed chords at 48 kHz", Playing::strums, 48000.0, { { 2600.0, 15.0, 45.0 } } },
        { "a high one", Playing::strums, 48000.0, { { 9600.0, 15.0, 50.0 } } },
        // Short muted notes and string noise between them: only the attacks
        // bring it out, so it reads low, but the rest of the take reads lower.
        { "one only the palm-muted attacks show", Playing::attacks, 48000.0, { { 3300.0, 14.0, 40.0 } } },
        { "one only the attacks show, higher, at 44.1 kHz", Playing::attacks, 44100.0, { { 5000.0, 12.0, 40.0 } } },
        // At the higher rates a host may run at, as at 44.1 and 48 kHz: a
        // narrow one there is less than a bin of 2048 points wide.
        { "a narrow low one, under strummed chords at 96 kHz", Playing::strums, 96000.0, { { 1800.0, 14.0, 50.0 } } },
        { "a narrow one under a single-note line at 88.2 kHz", Playing::line, 88200.0, { { 2000.0, 14.0, 55.0 } } },
        { "a narrow one under a single-note line at 80 kHz", Playing::line, 80000.0, { { 2000.0, 14.0, 55.0 } } },
        // At 64 kHz the analyzer's bins are 31 Hz wide: the finder reads
        // frames of its own at 48.
        { "a narrow low one, under strummed chords at 64 kHz", Playing::strums, 64000.0, { { 1800.0, 14.0, 50.0 } } },
        { "a narrow one under a single-note line at 64 kHz", Playing::line, 64000.0, { { 2000.0, 14.0, 55.0 } } },
        { "a high one at 64 kHz", Playing::strums, 64000.0, { { 9600.0, 15.0, 50.0 } } },
        { "one under strummed chords at 192 kHz", Playing::strums, 192000.0, { { 2600.0, 15.0, 45.0 } } },
        { "one only the attacks show, at 176.4 kHz", Playing::attacks, 176400.0, { { 5000.0, 12.0, 40.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto take = guitarTake (c.playing, c.rate, 15.0);
        for (const auto& r : c.resonances)
            addResonance (take, c.rate, r);
        FinderRig rig (c.rate);
        rig.play (take);
        const auto result = rig.finder.find();
        EXPECT_EQ (result.count, (int) c.resonances.size()) << describe (result);
        for (const auto& r : c.resonances)
            EXPECT_TRUE (foundNear (result, r, c.rate)) << r.hz << " Hz; " << describe (result);
        for (int i = 0; i < result.count; ++i)
        {
            const auto& found = result.found[i];
            EXPECT_GE (found.boostDb, 6.0f) << describe (result);
            EXPECT_GT (found.confidence, 0.0f);
            EXPECT_LE (found.confidence, 1.0f);
            EXPECT_GE (found.q, 10.0f);
            EXPECT_LE (found.q, 100.0f);
        }
        EXPECT_GT (result.frames, 300u);
    }
}

// How wide it reads a resonance: its Q within a factor of 1.5 of the
// filter's, narrow and wide, low and high in the band. (Read 3 dB below the
// peak instead, the wide and the high ones come out nearly twice as narrow
// as they are.)
TEST (ResonanceFinder, ReadsHowWideAResonanceIs)
{
    const struct
    {
        Playing playing;
        double rate;
        Resonance resonance;
    } cases[] = {
        { Playing::strums, 48000.0, { 4500.0, 14.0, 25.0 } }, { Playing::strums, 48000.0, { 4500.0, 14.0, 40.0 } },
        { Playing::strums, 48000.0, { 8000.0, 14.0, 40.0 } }, { Playing::strums, 48000.0, { 8000.0, 14.0, 60.0 } },
        { Playing::line, 44100.0, { 2500.0, 14.0, 25.0 } },   { Playing::line, 44100.0, { 8000.0, 14.0, 40.0 } },
        { Playing::attacks, 48000.0, { 8000.0, 14.0, 40.0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string ((int) c.resonance.hz) + " Hz, Q " + std::to_string ((int) c.resonance.q));
        const auto result = findIn (c.playing, c.rate, { c.resonance });
        ASSERT_EQ (result.count, 1) << describe (result);
        EXPECT_TRUE (foundNear (result, c.resonance, c.rate)) << describe (result);
        EXPECT_GT (result.found[0].q, c.resonance.q / 1.5) << describe (result);
        EXPECT_LT (result.found[0].q, c.resonance.q * 1.5) << describe (result);
    }
}

// What the finder does not do yet (see the README's evaluation): a pair 80 Hz
// apart reads as one peak. Kept here, not run, so the day the finder does,
// the test says so.
TEST (ResonanceFinder, DISABLED_FindsAClosePair)
{
    const std::vector<Resonance> pair { { 3000.0, 13.0, 50.0 }, { 3080.0, 12.0, 50.0 } };
    const auto result = findIn (Playing::strums, 48000.0, pair);
    EXPECT_EQ (result.count, 2) << describe (result);
    for (const auto& r : pair)
        EXPECT_TRUE (foundNear (result, r, 48000.0)) << r.hz << " Hz; " << describe (result);
}

// Under one high note picked over and over for the whole take, a resonance
// between its partials: the partials stay put too, but they lie on the
// note's harmonic series and the resonance does not.
TEST (ResonanceFinder, FindsAResonanceUnderOneHighNotePickedOverAndOver)
{
    const struct
    {
        const char* name;
        double noteHz, rate;
        Resonance resonance;
    } cases[] = {
        { "F6", 1396.9, 48000.0, { 3500.0, 15.0, 40.0 } },
        { "F6, higher up", 1396.9, 44100.0, { 5100.0, 15.0, 40.0 } },
        { "E6", 1318.5, 44100.0, { 3500.0, 15.0, 40.0 } },
        { "B5", 987.8, 44100.0, { 3500.0, 15.0, 40.0 } },
        { "A6 (a harmonic)", 1760.0, 48000.0, { 3500.0, 15.0, 40.0 } },
        { "E6 at 22.05 kHz", 1318.5, 22050.0, { 5100.0, 15.0, 40.0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto take = guitarTake (Playing::repeated, c.rate, 15.0, 7, c.noteHz);
        addResonance (take, c.rate, c.resonance);
        FinderRig rig (c.rate);
        rig.play (take);
        const auto result = rig.finder.find();
        EXPECT_EQ (result.count, 1) << describe (result);
        EXPECT_TRUE (foundNear (result, c.resonance, c.rate)) << describe (result);
    }
}

TEST (ResonanceFinder, FindsAWhistleThatStaysWhileTheNotesMove)
{
    // A steady tone under a moving line, 30 dB below the notes: where it is,
    // to a tenth of a hertz, as narrow as a notch gets.
    for (const double rate : { 44100.0, 48000.0 })
    {
        const auto result = findWhistleUnderALine (6312.7, rate, 0.004f);
        ASSERT_EQ (result.count, 1) << rate << ": " << describe (result);
        EXPECT_NEAR (result.found[0].freqHz, 6312.7f, 0.1f) << rate;
        EXPECT_FLOAT_EQ (result.found[0].q, 100.0f);
        EXPECT_GT (result.found[0].confidence, 0.5f);
    }
}

// A whistle or a resonance a little outside the slots' range reads where
// its highest bin lies inside it, give or take a fraction of a bin:
// reported there, it would be a suggestion no slot can hold (a slot is kept
// within the range). It is reported at the range's end, as Learn would
// lock it.
TEST (ResonanceFinder, ReportsOnlyWithinTheSlotsRange)
{
    const struct
    {
        double whistleHz, rate;
        float reportedHz;
    } cases[] = {
        { 1490.0, 48000.0, 1500.0f },
        { 1497.0, 44100.0, 1500.0f },
        { 12004.0, 48000.0, 12000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.whistleHz) + " Hz at " + std::to_string ((int) c.rate));
        // Louder low in the band, where the line's partials are.
        const auto result = findWhistleUnderALine (c.whistleHz, c.rate, c.whistleHz < 2000.0 ? 0.03f : 0.004f);
        ASSERT_EQ (result.count, 1) << describe (result);
        EXPECT_FLOAT_EQ (result.found[0].freqHz, c.reportedHz) << describe (result);
    }
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE ("a resonance at 12010 Hz at " + std::to_string ((int) rate));
        const auto result = findIn (Playing::strums, rate, { { 12010.0, 15.0, 40.0 } });
        ASSERT_EQ (result.count, 1) << describe (result);
        EXPECT_FLOAT_EQ (result.found[0].freqHz, 12000.0f) << describe (result);
    }
}

TEST (ResonanceFinder, LeavesTheNotesAndBroadPeaksAlone)
{
    const struct
    {
        const char* name;
        Playing playing;
        std::vector<Resonance> broad;
        double repeatedHz = 1396.9;
    } cases[] = {
        { "a single-note line", Playing::line, {} },
        { "strummed chords", Playing::strums, {} },
        { "a held chord, rich in partials", Playing::sustained, {} },
        { "palm-muted attacks", Playing::attacks, {} },
        { "one note picked over and over", Playing::repeated, {} },
        // Its partials few in the band: by their standing alone they are as
        // many resonances.
        { "a harmonic (A6) picked over and over", Playing::repeated, {}, 1760.0 },
        { "a body's broad mode and a pickup's peak", Playing::strums, { { 2500.0, 8.0, 2.0 }, { 4500.0, 6.0, 3.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const double rate : { 22050.0, 44100.0, 48000.0, 64000.0, 96000.0 })
        {
            auto take = guitarTake (c.playing, rate, 15.0, 7, c.repeatedHz);
            for (const auto& r : c.broad)
                addResonance (take, rate, r);
            FinderRig rig (rate);
            rig.play (take);
            const auto result = rig.finder.find();
            EXPECT_EQ (result.count, 0) << rate << ": " << describe (result);
        }
    }
}

TEST (ResonanceFinder, SilenceAndNothingFindNothing)
{
    FinderRig rig (48000.0);
    EXPECT_EQ (rig.finder.find().count, 0);
    rig.play (std::vector<float> (48000 * 5, 0.0f));
    EXPECT_EQ (rig.finder.find().count, 0);
    EXPECT_EQ (rig.finder.find().frames, 0u);
}

TEST (ResonanceFinder, TheSameTakeGivesTheSameAnswer)
{
    const std::vector<Resonance> resonances = { { 3000.0, 12.0, 40.0 }, { 7200.0, 14.0, 45.0 } };
    const auto first = findIn (Playing::strums, 48000.0, resonances);
    const auto second = findIn (Playing::strums, 48000.0, resonances);
    EXPECT_EQ (std::memcmp (&first, &second, sizeof (first)), 0) << describe (first) << " / " << describe (second);

    // A finder used before starts over with setSampleRate, and answers the same.
    auto take = guitarTake (Playing::strums, 48000.0, 15.0);
    for (const auto& r : resonances)
        addResonance (take, 48000.0, r);
    FinderRig rig (48000.0);
    rig.play (guitarTake (Playing::line, 48000.0, 5.0));
    rig.finder.setSampleRate (48000.0);
    rig.frames->setSampleRate (48000.0);
    rig.play (take);
    const auto again = rig.finder.find();
    EXPECT_EQ (std::memcmp (&first, &again, sizeof (first)), 0) << describe (first) << " / " << describe (again);
}

// At 64 kHz the finder reads the playing brought to 48 kHz, a frame every
// hop of 48 kHz samples exactly: the same frames as at 48 kHz, bit for bit,
// whatever lengths the playing comes in.
TEST (ResonanceFinder, ReadsSixtyFourKilohertzAtFortyEightFrameForFrame)
{
    auto take = guitarTake (Playing::strums, 64000.0, 10.0);
    addResonance (take, 64000.0, { 2600.0, 15.0, 45.0 });
    const auto weighed = [] (FinderRig& rig)
    {
        const auto result = rig.finder.find();
        return std::make_pair (result, rig.finder.lastCandidates());
    };
    const auto same = [] (const auto& a, const auto& b)
    {
        return std::memcmp (&a.first, &b.first, sizeof (a.first)) == 0 && std::memcmp (&a.second, &b.second, sizeof (a.second)) == 0;
    };

    ThreeQuarterResampler lowering;
    std::vector<float> lowered (take.size());
    lowered.resize ((size_t) lowering.process (take.data(), (int) take.size(), lowered.data()));
    FinderRig at48 (48000.0);
    at48.play (lowered);
    const auto expected = weighed (at48);
    ASSERT_EQ (expected.first.count, 1) << describe (expected.first);

    FinderRig whole (64000.0);
    whole.play (take);
    EXPECT_TRUE (same (weighed (whole), expected)) << describe (whole.finder.find());

    FinderRig cut (64000.0);
    const int sizes[] = { 1, 3, 512, 100, 7, 511, 2 };
    for (size_t at = 0, i = 0; at < take.size(); ++i)
    {
        const auto n = std::min ((size_t) sizes[i % 7], take.size() - at);
        if (cut.frames->push (take.data() + at, (int) n))
            cut.frames->addTo (cut.finder);
        at += n;
    }
    EXPECT_TRUE (same (weighed (cut), expected)) << describe (cut.finder.find());
}

TEST (ResonanceFinder, ThePedalsMemoryLetsAnOldResonanceGoAndStaysSmall)
{
    // About the last 20 s: a resonance heard a minute ago is gone, the one
    // heard since is there.
    constexpr double rate = 48000.0;
    FinderRig rig (rate, 20.0);
    EXPECT_LE (rig.finder.memoryBytes(), (size_t) 1 << 20);

    auto before = guitarTake (Playing::line, rate, 20.0, 3);
    addResonance (before, rate, { 2600.0, 15.0, 40.0 });
    rig.play (before);
    EXPECT_TRUE (foundNear (rig.finder.find(), { 2600.0, 15.0, 40.0 }, rate)) << describe (rig.finder.find());

    auto after = guitarTake (Playing::line, rate, 60.0, 4);
    addResonance (after, rate, { 5200.0, 15.0, 40.0 });
    rig.play (after);
    const auto result = rig.finder.find();
    EXPECT_TRUE (foundNear (result, { 5200.0, 15.0, 40.0 }, rate)) << describe (result);
    EXPECT_FALSE (foundNear (result, { 2600.0, 15.0, 40.0 }, rate)) << describe (result);
}

TEST (ResonanceFinder, ReportsAPeakOnceWhenTwoCandidatesCentreOnIt)
{
    // Frames made by hand, so the two statistics take different shapes
    // around 3 kHz: in the first 200 frames every bin there is a steady
    // sinusoid (only the noise-like statistic counts them), with two
    // three-bin humps four bins apart; in the next 400 the bins are noise
    // (only the partial-free statistic counts them), a hump between the
    // two. The score then has two maxima three bins apart, both centring
    // within two bins of each other, closer than the frames can tell two
    // peaks apart: one resonance, not two notches on one spot.
    constexpr double rate = 48000.0;
    constexpr int bins = AnalyzerState::FRAME_SIZE / 2, at = 128;
    ResonanceFinder finder;
    finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, 0.0);
    finder.setSampleRate (rate);

    std::vector<float> level (bins), cosine (bins), sine (bins);
    std::uint32_t dice = 12345;
    const auto random = [&dice] { return (float) ((dice = dice * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
    for (int frame = 0; frame < 600; ++frame)
    {
        const bool steady = frame < 200;
        for (int k = 0; k < bins; ++k)
        {
            const int d = k - at;
            float lift = 0.0f;
            if (steady)
                lift = (d >= -2 && d <= 0) || (d >= 4 && d <= 6) ? 10.0f : 0.0f;
            else
                lift = d >= 1 && d <= 3 ? 20.0f : d >= 4 && d <= 8 ? 10.0f : 0.0f;
            level[(size_t) k] = -60.0f + lift + (steady ? 0.0f : 24.0f * (random() - 0.5f));
            const float advance = steady && std::abs (d) <= 20 ? 0.5f : 6.2831853f * random();
            cosine[(size_t) k] = std::cos (advance);
            sine[(size_t) k] = std::sin (advance);
        }
        finder.addFrame (level.data(), cosine.data(), sine.data(), 0, bins);
    }

    const auto result = finder.find();
    constexpr double binHz = rate / AnalyzerState::FRAME_SIZE;
    ASSERT_GE (result.count, 1) << describe (result);
    EXPECT_NEAR (result.found[0].freqHz, (at + 2) * binHz, 1.5 * binHz) << describe (result);
    for (int i = 0; i < result.count; ++i)
        for (int j = i + 1; j < result.count; ++j)
            EXPECT_GE (std::abs (result.found[i].freqHz - result.found[j].freqHz), 2.0 * binHz) << describe (result);
}
