#pragma once

#include "editor/BypassLed.h"
#include "editor/FootswitchButton.h"
#include "editor/InputGainMirrorListener.h"
#include "editor/LedMeter.h"
#include "editor/LockButton.h"
#include "editor/OzoButton.h"
#include "editor/OzoKnobLookAndFeel.h"
#include "editor/OzoToggleSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

class CorvaneProcessor;

// The whole pedal in the artwork's own 1200 x 900 pixels: the front-panel
// picture, every control at its printed place, the tube windows, and the
// 33 ms timer that feeds the meters and LEDs. A click on the printed logo
// turns the pedal over to its back panel; any click there turns it back.
//
// Member order matters: each attachment is declared after its control, so it
// is destroyed first, and the knobs go before their look-and-feel.
class OzoCanvas : public juce::Component,
                  public juce::Timer
{
public:
    explicit OzoCanvas (CorvaneProcessor& processor);
    ~OzoCanvas() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // One timer tick at the given clock readings: the meters fall by the
    // high-resolution time since the previous tick, the Learn button blinks
    // on the millisecond counter. timerCallback passes the real clocks.
    void tick (double nowMs, juce::uint32 blinkClockMs);

    bool isShowingBackPanel() const noexcept { return showingBackPanel; }
    float getTubeGlow() const noexcept { return tubeGlow; }
    float getTubeGlowFlicker() const noexcept { return tubeGlowFlicker; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setupKnob (juce::Slider& slider, const juce::String& parameterID, std::unique_ptr<SliderAttachment>& attachment,
                    juce::Colour fillColour, juce::Point<int> centre, const juce::String& tooltipSuffix);
    void setAllControlsVisible (bool shouldBeVisible);
    float rawParameterValue (const char* parameterID) const;

    // Timer steps.
    void advanceMeters (double nowMs);
    void advanceTubeGlow();
    void followRouting();
    void updateLearnIndicator (juce::uint32 blinkClockMs);

    void paintTubeWindows (juce::Graphics& g);

    // Learn blinks red while a learning pass runs and glows green once all four slots are locked.
    static constexpr juce::uint32 LEARNING_RED = 0xffe03a2f;
    static constexpr juce::uint32 ALL_LOCKED_GREEN = 0xff2ecc40;

    CorvaneProcessor& processor;
    OzoKnobLookAndFeel knobLookAndFeel;
    juce::Typeface::Ptr panelTypeface;
    juce::Image frontPanelImage;
    juce::Image tubesDarkImage;
    juce::Image tubesLitImage;
    juce::Image backPanelImage;
    juce::Image lockOffImage;
    juce::Image lockOnImage;
    bool showingBackPanel = false;

    juce::Slider inGainKnob, outGainKnob, depthKnob, eqLowKnob, eqMidKnob, eqHighKnob, tuboKnob;
    std::unique_ptr<SliderAttachment> inGainAttachment, outGainAttachment, depthAttachment,
        eqLowAttachment, eqMidAttachment, eqHighAttachment, tuboAttachment;

    InputGainMirrorListener inputGainMirror;
    LedMeter inputLedMeter, outputLedMeter;
    double lastTickMs = 0.0;
    bool hasLastTick = false;

    OzoToggleSwitch hpfSwitch;
    OzoToggleSwitch lpfSwitch;
    OzoButton listenButton { "Listen" };
    OzoButton learnButton { "Learn" };
    OzoButton preButton { "Pre" };
    OzoButton postButton { "Post" };
    std::unique_ptr<ButtonAttachment> deltaAttachment;
    LockButton lockButton { "Lock" };
    std::unique_ptr<ButtonAttachment> learnLockAttachment;
    FootswitchButton footswitchButton { "Footswitch" };
    BypassLed bypassLed;
    std::unique_ptr<ButtonAttachment> bypassAttachment;

    float tubeGlow = 0.0f;         // smoothed glow, 0..1
    float tubeGlowFlicker = 0.0f;  // glow with its flicker: the lit strip's opacity
    float tubePhase = 0.0f;        // flicker phase in radians

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzoCanvas)
};
