// A host saves a project and opens it again in a new instance.
#include "HostFixture.h"

using namespace ozo::host;

TEST (HostState, RoundTripRestoresEveryParameter)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 512);

    // A distinct, non-default value for each of our thirteen.
    const float values[13] = { 0.81f, 0.23f, 0.4f, 1.0f, 1.0f, 1.0f, 1.0f, 0.655f, 0.1f, 0.9f, 0.0f, 0.5f, 0.37f };
    const auto& params = first->getParameters();
    for (int i = 0; i < 13; ++i)
        params[i]->setValueNotifyingHost (values[i]);
    BundleHost::pumpMessages();

    juce::StringArray texts;
    for (int i = 0; i < 13; ++i)
        texts.add (params[i]->getText (params[i]->getValue(), 64));

    juce::MemoryBlock state;
    first->getStateInformation (state);
    first->releaseResources();
    first.reset();
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    BundleHost::pumpMessages();
    const auto& restored = second->getParameters();
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (restored[i]->getText (restored[i]->getValue(), 64), texts[i]) << restored[i]->getName (64);
}
