#pragma once

// Everything the chain needs to know of the parameters for one chunk, read
// once at its start: switch positions as enums, knobs already in dB.
enum class Routing
{
    pre,  // one suppressor pass, before the tone stage
    post  // a second pass after it
};

enum class HighPass
{
    hz120, // first order
    hz80,
    hz50
};

enum class LowPass
{
    khz8,
    khz10,
    off
};

struct EngineSettings
{
    bool bypass = false;
    bool delta = false;
    bool learnLocked = false;
    Routing routing = Routing::pre;
    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    float depthDb = 0.0f;   // the cut of a locked slot, -30..0
    float eqLowDb = 0.0f;   // the bells, -9..+9
    float eqMidDb = 0.0f;
    float eqHighDb = 0.0f;
    HighPass highPass = HighPass::hz50;
    LowPass lowPass = LowPass::off;
    float tubo = 0.0f;      // 0..10, as on the knob
};
