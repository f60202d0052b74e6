// --set in plain units: the forms a user types, the value the engine then
// reads, and the values refused rather than clamped.
#include "ParameterSettings.h"
#include "RenderTestSupport.h"

using namespace ozo::render_test;

// Each text is parsed against a new processor's parameters, applied, and read back as the raw
// value. A choice may be given by label, in either case and with or without the space, or by
// index: "80 Hz" gives 1 for HPF_STATE, and "Off" gives 2 for LPF_STATE.
TEST (RenderParameters, AcceptedFormsReachTheEngineAsPlainValues)
{
    const struct
    {
        const char* text;
        const char* id;
        float engineValue;
    } cases[] = {
        { "IN_GAIN=-15", "IN_GAIN", -15.0f },
        { "OUT_GAIN=+6.5", "OUT_GAIN", 6.5f },
        { "DEPTH = -7.5", "DEPTH", -7.5f },
        { "EQ_MID=-10", "EQ_MID", -10.0f },
        { "TUBO=10", "TUBO", 10.0f },
        { "BYPASS=1", "BYPASS", 1.0f },
        { "DELTA=on", "DELTA", 1.0f },
        { "LEARN_LOCKED=off", "LEARN_LOCKED", 0.0f },
        { "PRE_POST=1", "PRE_POST", 1.0f },
        { "PRE_POST=POST", "PRE_POST", 1.0f },
        { "PRE_POST=pre", "PRE_POST", 0.0f },
        { "HPF_STATE=80 Hz", "HPF_STATE", 1.0f },
        { "HPF_STATE=120hz", "HPF_STATE", 0.0f },
        { "LPF_STATE=8 kHz", "LPF_STATE", 0.0f },
        { "LPF_STATE=Off", "LPF_STATE", 2.0f },
        { "LPF_STATE=1", "LPF_STATE", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new processor for each case, so no value carries over from the one before.
        CorvaneProcessor processor;
        ParameterSetting setting;
        const auto parsed = parseParameterSetting (c.text, processor.getParameterState(), setting);
        ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage();
        applyParameterSettings (processor.getParameterState(), { setting });
        // The small tolerance covers float rounding in the conversion to the normalised range and
        // back.
        EXPECT_NEAR (processor.getParameterState().getRawParameterValue (c.id)->load(), c.engineValue, 1e-5f);
    }
}

// Parsing alone must fail here; nothing is applied. The values sit just past a limit (15.1 where
// 15 is the highest), between two choices (1.5), or are not plain numbers.
TEST (RenderParameters, ValuesOutsideTheRangeOrTheChoicesAreRefused)
{
    const struct
    {
        const char* text;
        // A fragment of the error text, enough to show that the message names the allowed range,
        // the choices or the known IDs.
        const char* mentions;
    } cases[] = {
        { "DEPTH=-10.5", "-10 to 0" },
        { "DEPTH=1", "-10 to 0" },
        { "IN_GAIN=15.1", "-15 to 15" },
        { "TUBO=ten", "TUBO takes a number" },
        { "EQ_LOW=3dB", "EQ_LOW takes a number" },
        { "TUBO=nan", "TUBO takes a number" },
        { "BYPASS=2", "switch" },
        { "HPF_STATE=3", "0 = 120 Hz, 1 = 80 Hz, 2 = 50 Hz" },
        { "HPF_STATE=1.5", "0 = 120 Hz" },
        { "LPF_STATE=12 kHz", "2 = Off" },
        { "in_gain=1", "IN_GAIN, OUT_GAIN" },
        { "DEPTH", "ID=VALUE" },
        { "DEPTH=", "needs a value" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        CorvaneProcessor processor;
        ParameterSetting setting;
        const auto parsed = parseParameterSetting (c.text, processor.getParameterState(), setting);
        EXPECT_TRUE (parsed.failed());
        EXPECT_TRUE (parsed.getErrorMessage().contains (c.mentions)) << parsed.getErrorMessage();
        // The message has to stay on one line.
        EXPECT_FALSE (parsed.getErrorMessage().containsAnyOf ("\r\n"));
    }
}

TEST (RenderParameters, HelpPrintsTheUsage)
{
    const auto run = render ({ "--help" });
    EXPECT_EQ (run.status, 0);
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed before the usage.
    EXPECT_EQ (run.out.rfind ("Usage: ozo-render", 0), 0u);
    EXPECT_TRUE (run.err.empty());
}
