// The editor in a real window, with mouse events delivered by the window's
// peer exactly as the operating system's would be: hit testing, the canvas's
// scale, mouse listeners and button clicks all take the framework's own path.
//
// These need an X display (the test command runs them under Xvfb); without
// one they are skipped, and the headless tests cover the controls directly.
#include "EditorTestSupport.h"

#include <dlfcn.h>

using namespace editortest;

namespace
{
// A bare Xvfb runs no window manager, so nobody has created the WM_* atoms
// that JUCE 7 only looks up (without creating them) when it opens the
// display; creating a window then fails with BadAtom and ends the process.
// Create them before JUCE connects, on a connection that stays open for the
// whole run (the server forgets atoms once its last client leaves).
class WindowManagerAtoms : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return;

        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
    }

    void TearDown() override
    {
        using CloseDisplay = int (*) (void*);
        if (display != nullptr)
            if (auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay")))
                closeDisplay (display);
    }

private:
    void* library = nullptr;
    void* display = nullptr;
};

[[maybe_unused]] auto* const windowManagerAtoms = ::testing::AddGlobalTestEnvironment (new WindowManagerAtoms);

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The editor on the desktop at its opening size, and a mouse that talks to
// its peer in window pixels while the tests think in artwork pixels.
struct OnScreenEditor : EditorRig
{
    OnScreenEditor()
    {
        editor->setVisible (true);
        editor->addToDesktop (0);
        scale = (float) editor->getWidth() / 1200.0f;
    }

    ~OnScreenEditor()
    {
        editor->removeFromDesktop();
    }

    juce::Point<float> window (juce::Point<float> artwork) const { return artwork * scale; }

    void send (juce::Point<float> artwork, juce::ModifierKeys mods)
    {
        timeMs += 40;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window (artwork), mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, timeMs);
    }

    void press (juce::Point<float> artwork, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        timeMs += 1000; // well apart from the previous click: never a double-click
        send (artwork, {});
        send (artwork, buttons);
        held = buttons;
    }

    void dragTo (juce::Point<float> artwork) { send (artwork, held); }

    void release (juce::Point<float> artwork) { send (artwork, {}); }

    void click (juce::Point<float> artwork)
    {
        press (artwork);
        release (artwork);
    }

    float scale = 1.0f;
    juce::int64 timeMs = 1000000;
    juce::ModifierKeys held;
};

#define SKIP_WITHOUT_DISPLAY()                                              \
    if (! haveDisplay())                                                    \
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)"
} // namespace

TEST (EditorOnScreen, RightDragOnTheInputKnobMirrorsTheOutputThroughTheWindow)
{
    SKIP_WITHOUT_DISPLAY();
    OnScreenEditor rig;
    ASSERT_NEAR (rig.scale, 650.0f / 1200.0f, 1.0e-6f);
    rig.setParameter (ParamID::OUT_GAIN, 2.0f);

    const juce::Point<float> knob { 200.0f, 388.0f };
    rig.press (knob, juce::ModifierKeys::rightButtonModifier);
    for (const auto upwards : { 20.0f, 60.0f, 110.0f, 40.0f })
    {
        rig.dragTo (knob.translated (0.0f, -upwards));
        EXPECT_NEAR (rig.rawValue (ParamID::IN_GAIN) + rig.rawValue (ParamID::OUT_GAIN), 2.0f, 1.0e-4f) << upwards;
    }
    rig.release (knob.translated (0.0f, -40.0f));

    EXPECT_GT (rig.rawValue (ParamID::IN_GAIN), 0.0f);

    // A plain left drag moves the input alone.
    const auto outputBefore = rig.rawValue (ParamID::OUT_GAIN);
    rig.press (knob);
    rig.dragTo (knob.translated (0.0f, 60.0f));
    rig.release (knob.translated (0.0f, 60.0f));
    EXPECT_EQ (rig.rawValue (ParamID::OUT_GAIN), outputBefore);
}

TEST (EditorOnScreen, ClicksReachButtonsOnlyInsideTheirFacesAndLearnRespectsTheLock)
{
    SKIP_WITHOUT_DISPLAY();
    OnScreenEditor rig;

    // Listen's face starts 6 pixels inside its box at x = 430.
    rig.click ({ 433.0f, 337.0f });
    EXPECT_EQ (rig.rawValue (ParamID::DELTA), 0.0f);
    rig.click ({ 440.0f, 337.0f });
    EXPECT_EQ (rig.rawValue (ParamID::DELTA), 1.0f);

    const juce::Point<float> learn { 476.0f, 387.0f }, lock { 478.0f, 436.0f };

    rig.click (learn);
    EXPECT_TRUE (rig.processor.getEngine().learner.learnRequested.exchange (false));

    rig.click (lock);
    ASSERT_EQ (rig.rawValue (ParamID::LEARN_LOCKED), 1.0f);
    rig.click (learn);
    EXPECT_FALSE (rig.processor.getEngine().learner.learnRequested.load());

    rig.click (lock);
    rig.click (learn);
    EXPECT_TRUE (rig.processor.getEngine().learner.learnRequested.load());

    // The switches step on clicks, the footswitch toggles bypass.
    rig.click ({ 122.0f, 587.0f });
    EXPECT_EQ (rig.rawValue (ParamID::HPF_STATE), 1.0f);
    rig.click ({ 213.0f, 800.0f });
    EXPECT_EQ (rig.rawValue (ParamID::BYPASS), 1.0f);
}

TEST (EditorOnScreen, TheLogoTurnsThePedalOverAndAClickOutsideTheScreenTurnsItBack)
{
    SKIP_WITHOUT_DISPLAY();
    OnScreenEditor rig;
    auto& canvas = rig.canvas();

    rig.click ({ 925.0f, 820.0f }); // just left of the logo
    EXPECT_FALSE (canvas.isShowingBackPanel());

    rig.click ({ 1035.0f, 820.0f });
    EXPECT_TRUE (canvas.isShowingBackPanel());

    // On the screen: it stays turned over.
    rig.click ({ 605.0f, 360.0f });
    EXPECT_TRUE (canvas.isShowingBackPanel());

    // Where the footswitch was: on the back there is nothing to catch the click.
    rig.click ({ 213.0f, 785.0f });
    EXPECT_FALSE (canvas.isShowingBackPanel());
    EXPECT_EQ (rig.rawValue (ParamID::BYPASS), 0.0f);
}
