// Knobs, buttons, switches and the logo under synthesized mouse events.
#include "EditorTestSupport.h"

#include "editor/PanelLayout.h"

using namespace editortest;

namespace
{
// Counts change gestures of one parameter as the host sees them.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers itself for its whole lifetime, so it must be destroyed before the parameter it
    // refers to; the tests declare it after the rig for that reason.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    // A value change counts against the control only if it arrives while no gesture is open:
    // before the begin or after the end.
    void parameterValueChanged (int, float) override { changesOutsideGesture += open ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        open = starting;
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changesOutsideGesture = 0;
    bool open = false;
};

const juce::Point<float> KNOB_CENTRE { 70.0f, 70.0f };
} // namespace

TEST (EditorKnobs, DraggingAKnobMovesItsParameterInOneGesture)
{
    // The default rotary drag: 250 pixels of up-or-right movement cover the range.
    struct Case
    {
        Control knob;
        const char* parameter;
        // Pixels from KNOB_CENTRE. Component y grows downwards, so a negative y is an upward drag
        // and raises the value.
        juce::Point<float> movement;
        float expected;
    };

    // Rightward and upward pixels add up: 30 + 30 on the high EQ knob is 60 / 250 = 0.24 of the
    // range, and 4.8 is that share of 20 units. The last row asks for twice the full travel, so
    // the value must stop at the end of its range.
    const Case cases[] = {
        { Control::inGainKnob, ParamID::IN_GAIN, { 0.0f, -50.0f }, 6.0f },
        { Control::outGainKnob, ParamID::OUT_GAIN, { 25.0f, 0.0f }, 3.0f },
        { Control::depthKnob, ParamID::DEPTH, { 0.0f, 125.0f }, -5.0f },
        { Control::eqLowKnob, ParamID::EQ_LOW, { 0.0f, 100.0f }, -8.0f },
        { Control::eqHighKnob, ParamID::EQ_HIGH, { 30.0f, -30.0f }, 4.8f },
        { Control::tuboKnob, ParamID::TUBO, { 0.0f, -500.0f }, 10.0f },
    };

    // One rig serves all rows, and the input gain row comes before the output gain row: had the
    // first drag moved the output too, the second would not end at 3.
    EditorRig rig;

    for (const auto& c : cases)
    {
        // Made anew for each row, so the counts cover this one drag.
        GestureCounter gestures (rig.parameter (c.parameter));
        dragComponent (rig.control (c.knob), KNOB_CENTRE, KNOB_CENTRE + c.movement);

        EXPECT_NEAR (rig.rawValue (c.parameter), c.expected, 1.0e-4f) << c.parameter;
        EXPECT_EQ (gestures.begins, 1) << c.parameter;
        EXPECT_EQ (gestures.ends, 1) << c.parameter;
        EXPECT_EQ (gestures.changesOutsideGesture, 0) << c.parameter;
    }

    // A plain drag on the input knob leaves the output where it was.
    EXPECT_NEAR (rig.rawValue (ParamID::OUT_GAIN), 3.0f, 1.0e-4f);
}

TEST (EditorButtons, LearnRequestsANewPassOnlyWhileTheLockIsOff)
{
    struct Case
    {
        bool lockClickedOn;
        bool learningAlreadyActive;
        bool expectRequest;
    };

    // All four combinations. The lock alone decides: a pass already running neither blocks a new
    // request nor lets one through the lock.
    const Case cases[] = { { false, false, true }, { true, false, false }, { false, true, true }, { true, true, false } };

    for (const auto& c : cases)
    {
        // A fresh rig for each row, so that neither a lock nor a request left by one row can
        // decide the next.
        EditorRig rig;
        rig.processor.getEngine().learner.learningActive = c.learningAlreadyActive;
        auto& lock = rig.control (Control::lockButton);
        auto& learn = rig.control (Control::learnButton);

        if (c.lockClickedOn)
            clickComponent (lock, lock.getLocalBounds().getCentre().toFloat());

        // Confirms that the lock is in the state the row asks for before Learn is clicked;
        // otherwise a missing request would prove nothing about the lock.
        EXPECT_EQ (rig.rawValue (ParamID::LEARN_LOCKED) > 0.5f, c.lockClickedOn);

        clickComponent (learn, learn.getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (rig.processor.getEngine().learner.learnRequested.load(), c.expectRequest) << "lock " << c.lockClickedOn;
        EXPECT_FALSE (rig.control<OzoButton> (Control::learnButton).getToggleState()); // Learn never toggles
    }
}

TEST (EditorButtons, ListenFootswitchAndRoutingButtonsDriveTheirParameters)
{
    EditorRig rig;
    auto click = [&rig] (Control which) { auto& c = rig.control (which); clickComponent (c, c.getLocalBounds().getCentre().toFloat()); };

    struct Step
    {
        Control button;
        const char* parameter;
        float expected;
    };

    // The rows run in order on one rig, each starting from what the row before left. Listen and
    // bypass go to 1 and back to 0, so they toggle; a second click on a routing button must keep
    // its value instead of flipping it.
    const Step steps[] = {
        { Control::listenButton, ParamID::DELTA, 1.0f },   { Control::listenButton, ParamID::DELTA, 0.0f },
        { Control::footswitchButton, ParamID::BYPASS, 1.0f }, { Control::footswitchButton, ParamID::BYPASS, 0.0f },
        { Control::postButton, ParamID::PRE_POST, 1.0f }, { Control::postButton, ParamID::PRE_POST, 1.0f },  // lit one stays
        { Control::preButton, ParamID::PRE_POST, 0.0f },  { Control::preButton, ParamID::PRE_POST, 0.0f },
    };

    for (const auto& s : steps)
    {
        click (s.button);
        EXPECT_EQ (rig.rawValue (s.parameter), s.expected) << s.parameter;
    }
}

TEST (EditorButtons, RoutingButtonsFollowTheParameterWithinOneTick)
{
    EditorRig rig;
    auto& pre = rig.control<OzoButton> (Control::preButton);
    auto& post = rig.control<OzoButton> (Control::postButton);

    // Goes to 1, back to 0 and to 1 again, so both directions are seen and buttons that stay put
    // cannot pass.
    for (const auto routing : { 1.0f, 0.0f, 1.0f })
    {
        // Set through the parameter and not by a click, as automation would do it, so the buttons
        // have to pick the value up on the tick that follows.
        rig.setParameter (ParamID::PRE_POST, routing);
        rig.ticks (1);
        EXPECT_EQ (post.getToggleState(), routing > 0.5f);
        EXPECT_EQ (pre.getToggleState(), routing <= 0.5f);
    }
}

TEST (EditorSwitches, ClicksWalkThePositionsAndBounceAtTheEnds)
{
    EditorRig rig;

    for (const auto& [which, parameter] : { std::pair { Control::hpfSwitch, ParamID::HPF_STATE },
                                           std::pair { Control::lpfSwitch, ParamID::LPF_STATE } })
    {
        auto& sw = rig.control (which);
        // The walk below holds only from position 2, so a different start ends the test here.
        ASSERT_EQ (rig.rawValue (parameter), 2.0f); // both open at the bottom position

        // From 2 the clicks go down to 0, turn, climb to 2 and turn again. Neither end wraps
        // round: after 0 comes 1, not 2.
        const float walk[] = { 1, 0, 1, 2, 1, 0, 1 };
        for (const auto expected : walk)
        {
            GestureCounter gestures (rig.parameter (parameter));
            // The same point each time, and it lies in the middle third, yet the result is not
            // always 1: a click steps from the current position, whereas a drag picks the one
            // under the mouse.
            clickComponent (sw, { 23.0f, 63.0f });
            EXPECT_EQ (rig.rawValue (parameter), expected) << parameter;
            EXPECT_EQ (gestures.begins, 1);
            EXPECT_EQ (gestures.ends, 1);
        }
    }
}

TEST (EditorSwitches, DragsPickTheThirdUnderTheMouseAndKeepTheStepDirection)
{
    // The inner 111 pixels (8..119) are three bands of 37.
    struct Case
    {
        float y;
        float expected;
    };

    // The bands meet at 8 + 37 = 45 and 45 + 37 = 82, and rows sit 0.1 to either side of both. The
    // first and last rows lie far outside the switch's inner area and must be held to the end
    // positions.
    const Case bands[] = { { -40.0f, 0 }, { 8.0f, 0 }, { 44.9f, 0 }, { 45.1f, 1 }, { 81.9f, 1 },
                           { 82.1f, 2 }, { 119.0f, 2 }, { 400.0f, 2 } };

    EditorRig rig;
    auto& sw = rig.control (Control::hpfSwitch);

    for (const auto& c : bands)
    {
        // The second and third rows end on the 0 the first one left, and still have to show
        // exactly one begin and one end.
        GestureCounter gestures (rig.parameter (ParamID::HPF_STATE));
        dragComponent (sw, { 23.0f, 63.0f }, { 23.0f, c.y });
        EXPECT_EQ (rig.rawValue (ParamID::HPF_STATE), c.expected) << c.y;
        EXPECT_EQ (gestures.begins, 1) << c.y;
        EXPECT_EQ (gestures.ends, 1) << c.y;
        EXPECT_EQ (gestures.changesOutsideGesture, 0) << c.y;
    }

    // Clicks started at 2 stepping down; a drag to 0 leaves "down" as the next
    // direction, so the next click bounces: 0 -> 1, then on up to 2.
    dragComponent (sw, { 23.0f, 63.0f }, { 23.0f, 10.0f });
    // The third click turns at 2, which leaves the switch at 1 and stepping down for the drag
    // after this loop.
    for (const auto expected : { 1.0f, 2.0f, 1.0f })
    {
        clickComponent (sw, { 23.0f, 63.0f });
        EXPECT_EQ (rig.rawValue (ParamID::HPF_STATE), expected);
    }

    // Now stepping down (towards 0); a drag to 2 leaves it, so the next click goes 2 -> 1 -> 0.
    dragComponent (sw, { 23.0f, 63.0f }, { 23.0f, 110.0f });
    for (const auto expected : { 1.0f, 0.0f })
    {
        clickComponent (sw, { 23.0f, 63.0f });
        EXPECT_EQ (rig.rawValue (ParamID::HPF_STATE), expected);
    }
}

TEST (EditorSwitches, TheKnobFollowsTheParameter)
{
    EditorRig rig;
    auto& sw = rig.control<OzoToggleSwitch> (Control::lpfSwitch);

    // The knob position is the index divided by 2. These values are exact in a float, so they can
    // be compared without a tolerance.
    for (const auto& [index, knobPosition] : { std::pair { 0.0f, 0.0f }, { 1.0f, 0.5f }, { 2.0f, 1.0f } })
    {
        rig.setParameter (ParamID::LPF_STATE, index);
        EXPECT_EQ (sw.getKnobPosition(), knobPosition);
    }
}

TEST (EditorBackPanel, TheLogoTurnsThePedalOverAndAClickOutsideTheScreenTurnsItBack)
{
    struct Case
    {
        juce::Point<float> at;
        bool turnsOver;
    };

    // The logo rectangle (930, 769, 210, 106), right and bottom edges excluded.
    const Case cases[] = {
        { { 930.0f, 769.0f }, true },   { { 1139.9f, 874.9f }, true }, { { 1035.0f, 820.0f }, true },
        { { 929.9f, 800.0f }, false },  { { 1140.0f, 800.0f }, false }, { { 1000.0f, 768.9f }, false },
        { { 1000.0f, 875.0f }, false }, { { 600.0f, 450.0f }, false },
    };

    // All clicks share this canvas, so each round has to leave the front showing for the next one.
    EditorRig rig;
    auto& canvas = rig.canvas();
    auto* screen = &canvas.getScreen();

    // On the back only the screen shows; on the front everything but it.
    const auto expectSide = [&] (bool back, const juce::String& where)
    {
        // The expected value reads: on the back, true for the screen and false for the others; on
        // the front, the reverse. isVisible gives a child's own flag, so no window has to be on
        // the desktop.
        for (auto* child : canvas.getChildren())
            EXPECT_EQ (child->isVisible(), (child == screen) == back) << where;
    };

    for (const auto& c : cases)
    {
        // Calls the handler directly, which skips the search for the component under the mouse;
        // that search is checked separately with getComponentAt further down.
        canvas.mouseDown (mouseEvent (canvas, c.at));
        ASSERT_EQ (canvas.isShowingBackPanel(), c.turnsOver) << c.at.toString();
        expectSide (c.turnsOver, c.at.toString());

        if (! c.turnsOver)
            continue;

        // On the back, a click outside the screen turns it back, the logo's place included.
        canvas.mouseDown (mouseEvent (canvas, c.at));
        EXPECT_FALSE (canvas.isShowingBackPanel());
        expectSide (false, c.at.toString());
    }

    // The last two points lie just outside the glass: x 195 is one pixel left of its edge at 196,
    // and y 513 is just below its bottom edge at 92 + 420 = 512.
    for (const auto& anywhere : { juce::Point<float> (3.0f, 3.0f), juce::Point<float> (600.0f, 700.0f), juce::Point<float> (1199.0f, 899.0f),
                                  juce::Point<float> (195.0f, 300.0f), juce::Point<float> (600.0f, 513.0f) })
    {
        // This point is inside the logo, so it turns the pedal over again after the previous round
        // turned it back.
        canvas.mouseDown (mouseEvent (canvas, { 1000.0f, 800.0f }));
        ASSERT_TRUE (canvas.isShowingBackPanel());
        EXPECT_EQ (canvas.getComponentAt (anywhere.toInt()), &canvas) << anywhere.toString(); // hidden controls take no clicks
        canvas.mouseDown (mouseEvent (canvas, anywhere));
        EXPECT_FALSE (canvas.isShowingBackPanel());
    }

    // The screen's glass (196, 92, 808, 420) takes its own clicks.
    canvas.mouseDown (mouseEvent (canvas, { 1000.0f, 800.0f }));
    // The outer two points are the first and last pixels of the glass: 196 + 808 - 1 = 1003 and 92
    // + 420 - 1 = 511. getComponentAt returns the deepest component there, so a child of the
    // screen counts as well as the screen itself.
    for (const auto& inside : { juce::Point<int> (196, 92), juce::Point<int> (600, 300), juce::Point<int> (1003, 511) })
        EXPECT_TRUE (screen->isParentOf (canvas.getComponentAt (inside)) || canvas.getComponentAt (inside) == screen) << inside.toString();
}
