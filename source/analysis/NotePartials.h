#pragma once

// Tells which of a take's candidates are the partials of one note played
// over and over for the whole take: they stay put as a resonance does, and
// stand high in the finder's statistics. They lie on one harmonic series,
// f_n = n f0 sqrt (1 + B n^2) (a string's partials are stretched, B up to
// 0.002 for a short, stiff one), all of its harmonics in a run, where what
// lies on a series by chance is scattered.
//
// Of the count candidates (the first 64 are read, the rest left unmarked),
// those whose score is minScore or more count. When four or more of them
// stand on a run of one series' harmonics (at most one missing between two),
// within 0.4 % or half a bin, of a fundamental of 700 Hz or more, those, and
// the counted candidates within two bins or the same 0.4 % of them (a
// partial's peak read twice), are marked in partial[]. Of two series, one
// two or three times as high as the other, the higher is the note's when it
// leaves out only one of the lower one's (a resonance between the partials,
// on the lower one by chance). Nothing is marked when a fundamental a half,
// a third or a quarter as high puts half as many again on its series: that
// is a lower note, whose partials are many. Returns how many are marked.
// Allocates nothing; the same input gives the same marks on every platform
// (of the C library only sqrt and rounding to a whole number, both exact).
int markOneNotesPartials (const float* freqHz, const float* score, int count, float minScore, double binHz, bool* partial) noexcept;
