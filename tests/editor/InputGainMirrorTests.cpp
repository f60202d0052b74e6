// The input gain mirror on two knobs attached to a real processor, with
// events delivered as the framework does: the knob first, then its listener.
#include "EditorTestSupport.h"

#include "editor/InputGainMirrorListener.h"

using namespace editortest;

namespace
{
// The knobs' handlers are called directly, which bypasses JUCE's dispatch to mouse listeners, so
// press, dragBy and release each call the mirror's handler themselves, after the knob's. Leave out
// that second call and the mirror sees nothing.
struct MirrorRig
{
    MirrorRig()
    {
        for (auto* knob : { &input, &output })
        {
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob->setBounds (0, 0, 140, 140);
        }

        input.addMouseListener (&mirror, false);
    }

    // The mirror is declared after the knob and is destroyed before it, so it has to be
    // unregistered here or the knob would keep a dangling listener.
    ~MirrorRig() { input.removeMouseListener (&mirror); }

    // The modifiers are kept in mods_, so that later drags and the release carry the same buttons
    // as the press.
    void press (juce::ModifierKeys mods)
    {
        mods_ = mods;
        const auto e = mouseEvent (input, centre, mods);
        input.mouseDown (e);
        mirror.mouseDown (e);
    }

    // The offset is the total from the press point, not a step from the last drag: dragBy (60) and
    // then dragBy (20) moves back down by 40 pixels. Screen y grows downwards, hence the minus
    // sign.
    void dragBy (float upwards, juce::ModifierKeys mods)
    {
        const auto e = mouseEvent (input, centre.translated (0.0f, -upwards), mods, centre, true);
        input.mouseDrag (e);
        mirror.mouseDrag (e);
    }

    void dragBy (float upwards) { dragBy (upwards, mods_); }

    void release (juce::Point<float> at)
    {
        const auto e = mouseEvent (input, at, mods_, centre, true);
        input.mouseUp (e);
        mirror.mouseUp (e);
    }

    float value (const char* id) const { return processor.getParameterState().getRawParameterValue (id)->load(); }

    // Takes the value in the parameter's own units, such as dB, and converts it because the host
    // call expects 0 to 1. It opens no gesture.
    void set (const char* id, float v)
    {
        auto& p = *processor.getParameterState().getParameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (v));
    }

    // The order of these members matters: the attachments and the mirror refer to the processor
    // and the knobs, so they are built after them and destroyed before them.
    CorvaneProcessor processor;
    juce::Slider input, output;
    juce::AudioProcessorValueTreeState::SliderAttachment inputAttachment { processor.getParameterState(), ParamID::IN_GAIN, input };
    juce::AudioProcessorValueTreeState::SliderAttachment outputAttachment { processor.getParameterState(), ParamID::OUT_GAIN, output };
    InputGainMirrorListener mirror { processor.getParameterState(), input, output };
    const juce::Point<float> centre { 70.0f, 70.0f };
    juce::ModifierKeys mods_;
};

// Counts the gestures of one parameter and the value changes that arrive while none is open. It is
// registered for its whole life, so declare it after the rig that owns the parameter.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { valuesOutsideGesture += open ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        open = starting;
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, valuesOutsideGesture = 0;
    bool open = false;
};

const juce::ModifierKeys RIGHT_BUTTON { juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys CTRL_LEFT { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys LEFT_BUTTON { juce::ModifierKeys::leftButtonModifier };
} // namespace

TEST (InputGainMirror, RightOrCtrlDragMovesTheOutputByTheOppositeAmount)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool mirrors;
    };

    const Case cases[] = { { "right button", RIGHT_BUTTON, true }, { "ctrl + left", CTRL_LEFT, true }, { "plain left", LEFT_BUTTON, false } };

    for (const auto& c : cases)
    {
        MirrorRig rig;
        rig.set (ParamID::IN_GAIN, -2.0f);
        rig.set (ParamID::OUT_GAIN, 1.0f);

        rig.press (c.mods);
        // The last offset turns back, so both directions are covered. With the right button 60
        // pixels are 7.2 dB, taking the input from -2 to 5.2 and the output from 1 to -6.2, clear
        // of the -15 dB floor that would break the sum.
        for (const auto upwards : { 10.0f, 30.0f, 60.0f, 20.0f })
        {
            rig.dragBy (upwards);
            if (c.mirrors)
            {
                EXPECT_NEAR (rig.value (ParamID::IN_GAIN) + rig.value (ParamID::OUT_GAIN), -1.0f, 1.0e-4f) << c.name;
            }
        }
        // Released where the last drag ended, 20 pixels from the press, so the input cannot end on
        // its starting value.
        rig.release (rig.centre.translated (0.0f, -20.0f));

        EXPECT_NE (rig.value (ParamID::IN_GAIN), -2.0f) << c.name;
        EXPECT_EQ (rig.value (ParamID::OUT_GAIN) != 1.0f, c.mirrors) << c.name;
        EXPECT_FALSE (rig.mirror.isMirroring());
    }
}

TEST (InputGainMirror, TheSumHoldsOnlyUntilTheOutputReachesARangeEnd)
{
    // 25 pixels of drag are 3 dB of input. The output starts at -10 dB and
    // runs into its -15 dB floor on the way up; coming back moves it back from
    // there, so the starting sum of -10 dB is not restored.
    struct Step
    {
        float upwards;
        float input, output;
    };

    // At 50 pixels the output would be -16 and stops at -15, losing 1 dB; at 75 it loses 3 more.
    // Each 3 dB the input then gives back raises the output from the floor, so it ends at -6, 4 dB
    // above its start.
    const Step steps[] = {
        { 25.0f, 3.0f, -13.0f }, { 50.0f, 6.0f, -15.0f }, { 75.0f, 9.0f, -15.0f },
        { 50.0f, 6.0f, -12.0f }, { 0.0f, 0.0f, -6.0f },
    };

    MirrorRig rig;
    rig.set (ParamID::OUT_GAIN, -10.0f);
    rig.press (RIGHT_BUTTON);

    for (const auto& s : steps)
    {
        rig.dragBy (s.upwards);
        EXPECT_NEAR (rig.value (ParamID::IN_GAIN), s.input, 1.0e-4f) << s.upwards;
        EXPECT_NEAR (rig.value (ParamID::OUT_GAIN), s.output, 1.0e-4f) << s.upwards;
    }

    rig.release (rig.centre);
}

TEST (InputGainMirror, TheOutputMovesInsideOneGestureEvenWhenReleasedOutsideTheKnob)
{
    MirrorRig rig;
    GestureLog outGestures (*rig.processor.getParameterState().getParameter (ParamID::OUT_GAIN));
    GestureLog inGestures (*rig.processor.getParameterState().getParameter (ParamID::IN_GAIN));

    rig.press (RIGHT_BUTTON);
    // The output's gesture opens on the press, before any movement.
    EXPECT_EQ (outGestures.begins, 1);

    for (const auto upwards : { 5.0f, 40.0f, -30.0f, 12.0f })
        rig.dragBy (upwards);

    rig.release ({ -300.0f, 500.0f });

    EXPECT_EQ (outGestures.begins, 1);
    EXPECT_EQ (outGestures.ends, 1);
    EXPECT_EQ (outGestures.valuesOutsideGesture, 0);
    EXPECT_EQ (inGestures.begins, 1); // the input knob's own gesture, side by side
    EXPECT_EQ (inGestures.ends, 1);
    EXPECT_NEAR (rig.value (ParamID::IN_GAIN) + rig.value (ParamID::OUT_GAIN), 0.0f, 1.0e-4f);
}

TEST (InputGainMirror, APlainPressOrADoubleClickLeavesTheOutputAlone)
{
    MirrorRig rig;
    // The two set calls below change values outside a gesture, so this test checks only the begin
    // and end counts.
    GestureLog outGestures (*rig.processor.getParameterState().getParameter (ParamID::OUT_GAIN));
    rig.set (ParamID::IN_GAIN, 7.0f);
    rig.set (ParamID::OUT_GAIN, -4.0f);

    // A double-click resets the input to its default.
    rig.press (LEFT_BUTTON);
    rig.release (rig.centre);
    // The attachment gives the knob its parameter's default as the double-click value, so the
    // input jumps from 7 to 0 dB with no drag to mirror.
    rig.input.mouseDoubleClick (mouseEvent (rig.input, rig.centre, LEFT_BUTTON, rig.centre, false, 2));

    EXPECT_EQ (rig.value (ParamID::IN_GAIN), 0.0f);
    EXPECT_EQ (rig.value (ParamID::OUT_GAIN), -4.0f);
    EXPECT_EQ (outGestures.begins, 0);
    EXPECT_EQ (outGestures.ends, 0);
}
