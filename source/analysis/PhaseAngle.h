#pragma once

// The phase of each analysed bin, atan2 (im, re) in float, four bins to an
// instruction.
//
// The arithmetic is fdlibm's atan2f and atanf, step for step (the C library's
// float atan2 on Linux is exactly this code), so every angle keeps the bits
// std::atan2 gave the analyzer there, and every platform now gets the same
// angles. Four bins run side by side when all four are ordinary (finite,
// normal, not too far apart in size); any other group goes one bin at a time
// through the same steps written out as fdlibm has them.

// atan2 (y, x) for one pair.
float phaseAngle (float y, float x) noexcept;

// out[i] = phaseAngle (y[i], x[i]) for i in 0..count-1.
void phaseAngles (const float* y, const float* x, float* out, int count) noexcept;
