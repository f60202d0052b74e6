#pragma once

#include "analysis/ResonanceSlot.h"

// What the suppressor does to a frequency, in dB, for slots as a save writes
// them: each slot's Q 75 notch mixed in by its cut (a slot that cuts nothing
// passes), the slots in series, and in POST routing the same again after
// the tone stage. The screen draws it over the spectrum.
float suppressorResponseDb (const SlotRecords& slots, bool post, double sampleRate, float hz) noexcept;
