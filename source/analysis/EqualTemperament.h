#pragma once

// A fretted guitar plays the pitches of the equal-tempered scale, tuned to
// A = 440 Hz as nearly every guitar is, and its notes' partials gather on
// them: every note's octaves (its 2nd, 4th, 8th, 16th partial) fall on a
// pitch of the scale exactly, the fifths above them (3rd, 6th, 12th) within
// 2 cents. Over a take, the partials of many notes pile up there; a
// resonance, a cabinet's or a room's, sits anywhere.
namespace equal_temperament
{
constexpr double A4_HZ = 440.0;

// How far hz lies from the nearest pitch of the scale, in cents (-50..50).
double centsFromPitch (double hz) noexcept;

// How far a take's steady partials lean toward the scale's pitches: the
// mean of cos (2 pi cents / 100) over them, each weighted (by how often it
// was heard). Near 1 when they sit on the pitches, about 0 when they are
// spread anywhere (a fretless line, a stretched tuning), below 0 when they
// sit between them (a guitar tuned a quarter-tone off A = 440 Hz).
class ScaleLean
{
public:
    void add (double hz, double weight) noexcept;
    double lean() const noexcept { return weights > 0.0 ? towardPitches / weights : 0.0; }

private:
    double towardPitches = 0.0, weights = 0.0;
};
} // namespace equal_temperament
