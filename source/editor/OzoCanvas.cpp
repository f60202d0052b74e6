/*
 * Builds the pedal's controls, ties them to the processor's parameters, places them on the artwork
 * and switches between front and back. Attachments carry most values both ways between control and
 * parameter; Pre and Post share one parameter, so they write it by hand and the timer reads it
 * back. showingBackPanel decides which side is live: mouseDown flips it and changes the visibility
 * of the controls and the screen along with it. The constructor starts the timer last and the
 * destructor stops it first, so ticks run only on a complete canvas.
 */
#include "editor/OzoCanvas.h"

#include "editor/PanelLayout.h"
#include "processor/CorvaneProcessor.h"

#include <BinaryData.h>

namespace
{
juce::Image loadPicture (const void* data, int size)
{
    // The cache shares the decoded picture, so opening the editor again soon can skip the
    // decoding. Data that cannot be decoded gives an invalid image, which the painting code checks
    // for.
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Point<int> at (PanelLayout::Spot spot) { return { spot.x, spot.y }; }
juce::Rectangle<int> at (PanelLayout::Box box) { return { box.x, box.y, box.w, box.h }; }

const juce::Colour KNOB_GREY { 0xffdedbd6 };
const juce::Colour DEPTH_BLUE { 0xff4042bd };
const juce::Colour LISTEN_ORANGE { 0xffeb9d67 };
const juce::Colour ROUTING_BLUE { 0xff508ec6 };
// Radio groups work among siblings, so this number has to differ only from other groups placed
// directly on the canvas.
constexpr int ROUTING_RADIO_GROUP = 101;
} // namespace

OzoCanvas::OzoCanvas (CorvaneProcessor& p)
    : processor (p),
      inputGainMirror (p.getParameterState(), inGainKnob, outGainKnob),
      hpfSwitch (p.getParameterState(), ParamID::HPF_STATE),
      lpfSwitch (p.getParameterState(), ParamID::LPF_STATE),
      screen (p)
{
    frontPanelImage = loadPicture (BinaryData::Panel_frontal_OZO_jpg, BinaryData::Panel_frontal_OZO_jpgSize);
    tubesDarkImage = loadPicture (BinaryData::tube_off_png, BinaryData::tube_off_pngSize);
    tubesLitImage = loadPicture (BinaryData::tube_on_png, BinaryData::tube_on_pngSize);
    backPanelImage = loadPicture (BinaryData::Panel_trasero_OZO_jpg, BinaryData::Panel_trasero_OZO_jpgSize);
    lockOffImage = loadPicture (BinaryData::Candado_off_png, BinaryData::Candado_off_pngSize);
    lockOnImage = loadPicture (BinaryData::Candado_on_png, BinaryData::Candado_on_pngSize);
    panelTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf,
                                                             (size_t) BinaryData::OpenSansBold_ttfSize);

    using namespace PanelLayout;
    setupKnob (inGainKnob, ParamID::IN_GAIN, inGainAttachment, KNOB_GREY, at (IN_GAIN_CENTRE), {});
    // The mirror hears the knob's own mouse events. The knob keeps a bare pointer to it, which the
    // destructor has to take back.
    inGainKnob.addMouseListener (&inputGainMirror, false);
    setupKnob (outGainKnob, ParamID::OUT_GAIN, outGainAttachment, KNOB_GREY, at (OUT_GAIN_CENTRE), {});
    setupKnob (depthKnob, ParamID::DEPTH, depthAttachment, DEPTH_BLUE, at (DEPTH_CENTRE), {});
    // The depth knob is a flat blue disc: no spot, no brightened side.
    depthKnob.getProperties().set ("specAlpha", 0.0);
    depthKnob.getProperties().set ("noBrightSide", true);
    setupKnob (eqLowKnob, ParamID::EQ_LOW, eqLowAttachment, KNOB_GREY, at (EQ_LOW_CENTRE), {});
    setupKnob (eqMidKnob, ParamID::EQ_MID, eqMidAttachment, KNOB_GREY, at (EQ_MID_CENTRE), {});
    setupKnob (eqHighKnob, ParamID::EQ_HIGH, eqHighAttachment, KNOB_GREY, at (EQ_HIGH_CENTRE), {});
    setupKnob (tuboKnob, ParamID::TUBO, tuboAttachment, KNOB_GREY, at (TUBO_CENTRE), {});

    addAndMakeVisible (inputLedMeter);
    addAndMakeVisible (outputLedMeter);
    addAndMakeVisible (hpfSwitch);
    addAndMakeVisible (lpfSwitch);

    addAndMakeVisible (listenButton);
    // The click has to flip the toggle state itself, because the attachment passes that state on
    // to the parameter.
    listenButton.setClickingTogglesState (true);
    listenButton.litColour = LISTEN_ORANGE;
    listenButton.whiteCaptionWhenLit = true;
    listenButton.setCaptionTypeface (panelTypeface);
    deltaAttachment = std::make_unique<ButtonAttachment> (processor.getParameterState(), ParamID::DELTA, listenButton);

    // Learn does not toggle: it asks the processor for a new learning pass,
    // unless the padlock guards the slots. It is lit only by the timer.
    addAndMakeVisible (learnButton);
    learnButton.litColour = juce::Colour (LEARNING_RED);
    learnButton.whiteCaptionWhenLit = true;
    learnButton.setCaptionTypeface (panelTypeface);
    // The padlock is read at the moment of the click, so locking or unlocking takes effect without
    // rewiring this handler.
    learnButton.onClick = [this]
    {
        if (! lockButton.getToggleState())
            processor.requestLearn();
    };

    addAndMakeVisible (lockButton);
    lockButton.unlockedImage = lockOffImage;
    lockButton.lockedImage = lockOnImage;
    lockButton.setClickingTogglesState (true);
    learnLockAttachment = std::make_unique<ButtonAttachment> (processor.getParameterState(), ParamID::LEARN_LOCKED, lockButton);
    lockButton.setTooltip (learnLockTooltipText());
    // Writes the first tooltip now, since learnTooltipShown is still false; later calls from the
    // timer rewrite it only when the status differs.
    updateLearnTooltip();

    // In a radio group, clicking the lit button leaves it lit and clicking the other one swaps
    // them. Neither is lit here: the first tick's followRouting sets the pair from the parameter,
    // for example 0 lights Pre.
    for (auto* routing : { &preButton, &postButton })
    {
        addAndMakeVisible (*routing);
        routing->setClickingTogglesState (true);
        routing->setRadioGroupId (ROUTING_RADIO_GROUP);
        routing->litColour = ROUTING_BLUE;
        routing->whiteCaptionWhenLit = true;
        routing->setCaptionTypeface (panelTypeface);
    }

    // Normalised 0 is PRE, 1 is POST. A click is a single write, no gesture.
    preButton.onClick = [this]
    {
        if (auto* routing = processor.getParameterState().getParameter (ParamID::PRE_POST))
            routing->setValueNotifyingHost (0.0f);
    };
    postButton.onClick = [this]
    {
        if (auto* routing = processor.getParameterState().getParameter (ParamID::PRE_POST))
            routing->setValueNotifyingHost (1.0f);
    };

    addAndMakeVisible (footswitchButton);
    footswitchButton.setClickingTogglesState (true);
    bypassAttachment = std::make_unique<ButtonAttachment> (processor.getParameterState(), ParamID::BYPASS, footswitchButton);

    addAndMakeVisible (bypassLed);

    // The back's screen, shown with the back.
    addChildComponent (screen);

    // setSize calls resized at once, which places the controls other than the knobs; setupKnob has
    // already placed those.
    setSize (ARTWORK_WIDTH, ARTWORK_HEIGHT);
    startTimer (33);
}

OzoCanvas::~OzoCanvas()
{
    stopTimer();
    // The mirror is declared after the knobs and so is destroyed before them; without this call
    // the knob would be left holding a dangling pointer.
    inGainKnob.removeMouseListener (&inputGainMirror);

    // Lets go of the shared look-and-feel before it is destroyed. The comparison leaves a knob
    // alone if it has been given another one.
    for (auto* knob : { &inGainKnob, &outGainKnob, &depthKnob, &eqLowKnob, &eqMidKnob, &eqHighKnob, &tuboKnob })
        if (&knob->getLookAndFeel() == &knobLookAndFeel)
            knob->setLookAndFeel (nullptr);
}

// Styles, places and connects one knob. The attachment is passed by reference so that the canvas
// owns it in a member declared after the knobs.
void OzoCanvas::setupKnob (juce::Slider& slider, const juce::String& parameterID, std::unique_ptr<SliderAttachment>& attachment,
                           juce::Colour fillColour, juce::Point<int> centre, const juce::String& tooltipSuffix)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    slider.setLookAndFeel (&knobLookAndFeel);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fillColour);
    slider.getProperties().set ("flatShading", true);

    addAndMakeVisible (slider);
    const auto half = PanelLayout::KNOB_BOX_SIZE / 2;
    // PanelLayout gives knob centres while setBounds wants the top-left corner, hence the shift by
    // half a box.
    slider.setBounds (centre.x - half, centre.y - half, PanelLayout::KNOB_BOX_SIZE, PanelLayout::KNOB_BOX_SIZE);

    // The tooltip shows the bare value with two decimals and follows the knob.
    auto showValue = [&slider, tooltipSuffix] { slider.setTooltip (juce::String (slider.getValue(), 2) + tooltipSuffix); };
    showValue();
    // Set before the attachment is made, so that when the attachment loads the parameter's value
    // into the slider, the tooltip follows.
    slider.onValueChange = showValue;

    // If the ID has no parameter, the pointer stays null and the knob turns without driving
    // anything.
    if (processor.getParameterState().getParameter (parameterID) != nullptr)
        attachment = std::make_unique<SliderAttachment> (processor.getParameterState(), parameterID, slider);
}

void OzoCanvas::resized()
{
    using namespace PanelLayout;
    // Positions are fixed artwork pixels and do not depend on the canvas's current size.
    inputLedMeter.setBounds (at (INPUT_METER));
    outputLedMeter.setBounds (at (OUTPUT_METER));
    hpfSwitch.setBounds (at (HPF_SWITCH));
    lpfSwitch.setBounds (at (LPF_SWITCH));
    listenButton.setBounds (at (LISTEN_BUTTON));
    preButton.setBounds (at (PRE_BUTTON));
    learnButton.setBounds (at (LEARN_BUTTON));
    postButton.setBounds (at (POST_BUTTON));
    lockButton.setBounds (at (LOCK_BUTTON));
    footswitchButton.setBounds (at (FOOTSWITCH));
    bypassLed.setBounds (at (BYPASS_LED));
    screen.setBounds (at (BACK_SCREEN));
}

// Visible children get their own clicks first, so this sees clicks on bare artwork. Hiding the
// front controls also keeps them from catching clicks meant for the back.
void OzoCanvas::mouseDown (const juce::MouseEvent& e)
{
    // The screen takes its own clicks; anywhere else on the back turns the pedal over.
    if (showingBackPanel)
    {
        showingBackPanel = false;
        screen.setShowing (false);
        setAllControlsVisible (true);
    }
    else
    {
        // On the front, a click outside the logo returns before anything changes, so it causes no
        // repaint either.
        if (! PanelLayout::LOGO.contains ((int) e.position.x, (int) e.position.y))
            return;

        showingBackPanel = true;
        setAllControlsVisible (false);
        screen.setShowing (true);
    }

    repaint();
}

void OzoCanvas::setAllControlsVisible (bool shouldBeVisible)
{
    // A new front control has to be added here, or it would stay visible and clickable on the
    // back. The screen is left out because it shows exactly when these are hidden.
    for (auto* control : std::initializer_list<juce::Component*> {
             &inGainKnob, &outGainKnob, &depthKnob, &eqLowKnob, &eqMidKnob, &eqHighKnob, &tuboKnob,
             &inputLedMeter, &outputLedMeter, &hpfSwitch, &lpfSwitch, &listenButton, &learnButton,
             &preButton, &postButton, &footswitchButton, &bypassLed, &lockButton })
        control->setVisible (shouldBeVisible);
}

// Returns the value in the parameter's own range, not normalised, which is why advanceTubeGlow
// divides TUBO by 10. An unknown ID reads as 0, so tests against 0.5 see it as off.
float OzoCanvas::rawParameterValue (const char* parameterID) const
{
    // Relaxed order is enough because each value is used on its own, with no other data depending
    // on when it was written.
    if (auto* value = processor.getParameterState().getRawParameterValue (parameterID))
        return value->load (std::memory_order_relaxed);

    return 0.0f;
}
