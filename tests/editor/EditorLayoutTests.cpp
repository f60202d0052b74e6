// The window's size rules and where every control sits on the artwork.
#include "EditorTestSupport.h"

#include "editor/PanelLayout.h"

using namespace editortest;

// At 4:3 a width of 650 calls for a height of 487.5. The editor opens at the whole number below
// it, half a row short of the exact ratio, while both limits, 480 x 360 and 1000 x 750, meet it
// exactly.
TEST (EditorWindow, OpensAt650x487ResizableAtFourToThreeWithinItsLimits)
{
    EditorRig rig;
    auto& editor = *rig.editor;

    EXPECT_EQ (editor.getWidth(), 650);
    EXPECT_EQ (editor.getHeight(), 487);
    EXPECT_TRUE (editor.isResizable());

    const auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 4.0 / 3.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 480);
    EXPECT_EQ (constrainer->getMinimumHeight(), 360);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 750);
}

TEST (EditorWindow, HostRequestsBeyondTheLimitsAreClampedToThem)
{
    struct Case
    {
        int requestedWidth, requestedHeight, width, height;
    };

    // Every request here is itself 4:3, so the aspect ratio asks for no correction and only the
    // limits decide: 1200 x 900 comes down to 1000 x 750, and 300 x 225 goes up to 480 x 360.
    const Case cases[] = { { 2000, 1500, 1000, 750 }, { 1200, 900, 1000, 750 }, { 300, 225, 480, 360 }, { 100, 75, 480, 360 } };

    EditorRig rig;

    for (const auto& c : cases)
    {
        // setBoundsConstrained passes the size through the constrainer; setSize would apply it
        // unchecked.
        rig.editor->setBoundsConstrained ({ 0, 0, c.requestedWidth, c.requestedHeight });
        EXPECT_EQ (rig.editor->getWidth(), c.width) << c.requestedWidth << " x " << c.requestedHeight;
        EXPECT_EQ (rig.editor->getHeight(), c.height) << c.requestedWidth << " x " << c.requestedHeight;
    }
}

TEST (EditorWindow, OneUniformScaleFitsTheArtworkToTheWindowWidth)
{
    struct Case
    {
        int width, height;
        float scale;
        float knobPixels; // a 140-pixel knob box on the screen
    };

    // The scale is width / 1200 and the knob is 140 times that: 650 / 1200 = 0.541667, and 140 *
    // 0.541667 = 75.8333.
    const Case cases[] = { { 480, 360, 0.4f, 56.0f }, { 650, 487, 0.541667f, 75.8333f }, { 1000, 750, 0.833333f, 116.667f } };

    EditorRig rig;

    for (const auto& c : cases)
    {
        rig.editor->setSize (c.width, c.height);
        auto& canvas = rig.canvas();

        // The canvas keeps its artwork size at every window size. The scaling sits in its
        // transform, which getBounds leaves out, so the children's positions can stay in artwork
        // pixels.
        EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 1200, 900));

        // The artwork's corners land on the window's corners (the height may
        // overhang by the half row 650 x 487 leaves over).
        const auto bottomRight = rig.editor->getLocalPoint (&canvas, juce::Point<float> (1200.0f, 900.0f));
        EXPECT_NEAR (bottomRight.x, (float) c.width, 1.0e-3f);
        EXPECT_NEAR (bottomRight.y, c.scale * 900.0f, 1.0e-3f);
        EXPECT_NEAR (bottomRight.x / 1200.0f, c.scale, 1.0e-5f);

        auto& knob = rig.control (Control::inGainKnob);
        // getLocalArea carries the knob's box through the canvas's transform into editor pixels.
        // It works on floats because an integer rectangle could not hold 75.8333.
        const auto onScreen = rig.editor->getLocalArea (&knob, knob.getLocalBounds().toFloat());
        EXPECT_NEAR (onScreen.getWidth(), c.knobPixels, 1.0e-3f) << c.width;
        EXPECT_NEAR (onScreen.getHeight(), c.knobPixels, 1.0e-3f) << c.width;
    }
}

TEST (EditorLayout, EveryControlSitsAtItsPlaceOnTheArtwork)
{
    struct Case
    {
        Control control;
        juce::Rectangle<int> bounds;
    };

    // Boxes are x, y, width, height in artwork pixels and may overlap: the bypass LED reaches down
    // to y = 755 and the footswitch begins at 741, so the two share 14 rows.
    const Case cases[] = {
        { Control::inGainKnob, { 130, 318, 140, 140 } },     { Control::outGainKnob, { 930, 318, 140, 140 } },
        { Control::depthKnob, { 535, 290, 140, 140 } },      { Control::eqLowKnob, { 264, 515, 140, 140 } },
        { Control::eqMidKnob, { 441, 515, 140, 140 } },      { Control::eqHighKnob, { 618, 515, 140, 140 } },
        { Control::tuboKnob, { 795, 515, 140, 140 } },       { Control::inputLedMeter, { 68, 242, 270, 80 } },
        { Control::outputLedMeter, { 869, 242, 270, 80 } },  { Control::hpfSwitch, { 99, 524, 46, 127 } },
        { Control::lpfSwitch, { 1055, 524, 46, 127 } },      { Control::listenButton, { 430, 311, 91, 53 } },
        { Control::learnButton, { 431, 361, 91, 53 } },      { Control::lockButton, { 456, 409, 45, 55 } },
        { Control::preButton, { 688, 312, 91, 53 } },        { Control::postButton, { 689, 362, 91, 53 } },
        { Control::footswitchButton, { 169, 741, 89, 89 } }, { Control::bypassLed, { 178, 685, 70, 70 } },
    };

    EditorRig rig;
    // The controls, and the back's screen (hidden on the front) at its glass.
    ASSERT_EQ (rig.canvas().getNumChildComponents(), NUM_CONTROLS + 1);
    EXPECT_EQ (rig.canvas().getScreen().getBounds(), juce::Rectangle<int> (196, 92, 808, 420));
    EXPECT_FALSE (rig.canvas().getScreen().isVisible());

    for (const auto& c : cases)
    {
        const auto& control = rig.control (c.control);
        EXPECT_EQ (control.getBounds(), c.bounds) << "control " << (int) c.control;
        EXPECT_TRUE (control.isVisible()) << "control " << (int) c.control;
    }

    // Stacking order and kinds, back to front.
    EXPECT_NE (dynamic_cast<juce::Slider*> (&rig.control (Control::tuboKnob)), nullptr);
    // The casts confirm that a control number leads to the expected kind of component, which its
    // bounds alone would not show.
    EXPECT_NE (dynamic_cast<LedMeter*> (&rig.control (Control::outputLedMeter)), nullptr);
    EXPECT_NE (dynamic_cast<OzoToggleSwitch*> (&rig.control (Control::lpfSwitch)), nullptr);
    EXPECT_EQ (rig.control (Control::listenButton).getName(), "Listen");
    EXPECT_EQ (rig.control (Control::learnButton).getName(), "Learn");
    EXPECT_EQ (rig.control (Control::lockButton).getName(), "Lock");
    EXPECT_EQ (rig.control (Control::preButton).getName(), "Pre");
    EXPECT_EQ (rig.control (Control::postButton).getName(), "Post");
    EXPECT_EQ (rig.control (Control::footswitchButton).getName(), "Footswitch");
    EXPECT_NE (dynamic_cast<BypassLed*> (&rig.control (Control::bypassLed)), nullptr);
}

TEST (EditorLayout, ClicksFindTheControlsOnlyInsideTheirActiveAreas)
{
    // What the framework's hit testing routes a click at each artwork point to.
    struct Case
    {
        juce::Point<int> at;
        int expectedControl; // -1: the canvas itself
    };

    const auto canvasItself = -1;
    // Edges are probed in pairs one pixel apart. Listen's box covers x = 430 to 520, so with a
    // 6-pixel margin its face runs from 436 to 514. The switches' margin is 8, so the LPF switch,
    // whose box ends just before 1101, answers at 1092 and no longer at 1093.
    const Case cases[] = {
        { { 430 + 5, 337 }, canvasItself },                 // Listen's glow margin
        { { 430 + 6, 337 }, (int) Control::listenButton },  // first pixel of its face
        { { 520 - 6, 337 }, (int) Control::listenButton },
        { { 520 - 5, 337 }, canvasItself },
        { { 733, 312 + 5 }, canvasItself },                 // Pre's top margin
        { { 733, 312 + 6 }, (int) Control::preButton },
        { { 99 + 7, 587 }, canvasItself },                  // HPF switch's 8-pixel margin
        { { 99 + 8, 587 }, (int) Control::hpfSwitch },
        { { 1101 - 8, 587 }, canvasItself },
        { { 1101 - 9, 587 }, (int) Control::lpfSwitch },
        { { 213, 745 }, (int) Control::bypassLed },         // the LED's box overlaps the footswitch's top
        { { 213, 790 }, (int) Control::footswitchButton },
        { { 930, 769 }, canvasItself },                     // the logo's corners: nothing covers it
        { { 1139, 874 }, canvasItself },
        { { 200, 388 }, (int) Control::inGainKnob },
        { { 605, 360 }, (int) Control::depthKnob },
    };

    EditorRig rig;
    auto& canvas = rig.canvas();

    for (const auto& c : cases)
    {
        // With no child under the point, getComponentAt returns the canvas itself, not null. It
        // passes over invisible children, which matters because the hidden back screen's box (x
        // 196 to 1003, y 92 to 511) covers points such as { 605, 360 }, where the depth knob must
        // answer.
        auto* hit = canvas.getComponentAt (c.at);
        // Control numbers serve as child indexes, which start at 0, so -1 is free to stand for the
        // canvas.
        const auto* expected = c.expectedControl < 0 ? static_cast<juce::Component*> (&canvas)
                                                     : canvas.getChildComponent (c.expectedControl);
        EXPECT_EQ (hit, expected) << c.at.toString();
    }
}

TEST (EditorLayout, KnobTooltipsShowTheBareValueWithTwoDecimals)
{
    struct Case
    {
        const char* parameter;
        Control knob;
        float value;
        const char* tooltip;
    };

    // Two decimals in every case and no unit: whole values are padded, as 12 becomes 12.00, and
    // floats with no exact binary form, such as 7.3, are rounded back to 7.30.
    const Case cases[] = {
        { ParamID::IN_GAIN, Control::inGainKnob, -3.5f, "-3.50" },
        { ParamID::OUT_GAIN, Control::outGainKnob, 12.0f, "12.00" },
        { ParamID::DEPTH, Control::depthKnob, -10.0f, "-10.00" },
        { ParamID::EQ_MID, Control::eqMidKnob, 3.14f, "3.14" },
        { ParamID::TUBO, Control::tuboKnob, 7.3f, "7.30" },
    };

    EditorRig rig;
    EXPECT_EQ (rig.control<juce::Slider> (Control::eqHighKnob).getTooltip(), "0.00");

    for (const auto& c : cases)
    {
        // Only the parameter is set, not the knob, so the tooltip comes out right only if the knob
        // follows its parameter and renews its text on the way.
        rig.setParameter (c.parameter, c.value);
        EXPECT_EQ (rig.control<juce::Slider> (c.knob).getTooltip(), c.tooltip) << c.parameter;
    }
}
