#pragma once

// The finder's decision, learned from examples: an ensemble of small
// decision trees over what FinderCandidates holds for one candidate, trained
// by tools/evalset/train_decision.py on evaluation takes of its own drawing
// (never the sets its figures are measured on). Its answer is how strongly
// the candidate reads as a resonance, as log-odds: 0 is even.
//
// Plain comparisons and a sum in a fixed order: the same bits everywhere.
// No allocation, no locks.
double resonanceLogOdds (const float* features) noexcept;
