#pragma once

#include <cstdint>
#include <cstring>

// A float's bits and back, for the functions that work on them as the C
// library does.
inline std::uint32_t floatBits (float f) noexcept
{
    std::uint32_t i;
    std::memcpy (&i, &f, sizeof i);
    return i;
}

inline float floatWithBits (std::uint32_t i) noexcept
{
    float f;
    std::memcpy (&f, &i, sizeof f);
    return f;
}
