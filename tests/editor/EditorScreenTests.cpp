// The back of the pedal: the screen with the guitar's spectrum and the four
// slots, set by hand with the mouse and the keyboard. Each edit is checked
// where it matters: in the state a host saves, and in the sound.
#include "ScreenRig.h"

#include "common/Signals.h"

using namespace editortest;
using namespace ozo::test;
using screentest::RATE;
using screentest::ScreenRig;
using screentest::placesOf;


TEST (EditorScreen, TurningOverShowsTheSpectrumTheAnalyzerDraws)
{
    ScreenRig rig;
    auto& learner = rig.processor.getEngine().learner;
    EXPECT_FALSE (learner.displayWanted.load());
    rig.turnOver();
    ASSERT_TRUE (rig.screen().isVisible());
    EXPECT_TRUE (learner.displayWanted.load());

    // A 3 kHz sine at -12 dBFS, played in real time: the live analyzer draws it.
    const auto tone = sine (3000.0, RATE, 4096, 0.25f);
    DisplaySpectrum picture;
    for (int i = 0; i < 200 && picture.frames < 8; ++i)
    {
        rig.play (tone);
        juce::Thread::sleep (10);
        learner.displaySpectrum.tryRead (picture);
    }
    ASSERT_GE (picture.frames, 8u);

    int toneBand = 0;
    while (DisplaySpectrum::bandCentreHz (toneBand + 1) < 3000.0f)
        ++toneBand;
    const auto peak = std::max (picture.levelDb[toneBand], picture.levelDb[toneBand + 1]);
    EXPECT_NEAR (peak, -12.0f, 2.0f);
    int far = 0;
    while (DisplaySpectrum::bandCentreHz (far) < 9000.0f)
        ++far;
    EXPECT_LT (picture.levelDb[far], peak - 40.0f);

    rig.canvas().mouseDown (mouseEvent (rig.canvas(), { 5.0f, 5.0f }));
    EXPECT_FALSE (rig.screen().isVisible());
    EXPECT_FALSE (learner.displayWanted.load());
}

TEST (EditorScreen, SlotsSetByHandAreSavedAndCut)
{
    ScreenRig rig;
    rig.turnOver();

    // A double-click on the spectrum: the lowest free slot, locked there.
    rig.doubleClickScreen (3000.0f);
    const auto added = rig.saved().slot[0];
    EXPECT_EQ (added.locked, 1);
    EXPECT_NEAR (added.freq, 3000.0f, 3000.0f * 0.005f); // within a pixel of the click
    EXPECT_LT (rig.cutDbAt (added.freq), -25.0);
    EXPECT_EQ (rig.processor.getEngine().suppressor.slots[0].getState(), SlotState::Locked);

    // Dragged to 4.5 kHz: the notch goes with it.
    rig.dragMarker (0, 4500.0f);
    const auto moved = rig.saved().slot[0];
    EXPECT_NEAR (moved.freq, 4500.0f, 4500.0f * 0.005f);
    EXPECT_LT (rig.cutDbAt (moved.freq), -25.0);
    EXPECT_GT (rig.cutDbAt (added.freq), -0.5);

    // The state a host saves carries it, and a new instance sounds the same.
    juce::MemoryBlock blob;
    rig.processor.getStateInformation (blob);
    ScreenRig reloaded;
    reloaded.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_LT (reloaded.cutDbAt (moved.freq), -25.0);

    // A double-click on its marker frees it; its cut fades out.
    rig.doubleClickMarker (0);
    EXPECT_EQ (rig.saved().slot[0].locked, 0);
    EXPECT_GT (rig.cutDbAt (moved.freq), -0.5);
}

TEST (EditorScreen, AFullScreenAndLearnLockChangeNothingAndSayWhy)
{
    ScreenRig rig;
    rig.turnOver();
    for (const float hz : { 2000.0f, 3000.0f, 4000.0f, 5000.0f })
        rig.doubleClickScreen (hz);
    rig.play (sine (1000.0, RATE, 4096));
    const auto four = placesOf (rig.saved());
    for (const auto& [locked, freq] : four)
        EXPECT_EQ (locked, 1);

    rig.doubleClickScreen (7000.0f);
    EXPECT_EQ (placesOf (rig.saved()), four);
    EXPECT_TRUE (rig.screen().getMessage().contains ("All four slots are taken")) << rig.screen().getMessage();

    rig.setParameter (ParamID::LEARN_LOCKED, 1.0f);
    rig.ticks (1);
    rig.dragMarker (1, 6000.0f);
    rig.doubleClickMarker (2);
    rig.screen().marker (3).keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    rig.screen().marker (0).keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    rig.play (sine (1000.0, RATE, 4096));
    EXPECT_EQ (placesOf (rig.saved()), four);
    EXPECT_EQ (rig.screen().getMessage(), SpectrumScreen::LOCKED_TEXT);

    // An edit that slipped past the screen is dropped where the engine takes it.
    SlotEdits sneaked;
    sneaked.free (0, 2000.0f);
    rig.processor.editSlots (sneaked);
    rig.play (sine (1000.0, RATE, 4096));
    EXPECT_EQ (rig.processor.getEngine().suppressor.slots[0].getState(), SlotState::Locked);
    EXPECT_EQ (placesOf (rig.saved()), four);
}

TEST (EditorScreen, TheKeyboardNudgesFreesAndTabsBetweenMarkers)
{
    ScreenRig rig;
    rig.turnOver();
    rig.doubleClickScreen (3000.0f);
    rig.doubleClickScreen (6000.0f);
    rig.play (sine (1000.0, RATE, 4096));
    auto& first = rig.screen().marker (0);

    // Each press from where the last one left the notch: a quarter of its
    // width (f / 300), or with Shift a tenth of a hertz.
    const struct
    {
        juce::KeyPress key;
        float step; // in units of f / 300; a tenth of a hertz where fine
        bool fine;
    } presses[] = {
        { juce::KeyPress (juce::KeyPress::rightKey), 1.0f, false },
        { juce::KeyPress (juce::KeyPress::leftKey), -1.0f, false },
        { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), 1.0f, true },
        { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), -1.0f, true },
    };
    for (const auto& press : presses)
    {
        const auto before = rig.saved().slot[0].freq;
        EXPECT_TRUE (first.keyPressed (press.key));
        rig.ticks (1);
        const auto expected = before + press.step * (press.fine ? 0.1f : before / 300.0f);
        EXPECT_NEAR (rig.saved().slot[0].freq, expected, 0.001f) << press.key.getTextDescription();
    }

    // Tab goes from marker to marker in slot order.
    auto traverser = rig.screen().createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getNextComponent (&first), &rig.screen().marker (1));

    EXPECT_TRUE (first.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (rig.saved().slot[0].locked, 0);
    EXPECT_EQ (rig.saved().slot[1].locked, 1);
}

TEST (EditorScreen, AMarkerMovesByHowFarThePointerDoesAndAClickMovesNothing)
{
    ScreenRig rig;
    rig.turnOver();
    rig.doubleClickScreen (3000.0f);
    rig.play (sine (1000.0, RATE, 4096));
    auto& marker = rig.screen().marker (0);
    const auto nearRightEdge = juce::Point<float> ((float) marker.getWidth() - 2.0f, 10.0f);

    // Taken near the tab's edge, with a pixel's wobble: the notch stays.
    marker.mouseDown (mouseEvent (marker, nearRightEdge));
    marker.mouseDrag (mouseEvent (marker, nearRightEdge + juce::Point<float> (1.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, nearRightEdge, false));
    marker.mouseUp (mouseEvent (marker, nearRightEdge));
    rig.ticks (1);
    EXPECT_FLOAT_EQ (rig.saved().slot[0].freq, 3000.0f);

    // Dragged from there by as far as 3 kHz lies from 4 kHz: it goes to 4 kHz.
    const float by = rig.screen().xForHz (4000.0f) - rig.screen().xForHz (3000.0f);
    dragComponent (marker, nearRightEdge, nearRightEdge + juce::Point<float> (by, 0.0f));
    rig.ticks (1);
    EXPECT_NEAR (rig.saved().slot[0].freq, 4000.0f, 4000.0f * 0.002f);

    // Held against the band's top, the key sends nothing more.
    rig.dragMarker (0, 12000.0f);
    rig.play (sine (1000.0, RATE, 4096));
    ASSERT_FLOAT_EQ (rig.saved().slot[0].freq, 12000.0f);
    for (int press = 0; press < 3; ++press)
    {
        EXPECT_TRUE (rig.screen().marker (0).keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_FALSE (rig.processor.getEngine().suppressor.isEditPending()) << press;
    }
}

TEST (EditorScreen, TheScreenAndTheLearnTooltipAgree)
{
    ScreenRig rig;
    rig.turnOver();
    rig.doubleClickScreen (3333.3f);
    rig.doubleClickScreen (10500.0f);
    rig.play (sine (1000.0, RATE, 48000));
    for (int i = 0; i < 2; ++i)
    {
        const auto& slot = rig.saved().slot[i];
        const auto tip = rig.screen().marker (i).getTooltip();
        EXPECT_TRUE (tip.contains (slotFrequencyText (slot.freq))) << tip;
        EXPECT_TRUE (tip.contains (slotCutText (slot.gain))) << tip;
        EXPECT_TRUE (rig.control<OzoButton> (Control::learnButton).getTooltip().contains (slotFrequencyText (slot.freq)));
    }
}

TEST (EditorScreen, RestoredSlotsShowWhereTheyCutAndStayOnTheScreen)
{
    // A damaged or foreign project can hold any finite frequency. A slot at
    // 200 Hz or below cuts at 2 kHz, and shows there; one far above the
    // band sits at the plot's edge, its frequency told as it is.
    ScreenRig rig;
    SlotRecords restored;
    restored.slot[0] = { 1, 150.0f, 0.0316f };
    restored.slot[1] = { 1, -5.0f, 0.0316f };
    restored.slot[2] = { 1, 1.0e30f, 0.0316f };
    restored.slot[3] = { 1, 0.0f, 0.0316f };
    rig.processor.getEngine().suppressor.restoreSlots (restored);
    rig.play (sine (1000.0, RATE, 4096));
    rig.turnOver();
    auto& screen = rig.screen();
    const auto plot = screen.plotArea();
    const auto learnTip = rig.control<OzoButton> (Control::learnButton).getTooltip();
    for (int i : { 0, 1, 3 })
    {
        auto& marker = screen.marker (i);
        EXPECT_TRUE (marker.isVisible()) << i;
        EXPECT_NEAR ((float) marker.getBounds().getCentreX(), screen.xForHz (2000.0f), 1.0f) << i;
        EXPECT_TRUE (marker.getTooltip().contains ("2000.0 Hz")) << marker.getTooltip();
    }
    EXPECT_NEAR ((float) screen.marker (2).getBounds().getCentreX(), plot.getRight(), 1.0f);
    EXPECT_TRUE (screen.marker (2).getTooltip().contains ("1e+30 Hz")) << screen.marker (2).getTooltip();
    EXPECT_TRUE (learnTip.contains ("2000.0 Hz")) << learnTip;
    EXPECT_FALSE (learnTip.contains ("150")) << learnTip;
    EXPECT_TRUE (learnTip.contains ("1e+30 Hz")) << learnTip;
    EXPECT_LT (rig.cutDbAt (2000.0), -25.0);

    // The keys move it from where it cuts.
    EXPECT_TRUE (screen.marker (0).keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    rig.ticks (1);
    EXPECT_NEAR (rig.saved().slot[0].freq, 2000.0f * (1.0f + 1.0f / 300.0f), 0.01f);
}

// Pictures of the back for a person to look at (and the README): while
// Learn listens, with four slots locked, and with a notch being dragged;
// the whole pedal, and the screen in its bezel.
TEST (EditorScreen, SnapshotsOfTheBack)
{
    ScreenRig rig;
    rig.turnOver();
    const auto write = [&rig] (const juce::String& name)
    {
        const auto picture = snapshot (*rig.editor);
        writePng (picture, "editor-back-" + name + ".png");
        const auto scale = (float) rig.editor->getWidth() / (float) PanelLayout::ARTWORK_WIDTH;
        const auto& screen = PanelLayout::BACK_SCREEN;
        const auto bezel = juce::Rectangle<float> ((float) screen.x, (float) screen.y, (float) screen.w, (float) screen.h)
                               .expanded ((float) PanelLayout::BACK_SCREEN_BEZEL + 4.0f) * scale;
        writePng (picture.getClippedImage (bezel.getSmallestIntegerContainer()), "screen-" + name + ".png");
    };

    // A guitar-like bed: two steady resonances in noise, played in real time
    // so the live analyzer draws it; the tones run on from block to block.
    const auto a = sine (3150.0, RATE, 4096 * 200, 0.1f);
    const auto b = sine (7400.0, RATE, 4096 * 200, 0.06f);
    const auto take = [&a, &b] (juce::int64 block)
    {
        auto x = whiteNoise (4096, 0.05f, block);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += a[(size_t) block * 4096 + i] + b[(size_t) block * 4096 + i];
        return x;
    };
    int played = 0;
    const auto playFor = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            rig.play (take (played++));
            juce::Thread::sleep (20);
        }
    };

    playFor (20);
    rig.processor.requestLearn();
    playFor (2);
    write ("learning");

    playFor (50);
    for (const float hz : { 2200.0f, 5000.0f, 9600.0f, 11000.0f })
        rig.doubleClickScreen (hz);
    playFor (30);
    write ("four-locked");

    auto& marker = rig.screen().marker (1);
    const auto from = marker.getLocalBounds().getCentre().toFloat();
    marker.mouseDown (mouseEvent (marker, from));
    marker.mouseDrag (mouseEvent (marker, from + juce::Point<float> (60.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, from, true));
    playFor (5);
    write ("dragging");
    marker.mouseUp (mouseEvent (marker, from + juce::Point<float> (60.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, from, true));

    // Find on: the two steady tones the pedal heard, with how sure it is.
    rig.screen().freeSlot (3);
    auto& find = rig.screen().getFindButton();
    clickComponent (find, find.getLocalBounds().getCentre().toFloat());
    playFor (10);
    write ("find");
    SUCCEED();
}
