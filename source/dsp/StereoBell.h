#pragma once

#include "dsp/BandFilter.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define OZO_STEREO_BELL_SSE 1
#else
 #define OZO_STEREO_BELL_SSE 0
#endif

#if OZO_STEREO_BELL_SSE
// The left and right channels of one bell in the two low lanes of an SSE
// register: the same operations in the same order as BandFilter::Kernel, so
// every sample comes out bit for bit the same, but one division serves both
// channels. The two upper lanes idle at zero.
struct StereoBell
{
    __m128 g, feedback, denominator, bandGain, s1, s2;

    StereoBell (const BandFilter& left, const BandFilter& right) noexcept
    {
        const auto l = left.kernel();
        const auto r = right.kernel();
        g = _mm_setr_ps (l.g, r.g, l.g, r.g);
        feedback = _mm_setr_ps (l.feedback, r.feedback, l.feedback, r.feedback);
        denominator = _mm_setr_ps (l.denominator, r.denominator, l.denominator, r.denominator);
        bandGain = _mm_setr_ps (l.bandGain, r.bandGain, l.bandGain, r.bandGain);
        s1 = _mm_setr_ps (left.s1, right.s1, 0.0f, 0.0f);
        s2 = _mm_setr_ps (left.s2, right.s2, 0.0f, 0.0f);
    }

    __m128 process (__m128 x) noexcept
    {
        const __m128 hp = _mm_div_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (feedback, s1)), s2), denominator);
        const __m128 bp = _mm_add_ps (_mm_mul_ps (g, hp), s1);
        const __m128 lp = _mm_add_ps (_mm_mul_ps (g, bp), s2);
        s1 = _mm_add_ps (_mm_mul_ps (g, hp), bp);
        s2 = _mm_add_ps (_mm_mul_ps (g, bp), lp);
        return _mm_add_ps (x, _mm_mul_ps (bandGain, bp));
    }

    void storeState (BandFilter& left, BandFilter& right) const noexcept
    {
        float a[4], b[4];
        _mm_storeu_ps (a, s1);
        _mm_storeu_ps (b, s2);
        left.s1 = a[0];
        right.s1 = a[1];
        left.s2 = b[0];
        right.s2 = b[1];
    }
};
#endif
