#pragma once

#include "dsp/NotchSection.h"
#include "dsp/StereoBell.h" // for the SSE check

#if OZO_STEREO_BELL_SSE
// Four notch sections fed the same input, one per SSE lane: the same
// operations in the same order as NotchSection::processSample, four at once.
// Used while every slot is transparent, when all four see the same signal.
struct NotchQuad
{
    __m128 b0, b1, b2, a1, a2, s1, s2;

    explicit NotchQuad (NotchSection* const (&sections)[4]) noexcept
    {
        const auto lanes = [&sections] (float NotchSection::*field)
        { return _mm_setr_ps (sections[0]->*field, sections[1]->*field, sections[2]->*field, sections[3]->*field); };
        b0 = lanes (&NotchSection::b0);
        b1 = lanes (&NotchSection::b1);
        b2 = lanes (&NotchSection::b2);
        a1 = lanes (&NotchSection::a1);
        a2 = lanes (&NotchSection::a2);
        s1 = lanes (&NotchSection::s1);
        s2 = lanes (&NotchSection::s2);
    }

    void advance (float input) noexcept
    {
        const __m128 x = _mm_set1_ps (input);
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
    }

    void storeState (NotchSection* const (&sections)[4]) const noexcept
    {
        float a[4], b[4];
        _mm_storeu_ps (a, s1);
        _mm_storeu_ps (b, s2);
        for (int k = 0; k < 4; ++k)
        {
            sections[k]->s1 = a[k];
            sections[k]->s2 = b[k];
        }
    }
};
#endif
