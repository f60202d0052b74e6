// The parameter list as the host sees it.
#include "HostFixture.h"

using namespace ozo::host;

// Rows and parameters are matched by index, so a reordered list fails here even if no parameter is
// lost. Texts are read at normalised 0, 1 and the default, which pins range, unit and decimals
// together.
TEST (HostParameters, NamesOrderDefaultsAndTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    struct Row
    {
        const char* name;
        const char* defaultText;
        const char* minText;
        const char* maxText;
        int steps; // 0: continuous as far as the host is told
    };
    // Min and max are the texts at normalised 0 and 1, not the smaller and larger number: HPF runs
    // from 120 Hz down to 50 Hz, and its default is the top position.
    const Row rows[] = {
        { "Input Gain", "0.0", "-15.0", "15.0", 0 },   { "Output Gain", "0.0", "-15.0", "15.0", 0 },
        { "Depth", "0.0", "-10.0", "0.0", 0 },         { "Delta Listen", "Off", "Off", "On", 2 },
        { "Bypass", "Off", "Off", "On", 2 },           { "Learn Lock", "Off", "Off", "On", 2 },
        { "ZN Routing", "PRE", "PRE", "POST", 2 },     { "Low (140Hz)", "0.00", "-10.00", "10.00", 0 },
        { "Mid EQ", "0.00", "-10.00", "10.00", 0 },    { "High (6kHz)", "0.00", "-10.00", "10.00", 0 },
        { "HPF", "50 Hz", "120 Hz", "50 Hz", 3 },      { "LPF", "Off", "8 kHz", "Off", 3 },
        { "Tubo", "0.0", "0.0", "10.0", 0 },
    };

    const auto& params = plugin->getParameters();
    // Exactly our thirteen: "Bypass" is the host's bypass too, no second one is added.
    ASSERT_EQ (params.size(), 13);
    for (int i = 0; i < 13; ++i)
    {
        auto* p = params[i];
        EXPECT_EQ (p->getName (64), rows[i].name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 64), rows[i].defaultText) << rows[i].name;
        EXPECT_EQ (p->getText (0.0f, 64), rows[i].minText) << rows[i].name;
        EXPECT_EQ (p->getText (1.0f, 64), rows[i].maxText) << rows[i].name;
        EXPECT_EQ (p->getText (p->getValue(), 64), rows[i].defaultText) << "a new instance starts at its defaults";
        if (rows[i].steps > 0)
            EXPECT_EQ (p->getNumSteps(), rows[i].steps) << rows[i].name;
        EXPECT_TRUE (p->isAutomatable());
    }
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr) << "no parameter carries the host's bypass flag";
    // Index 4 is the "Bypass" row, so the host's flag must sit on that very object.
    EXPECT_EQ (hostBypass, params[4]);

    auto* hpf = findParameter (*plugin, "HPF");
    ASSERT_NE (hpf, nullptr);
    // Three positions lie at 0, 0.5 and 1, so 0.5 reaches the middle one, which the table leaves
    // out.
    EXPECT_EQ (hpf->getText (0.5f, 64), "80 Hz");
    auto* lpf = findParameter (*plugin, "LPF");
    EXPECT_EQ (lpf->getText (0.5f, 64), "10 kHz");
}

TEST (HostParameters, SteppedValuesSnap)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* inGain = findParameter (*plugin, "Input Gain");
    auto* mid = findParameter (*plugin, "Mid EQ");
    ASSERT_TRUE (inGain != nullptr && mid != nullptr);
    // Plain values are normalised by hand as (value - min) / range: 3.14 dB gives 18.14 / 30 =
    // 0.6047 and must read back as 3.1, while the EQ keeps two decimals and 3.14159 reads 3.14.
    inGain->setValueNotifyingHost ((3.14f + 15.0f) / 30.0f);
    mid->setValueNotifyingHost ((3.14159f + 10.0f) / 20.0f);
    BundleHost::pumpMessages();
    EXPECT_EQ (inGain->getText (inGain->getValue(), 64), "3.1");
    EXPECT_EQ (mid->getText (mid->getValue(), 64), "3.14");
}
