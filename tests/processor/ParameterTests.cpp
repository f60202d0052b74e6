// The parameter set: order, names, ranges, steps, defaults and labels.
#include "ProcessorFixture.h"

using namespace ozo::test;

// Walks the host's flat parameter list by index, so the order of the rows is tested along with the
// texts: a parameter inserted or moved breaks the rows after it. The default texts also fix the
// decimals shown, one for the gains, depth and Tubo, two for the three EQ bands.
TEST (Parameters, HostOrderNamesAndDefaults)
{
    CorvaneProcessor p;
    struct Row
    {
        const char* id;
        const char* name;
        const char* defaultText;
    };
    const Row rows[] = {
        { "IN_GAIN", "Input Gain", "0.0" },      { "OUT_GAIN", "Output Gain", "0.0" },
        { "DEPTH", "Depth", "0.0" },             { "DELTA", "Delta Listen", "Off" },
        { "BYPASS", "Bypass", "Off" },           { "LEARN_LOCKED", "Learn Lock", "Off" },
        { "PRE_POST", "ZN Routing", "PRE" },     { "EQ_LOW", "Low (140Hz)", "0.00" },
        { "EQ_MID", "Mid EQ", "0.00" },          { "EQ_HIGH", "High (6kHz)", "0.00" },
        { "HPF_STATE", "HPF", "50 Hz" },         { "LPF_STATE", "LPF", "Off" },
        { "TUBO", "Tubo", "0.0" },
    };

    const auto& params = p.getParameters();
    // Fatal, because the loop below indexes the list and the table with this same count.
    ASSERT_EQ (params.size(), 13);
    for (int i = 0; i < 13; ++i)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), rows[i].id);
        EXPECT_EQ (param->getName (64), rows[i].name);
        EXPECT_EQ (param->getCurrentValueAsText(), rows[i].defaultText) << rows[i].id;
        // Units sit in the name, as in "Low (140Hz)", or in the value text, as in "50 Hz", so the
        // label stays empty.
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
    }
}

TEST (Parameters, RangesStepsAndSnapping)
{
    CorvaneProcessor p;
    struct Case
    {
        const char* id;
        float set;
        float stored;
    };
    // Covers both limits and rounding to the step. With a 0.1 step counted from -15, -7.77 is 72.3
    // steps up, rounds to 72 and stores -7.8, while 40 is clamped to 15. The EQ step is 0.01, and
    // -9.995, midway between two steps, is expected to go up to -9.99.
    const Case cases[] = {
        { "IN_GAIN", 3.14f, 3.1f },     { "EQ_MID", 3.14159f, 3.14f }, { "IN_GAIN", 40.0f, 15.0f },
        { "IN_GAIN", -40.0f, -15.0f },  { "OUT_GAIN", -7.77f, -7.8f }, { "DEPTH", -10.5f, -10.0f },
        { "TUBO", 9.96f, 10.0f },       { "EQ_HIGH", -9.995f, -9.99f },
    };
    for (const auto& c : cases)
    {
        auto* param = p.getParameterState().getParameter (c.id);
        param->setValueNotifyingHost (param->convertTo0to1 (c.set));
        EXPECT_NEAR (p.getParameterState().getRawParameterValue (c.id)->load(), c.stored, 1e-5f) << c.id << " set to " << c.set;
    }
}

TEST (Parameters, NormalisedMidpointsAndChoiceIndices)
{
    CorvaneProcessor p;
    // The middle of the normalised range must be the arithmetic middle, which rules out a skewed
    // mapping: DEPTH runs from -10 to 0 and gives -5.
    const std::pair<const char*, float> midpoints[] = { { "DEPTH", -5.0f }, { "TUBO", 5.0f }, { "EQ_LOW", 0.0f }, { "IN_GAIN", 0.0f } };
    for (const auto& [id, plain] : midpoints)
        EXPECT_NEAR (p.getParameterState().getParameter (id)->convertFrom0to1 (0.5f), plain, 1e-5f) << id;

    auto* hpf = p.getParameterState().getParameter ("HPF_STATE");
    // Three choices are spread evenly over 0 to 1, so the index is normalised * 2 and 0.5 selects
    // index 1, "80 Hz".
    const std::pair<float, float> choices[] = { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 2.0f } };
    for (const auto& [normalised, index] : choices)
    {
        hpf->setValueNotifyingHost (normalised);
        EXPECT_EQ (p.getParameterState().getRawParameterValue ("HPF_STATE")->load(), index);
    }
    EXPECT_EQ (hpf->getAllValueStrings(), juce::StringArray ({ "120 Hz", "80 Hz", "50 Hz" }));
    EXPECT_EQ (p.getParameterState().getParameter ("LPF_STATE")->getAllValueStrings(), juce::StringArray ({ "8 kHz", "10 kHz", "Off" }));
    EXPECT_EQ (p.getParameterState().getParameter ("PRE_POST")->getAllValueStrings(), juce::StringArray ({ "PRE", "POST" }));
}

TEST (Parameters, LearnLockIsNotReadByTheAudioPath)
{
    auto a = makeProcessor (48000.0, 512);
    auto b = makeProcessor (48000.0, 512);
    setParam (*b, ParamID::LEARN_LOCKED, 1.0f);
    const auto in = whiteNoise (4800, 0.3f);
    // Exact equality over 4800 samples, 0.1 s: nine full blocks and one of 192. Both processors
    // are fresh, so the lock is the one setting in which they differ.
    EXPECT_EQ (run (*a, in, 512), run (*b, in, 512));
}

TEST (Parameters, KnobsAndSwitchesBecomeTheEngineSettings)
{
    // What the engine gets for each knob and switch position, read the way
    // the audio thread reads it once per chunk.
    CorvaneProcessor p;
    // Built once and read again after the changes below, so it has to follow the live values and
    // not a snapshot.
    const ParameterPointers pointers (p.getParameterState());
    const EngineSettings defaults = pointers.read();
    EXPECT_FALSE (defaults.bypass);
    EXPECT_EQ (defaults.routing, Routing::pre);
    EXPECT_EQ (defaults.highPass, HighPass::hz50);
    EXPECT_EQ (defaults.lowPass, LowPass::off);
    EXPECT_EQ (defaults.depthDb, 0.0f);
    EXPECT_EQ (defaults.eqMidDb, 0.0f);

    struct Case
    {
        const char* id;
        float plain;
        float EngineSettings::*field;
        float expected;
    };
    // DEPTH reaches the engine times 3 (-10 becomes -30 dB) and the EQ knobs times 0.9 (10 becomes
    // 9 dB), while the gains and Tubo pass unchanged. The 0.01 row shows that a single EQ step
    // survives: an unscaled 0.01 would miss 0.009 by ten times the tolerance.
    const Case knobs[] = {
        { ParamID::DEPTH, -10.0f, &EngineSettings::depthDb, -30.0f },
        { ParamID::DEPTH, -5.0f, &EngineSettings::depthDb, -15.0f },
        { ParamID::EQ_LOW, 10.0f, &EngineSettings::eqLowDb, 9.0f },
        { ParamID::EQ_MID, -10.0f, &EngineSettings::eqMidDb, -9.0f },
        { ParamID::EQ_HIGH, 5.0f, &EngineSettings::eqHighDb, 4.5f },
        { ParamID::EQ_HIGH, 0.01f, &EngineSettings::eqHighDb, 0.009f },
        { ParamID::IN_GAIN, -15.0f, &EngineSettings::inputGainDb, -15.0f },
        { ParamID::OUT_GAIN, 6.3f, &EngineSettings::outputGainDb, 6.3f },
        { ParamID::TUBO, 7.5f, &EngineSettings::tubo, 7.5f },
    };
    for (const auto& c : knobs)
    {
        setParam (p, c.id, c.plain);
        EXPECT_NEAR (pointers.read().*c.field, c.expected, 1e-4f) << c.id << " " << c.plain;
    }

    // Choices are set by index, in the order of their strings: HPF 0 is "120 Hz" and LPF 1 is "10
    // kHz".
    setParam (p, ParamID::PRE_POST, 1.0f);
    setParam (p, ParamID::HPF_STATE, 0.0f);
    setParam (p, ParamID::LPF_STATE, 1.0f);
    setParam (p, ParamID::BYPASS, 1.0f);
    setParam (p, ParamID::DELTA, 1.0f);
    setParam (p, ParamID::LEARN_LOCKED, 1.0f);
    const EngineSettings moved = pointers.read();
    EXPECT_EQ (moved.routing, Routing::post);
    EXPECT_EQ (moved.highPass, HighPass::hz120);
    EXPECT_EQ (moved.lowPass, LowPass::khz10);
    EXPECT_TRUE (moved.bypass);
    EXPECT_TRUE (moved.delta);
    EXPECT_TRUE (moved.learnLocked);
}
