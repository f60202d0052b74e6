#pragma once

#include "editor/BypassLed.h"
#include "editor/FootswitchButton.h"
#include "editor/InputGainMirrorListener.h"
#include "editor/LearnTooltip.h"
#include "editor/LedMeter.h"
#include "editor/LiveTubeArt.h"
#include "editor/LockButton.h"
#include "editor/OzoButton.h"
#include "editor/OzoKnobLookAndFeel.h"
#include "editor/OzoToggleSwitch.h"
#include "editor/SpectrumScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class CorvaneProcessor;

// The whole pedal in the artwork's own 1200 x 900 pixels: the front-panel
// picture, every control at its printed place, the tube windows, and the
// 33 ms timer that feeds the meters and LEDs. A click on the printed logo
// turns the pedal over to its back panel, with its screen (the spectrum and
// the notches, set by hand there); a click on the back outside the screen
// turns it back.
//
// Painting: what never moves between repaints (the panel picture, the dark
// tube strip, the knob bodies with their shadows) lives in one image at the
// window's physical pixel size, built on the first paint after the size, the
// side or the tube bloom changes; every repaint copies it and paints only
// what moves over it (OzoCanvasPaint.cpp).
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
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // One timer tick at the given clock readings: the meters fall by the
    // high-resolution time since the previous tick, the Learn button blinks
    // on the millisecond counter. timerCallback passes the real clocks.
    void tick (double nowMs, juce::uint32 blinkClockMs);

    bool isShowingBackPanel() const noexcept { return showingBackPanel; }
    SpectrumScreen& getScreen() noexcept { return screen; }
    float getTubeGlow() const noexcept { return tubeGlow; }
    float getTubeGlowFlicker() const noexcept { return tubeGlowFlicker; }

    // On by default. Off paints every layer from scratch on every repaint,
    // the controls' shadows blurred afresh too: the reference the cached
    // picture is checked against.
    void setLayerCaching (bool shouldCache);
    bool isLayerCaching() const noexcept { return layerCaching; }

    // How often the static layer has been painted since construction.
    int getStaticLayerBuilds() const noexcept { return staticLayerBuilds; }

    // What the last tick asked to be repainted, in the canvas's coordinates.
    // A tick repaints only what changed: a meter or LED whose lights moved,
    // the tube windows (and the bloom around them) while their glow moves,
    // a button whose light or state changed. Nothing else.
    const juce::RectangleList<int>& getTickRepaints() const noexcept { return tickRepaints; }

    // Where the lit tubes are painted, and the outer edge of their bloom.
    static juce::Rectangle<float> tubeWindowArea() noexcept;
    static juce::Rectangle<float> bloomArea() noexcept;

    // The window's colour behind the canvas. The editor fills with it and the
    // static layer starts from it, so the artwork's edge pixels blend onto the same colour.
    static constexpr juce::uint32 BACKDROP = 0xff000000;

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
    void updateLearnTooltip();
    void repaintOnTick (juce::Rectangle<int> area);
    void repaintOnTick (juce::Component& child) { repaintOnTick (child.getBoundsInParent()); }

    // What the static layer holds; a change of any of these paints it anew.
    struct StaticLayerKey
    {
        float physicalScale = 0.0f;
        bool backPanel = false;
        juce::uint32 knobBodies = 0; // bit i: knob i (stacking order) has its body in the layer
        double screenRate = 0.0;     // the back's screen shades what lies above half of it

        bool operator== (const StaticLayerKey& other) const noexcept
        {
            return physicalScale == other.physicalScale && backPanel == other.backPanel && knobBodies == other.knobBodies
                && screenRate == other.screenRate;
        }
    };

    std::array<juce::Slider*, 7> knobsInStackingOrder() noexcept;
    juce::uint32 knobsClearOfLiveArt (float physicalScale) noexcept;
    bool bloomMayShow() const noexcept;
    void rebuildStaticLayer (const StaticLayerKey& key);
    // The panel, the dark tubes; `panelDrawn`: the panel picture is already in place.
    void paintStaticArt (juce::Graphics& g, bool panelDrawn);
    void paintLiveTubes (juce::Graphics& g, float physicalScale);

    // The tube strip's flicker: two slow sines of these depths around 1.
    static constexpr float FLICKER_DEPTH_SLOW = 0.015f;
    static constexpr float FLICKER_DEPTH_FAST = 0.008f;
    // The bloom around the windows starts at 90 % of the glow.
    static constexpr float BLOOM_THRESHOLD = 0.9f;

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
    juce::RectangleList<int> tickRepaints;
    float drawnTubeGlow = -1.0f; // the glow the tubes were last repainted for; none yet
    LearnStatus learnTooltipStatus;
    bool learnTooltipShown = false; // set once the tooltip has been written
    BypassLed bypassLed;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    SpectrumScreen screen;

    float tubeGlow = 0.0f;         // smoothed glow, 0..1
    float tubeGlowFlicker = 0.0f;  // glow with its flicker: the lit strip's opacity
    float tubePhase = 0.0f;        // flicker phase in radians

    bool layerCaching = true;
    LiveTubeArt liveTubeArt;
    juce::Image staticLayer;
    StaticLayerKey staticLayerKey;
    int staticLayerBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzoCanvas)
};
