// The pedal's finder as the engine feeds it, at the rates a host may run
// at: after a take through the pedal, what it suggests is the take's
// resonance, with about the same bins at 64 to 192 kHz as at 44.1 and 48.
#include "EngineFixture.h"
#include "common/GuitarTakes.h"

using namespace ozo::test;

TEST (PedalFind, SuggestsATakesResonanceAtEveryHostRate)
{
    const Resonance resonance { 1800.0, 14.0, 50.0 }; // from 64 kHz up, hardly a bin of 2048 points wide or less
    for (const double rate : { 44100.0, 48000.0, 64000.0, 80000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // Offline, every hop is analysed before the next block: the same on every run.
        EngineRig rig;
        rig.offline = true;
        rig.prepare (rate, 512);
        auto take = guitarTake (Playing::strums, rate, 15.0);
        addResonance (take, rate, resonance);
        run (rig, take, 512);

        const auto suggested = rig.engine.learner.suggestions.read();
        ASSERT_EQ (suggested.count, 1);
        EXPECT_NEAR (suggested.found[0].freqHz, resonance.hz, resonance.hz / (2.0 * resonance.q));
        EXPECT_GT (suggested.frames, 500u); // about 15 s of 40 to 48 kHz frames, less the quiet ones
    }
}
