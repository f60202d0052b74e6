// The pedal's screen in a host's window: clicks from the X server (as a
// user's mouse gives them) turn the hosted editor over and put a notch on
// the spectrum. The host hears that the plug-in's state changed, and a
// fresh instance given the saved state sounds the same.
#include "HostFixture.h"

#include "common/StateChangeListener.h"

#include <X11/Xlib.h>

using namespace ozo::host;

namespace
{
constexpr double RATE = 48000.0;
constexpr int BLOCK = 512;

// The deepest window under a point of `top`, and the point in its coordinates.
Window windowAt (Display* display, Window top, int& x, int& y)
{
    Window current = top;
    for (;;)
    {
        Window child = 0;
        int cx = 0, cy = 0;
        if (! XTranslateCoordinates (display, current, current, x, y, &cx, &cy, &child) || child == 0)
            return current;
        XTranslateCoordinates (display, current, child, x, y, &cx, &cy, &child);
        current = child == 0 ? current : child;
        x = cx;
        y = cy;
    }
}

// A press and a release of the first button, sent to the window under the point.
void click (Display* display, Window top, int x, int y)
{
    auto target = windowAt (display, top, x, y);
    for (const int type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        event.xbutton.time = CurrentTime;
        XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XFlush (display);
}

double toneLevelDb (juce::AudioPluginInstance& plugin, double hz)
{
    return BundleHost::sineGainDb (plugin, hz, RATE, BLOCK);
}

// Slot 0 of the plug-in's own state inside what the host saves: locked, and where.
std::pair<bool, double> firstSlot (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto head = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock blob;
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr
        || ! blob.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return {};
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    const auto* learned = xml != nullptr ? xml->getChildByName ("LearnedResonances") : nullptr;
    const auto* slot = learned != nullptr ? learned->getChildByName ("Slot") : nullptr;
    return slot != nullptr ? std::pair { slot->getBoolAttribute ("locked"), slot->getDoubleAttribute ("freq") } : std::pair { false, 0.0 };
}
} // namespace

TEST (HostHandEdits, ANotchPutOnTheScreenMarksTheProjectAndTravelsWithIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    // A bare Xvfb has no window manager to create the WM_* atoms JUCE only
    // looks up; made here on a connection that stays open for the test.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    XSync (display, False);

    auto plugin = loadPlugin (RATE, BLOCK);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (RATE, BLOCK);
    findParameter (*plugin, "Depth")->setValueNotifyingHost (0.0f); // -30 dB

    ozo::test::StateChangeListener listener;
    plugin->addListener (&listener);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    BundleHost::pumpMessages (1000);

    const auto top = (Window) editor->getWindowHandle();
    const auto scale = (double) editor->getWidth() / 1200.0;
    const auto at = [scale] (double artwork) { return (int) std::lround (artwork * scale); };

    // The logo turns the pedal over; a double-click on the screen's plot at
    // 3 kHz puts a slot there (the plot spans artwork x 246 to 988, 700 Hz
    // to 20 kHz on a log axis, and y 150 to 482).
    click (display, top, at (1035), at (820));
    BundleHost::pumpMessages (300);
    const auto x3k = 246.0 + 742.0 * std::log (3000.0 / 700.0) / std::log (20000.0 / 700.0);
    for (int i = 0; i < 2; ++i)
        click (display, top, at (x3k), at (316));
    BundleHost::pumpMessages (500);

    EXPECT_GE (listener.stateChanges, 1);
    const auto [locked, hz] = firstSlot (*plugin);
    ASSERT_TRUE (locked);
    EXPECT_NEAR (hz, 3000.0, 3000.0 * 0.01); // within a window pixel of the click

    // It cuts there, 30 dB as DEPTH says.
    auto plain = loadPlugin (RATE, BLOCK);
    ASSERT_NE (plain, nullptr);
    plain->prepareToPlay (RATE, BLOCK);
    EXPECT_LT (toneLevelDb (*plugin, hz) - toneLevelDb (*plain, hz), -25.0);

    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    plugin->removeListener (&listener);
    editor.reset();
    XCloseDisplay (display);

    auto reopened = loadPlugin (RATE, BLOCK);
    ASSERT_NE (reopened, nullptr);
    reopened->prepareToPlay (RATE, BLOCK);
    reopened->setStateInformation (project.getData(), (int) project.getSize());
    BundleHost::pumpMessages();
    for (const double tone : { 1000.0, hz, 5000.0 })
        EXPECT_NEAR (toneLevelDb (*reopened, tone), toneLevelDb (*plugin, tone), 0.05) << tone;
}
