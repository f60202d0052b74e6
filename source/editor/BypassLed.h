#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The LED above the footswitch: green while the pedal is active, red while
// bypassed. It turns red at once and fades back to green over three ticks.
class BypassLed : public juce::Component
{
public:
    BypassLed() = default;

    void paint (juce::Graphics& g) override;

    // One timer tick with the current bypass state.
    void advance (bool bypassed);

    // Per tick, not per second: three ticks from red back to green.
    static constexpr float FALL_PER_TICK = 0.3703704f;

    float brightness = 0.0f; // 1 = bypassed (red)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassLed)
};
