#pragma once

#include <vector>

// The configurations the benchmarks time, the real-time tests watch and the
// fingerprint compares: from the defaults to the worst case.
namespace ozo::config
{
struct Setting
{
    const char* id;
    float value; // plain units
};

struct Configuration
{
    const char* name;
    std::vector<Setting> settings;
    bool fourLockedSlots;
};

inline const std::vector<Configuration>& configurations()
{
    static const std::vector<Configuration> list = {
        { "defaults", {}, false },
        { "eq", { { "EQ_LOW", 3.0f }, { "EQ_MID", -2.0f }, { "EQ_HIGH", 4.0f } }, false },
        { "tube", { { "TUBO", 10.0f }, { "EQ_LOW", 3.0f }, { "EQ_MID", -2.0f }, { "EQ_HIGH", 4.0f } }, false },
        { "worst", { { "TUBO", 10.0f }, { "EQ_LOW", 3.0f }, { "EQ_MID", -2.0f }, { "EQ_HIGH", 4.0f }, { "PRE_POST", 1.0f }, { "DEPTH", -8.0f } }, true },
        { "delta", { { "DELTA", 1.0f } }, true },
    };
    return list;
}

// The frequencies of the four locked slots (cut 0.1) of the configurations that have them.
inline float lockedSlotHz (int index)
{
    return 2200.0f + 2100.0f * (float) index;
}
} // namespace ozo::config
