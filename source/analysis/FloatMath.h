#pragma once

// The logarithm, sine and cosine the analyzer takes of every bin, in float.
//
// They are the C library's on Linux (glibc 2.36: its log10f over its logf,
// and its sinf and cosf), step for step, with the library's own constants,
// so every bin keeps the bits std::log10, std::sin and std::cos gave the
// analyzer there; and other platforms, whose libraries round otherwise now
// and then, get the same bits, so Learn and Find answer the same on every
// machine. The arithmetic is plain IEEE float and double, with no fused
// multiply-adds.

float log10Float (float x) noexcept;
float sinFloat (float x) noexcept;
float cosFloat (float x) noexcept;
