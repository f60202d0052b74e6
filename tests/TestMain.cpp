#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// JUCE needs its message manager and singletons alive for processors,
// parameters, timers and editors, on the thread that runs the tests.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
