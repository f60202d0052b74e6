// Where the equal-tempered scale's pitches are, and how far a set of
// partials leans toward them.
#include "analysis/EqualTemperament.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace equal_temperament;

TEST (EqualTemperament, CentsFromTheNearestPitch)
{
    const struct
    {
        double hz, cents;
    } cases[] = {
        { 440.0, 0.0 },                            // A4
        { 7040.0, 0.0 },                           // A8, four octaves up
        { 82.4069, 0.0 },                          // the low E string
        { 3 * 82.4069, 1.955 },                    // its third partial: a fifth, 2 cents wide
        { 5 * 82.4069, -13.686 },                  // its fifth: a major third, 14 cents narrow
        { 440.0 * std::pow (2.0, 0.3 / 12.0), 30.0 }, // 30 cents above A4
        { 440.0 * std::pow (2.0, 0.7 / 12.0), -30.0 }, // 30 cents below A#4
    };
    for (const auto& c : cases)
        EXPECT_NEAR (centsFromPitch (c.hz), c.cents, 0.01) << c.hz << " Hz";
}

TEST (EqualTemperament, PartialsLeanTowardThePitchesTheyAreOn)
{
    // The first twelve partials of the low E string's open notes up the
    // neck (E2 to E3, each semitone), weighted 1/n: on the scale, mostly;
    // the same a quarter-tone sharp, between its pitches; a stretched
    // string's high partials spread, so the lean is weaker.
    const auto lean = [] (double detuneCents, double stretch)
    {
        ScaleLean scale;
        for (int note = 0; note <= 12; ++note)
        {
            const double f0 = 82.4069 * std::pow (2.0, (note + detuneCents / 100.0) / 12.0);
            for (int n = 1; n <= 12; ++n)
                scale.add (n * f0 * std::sqrt (1.0 + stretch * n * n), 1.0 / n);
        }
        return scale.lean();
    };
    EXPECT_GT (lean (0.0, 0.0), 0.6);
    EXPECT_LT (lean (50.0, 0.0), -0.6);
    EXPECT_LT (lean (0.0, 1.0e-3), lean (0.0, 0.0) - 0.2);

    ScaleLean none;
    EXPECT_EQ (none.lean(), 0.0);
    none.add (0.0, 1.0);
    none.add (440.0, 0.0);
    EXPECT_EQ (none.lean(), 0.0);
}
