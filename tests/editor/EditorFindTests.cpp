// Find on the back of the pedal: the finder's suggestions on the screen,
// taken into slots one by one or all at once, checked in the state a host
// saves and in the sound; Learn Lock refusing them.
#include "ScreenRig.h"

#include "common/GuitarTakes.h"

using namespace editortest;
using namespace ozo::test;
using screentest::RATE;
using screentest::ScreenRig;
using screentest::placesOf;

namespace
{
FinderResult suggestionsAt (std::initializer_list<float> hzs)
{
    FinderResult result;
    float confidence = 0.9f;
    for (const float hz : hzs)
    {
        result.found[result.count++] = { hz, 14.0f, 40.0f, confidence };
        confidence -= 0.2f;
    }
    result.frames = 2000;
    return result;
}

// What the analyzer publishes, as it would between two frames.
void publish (ScreenRig& rig, const FinderResult& result)
{
    rig.processor.getEngine().learner.suggestions.publish (result);
    rig.ticks (1);
}

void clickSuggestion (ScreenRig& rig, int index)
{
    auto& marker = rig.screen().suggestionMarker (index);
    clickComponent (marker, marker.getLocalBounds().getCentre().toFloat());
}

void showFind (ScreenRig& rig)
{
    auto& button = rig.screen().getFindButton();
    clickComponent (button, button.getLocalBounds().getCentre().toFloat());
    rig.ticks (1);
}
} // namespace

TEST (EditorFind, SuggestionsShowWithTheirConfidenceOnlyWhileFindIsOn)
{
    ScreenRig rig;
    rig.turnOver();
    publish (rig, suggestionsAt ({ 3120.4f, 7400.0f }));
    auto& screen = rig.screen();
    EXPECT_FALSE (screen.suggestionMarker (0).isVisible());
    EXPECT_FALSE (screen.getTakeAllButton().isEnabled());

    showFind (rig);
    EXPECT_TRUE (screen.isFindShown());
    for (const auto& [index, hz, sure] : { std::tuple { 0, 3120.4f, "90 %" }, std::tuple { 1, 7400.0f, "70 %" } })
    {
        auto& marker = screen.suggestionMarker (index);
        ASSERT_TRUE (marker.isVisible());
        EXPECT_NEAR ((float) marker.getBounds().getCentreX(), screen.xForHz (hz), 1.0f);
        EXPECT_EQ (SuggestionMarker::confidenceText (marker.suggestion().confidence), sure);
        EXPECT_TRUE (marker.getTooltip().contains (sure)) << marker.getTooltip();
        EXPECT_TRUE (marker.getTooltip().contains ("click to notch it")) << marker.getTooltip();
    }
    EXPECT_FALSE (screen.suggestionMarker (2).isVisible());
    EXPECT_TRUE (screen.getTakeAllButton().isEnabled());

    // A newer publication moves them; nothing found, none shows and the screen says so.
    publish (rig, suggestionsAt ({ 5000.0f }));
    EXPECT_NEAR ((float) screen.suggestionMarker (0).getBounds().getCentreX(), screen.xForHz (5000.0f), 1.0f);
    EXPECT_FALSE (screen.suggestionMarker (1).isVisible());
    publish (rig, suggestionsAt ({}));
    EXPECT_FALSE (screen.suggestionMarker (0).isVisible());
    EXPECT_FALSE (screen.getTakeAllButton().isEnabled());

    // Turning the pedal back over puts Find away with the screen.
    showFind (rig);
    EXPECT_FALSE (screen.isFindShown());
    showFind (rig);
    rig.turnOver();
    EXPECT_FALSE (screen.isFindShown());
}

TEST (EditorFind, AClickTakesASuggestionIntoTheLowestFreeSlot)
{
    ScreenRig rig;
    rig.turnOver();
    rig.doubleClickScreen (2000.0f); // slot 0, by hand
    publish (rig, suggestionsAt ({ 3120.4f, 7400.0f }));
    showFind (rig);

    clickSuggestion (rig, 0);
    const auto taken = rig.saved().slot[1];
    EXPECT_EQ (taken.locked, 1);
    EXPECT_FLOAT_EQ (taken.freq, 3120.4f); // the finder's frequency, not a pixel's
    rig.ticks (1);
    EXPECT_TRUE (rig.screen().suggestionMarker (0).isTaken());
    EXPECT_FALSE (rig.screen().suggestionMarker (1).isTaken());

    // A taken one takes no second slot.
    clickSuggestion (rig, 0);
    EXPECT_EQ (rig.saved().slot[2].locked, 0);

    EXPECT_LT (rig.cutDbAt (3120.4), -25.0);

    // Saved, and a new instance cuts there too.
    juce::MemoryBlock blob;
    rig.processor.getStateInformation (blob);
    ScreenRig reloaded;
    reloaded.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (reloaded.saved().slot[1].freq, 3120.4f);
    EXPECT_LT (reloaded.cutDbAt (3120.4), -25.0);

    // Its notch freed, the suggestion is there to take again at once. (The
    // pedal's own finder has spoken while the tones played: the same again.)
    publish (rig, suggestionsAt ({ 3120.4f, 7400.0f }));
    rig.ticks (1);
    ASSERT_TRUE (rig.screen().suggestionMarker (0).isTaken());
    EXPECT_TRUE (rig.screen().freeSlot (1));
    EXPECT_FALSE (rig.screen().suggestionMarker (0).isTaken());
    EXPECT_TRUE (rig.screen().getTakeAllButton().isEnabled());
}

TEST (EditorFind, TakeAllFillsTheFreeSlotsStrongestFirstInOneEdit)
{
    ScreenRig rig;
    rig.turnOver();
    rig.doubleClickScreen (2000.0f);
    rig.doubleClickScreen (9000.0f);
    publish (rig, suggestionsAt ({ 3120.4f, 4400.0f, 6100.0f, 2000.0f }));
    showFind (rig);
    // The one at 2 kHz has its notch already.
    EXPECT_TRUE (rig.screen().suggestionMarker (3).isTaken());

    EXPECT_TRUE (rig.screen().takeAllSuggestions());
    const auto places = placesOf (rig.saved());
    EXPECT_EQ (places[2], std::make_pair (1, 3120.4f));
    EXPECT_EQ (places[3], std::make_pair (1, 4400.0f));
    EXPECT_TRUE (rig.screen().getMessage().contains ("Took 2; 1 more")) << rig.screen().getMessage();

    // Taken as one edit, at one step: both cut from the same sample on.
    rig.play (sine (1000.0, RATE, 512));
    const auto& slots = rig.processor.getEngine().suppressor.slots;
    EXPECT_EQ (slots[2].getState(), SlotState::Locked);
    EXPECT_EQ (slots[3].getState(), SlotState::Locked);
    EXPECT_FLOAT_EQ (slots[2].getGain(), slots[3].getGain());

    // Nothing left with a free slot: the button says no and nothing moves.
    EXPECT_FALSE (rig.screen().takeAllSuggestions());
    EXPECT_EQ (placesOf (rig.saved()), places);
}

TEST (EditorFind, ASuggestionTakenJustAfterLearnLockedTheSlotTheScreenSawFreeGoesIntoTheNext)
{
    // Learn locks slot 0 between two of the screen's ticks; a click in
    // between still sees it free. Learn's lock stays, and so does the one
    // taken, in the next free slot.
    ScreenRig rig;
    rig.turnOver();
    publish (rig, suggestionsAt ({ 3120.4f, 7400.0f }));
    showFind (rig);
    SlotEdits learned;
    learned.lock (0, 5000.0f);
    rig.processor.editSlots (learned);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
        rig.processor.processBlock (block, midi);
    ASSERT_EQ (rig.processor.getEngine().suppressor.slots[0].getState(), SlotState::Locked);

    clickSuggestion (rig, 0);
    const auto places = placesOf (rig.saved());
    EXPECT_EQ (places[0], std::make_pair (1, 5000.0f));
    EXPECT_EQ (places[1], std::make_pair (1, 3120.4f));
    rig.play (sine (1000.0, RATE, 4096));
    EXPECT_EQ (placesOf (rig.saved()), places);
    EXPECT_NEAR ((float) rig.screen().marker (0).getBounds().getCentreX(), rig.screen().xForHz (5000.0f), 1.0f);
    EXPECT_NEAR ((float) rig.screen().marker (1).getBounds().getCentreX(), rig.screen().xForHz (3120.4f), 1.0f);
    EXPECT_LT (rig.cutDbAt (3120.4), -25.0);
}

TEST (EditorFind, LearnLockRefusesSuggestions)
{
    ScreenRig rig;
    rig.turnOver();
    publish (rig, suggestionsAt ({ 3120.4f, 4400.0f }));
    showFind (rig);
    rig.setParameter (ParamID::LEARN_LOCKED, 1.0f);
    rig.ticks (1);

    const auto before = placesOf (rig.saved());
    clickSuggestion (rig, 0);
    EXPECT_FALSE (rig.screen().takeAllSuggestions());
    rig.play (sine (1000.0, RATE, 4096));
    EXPECT_EQ (placesOf (rig.saved()), before);
    EXPECT_EQ (rig.screen().getMessage(), SpectrumScreen::LOCKED_TEXT);
}

TEST (EditorFind, ThePedalsOwnFinderSuggestsAResonanceHeardWhilePlaying)
{
    // Offline, so the analyzer takes every hop as it is played.
    ScreenRig rig;
    rig.processor.setNonRealtime (true);
    rig.processor.prepareToPlay (RATE, screentest::BLOCK);
    rig.turnOver();
    showFind (rig);

    auto take = guitarTake (Playing::strums, RATE, 20.0);
    addResonance (take, RATE, { 2600.0, 15.0, 45.0 });
    rig.play (take);
    rig.ticks (1);

    const auto& marker = rig.screen().suggestionMarker (0);
    ASSERT_TRUE (marker.isVisible());
    EXPECT_NEAR (marker.suggestion().freqHz, 2600.0f, 2600.0f / 90.0f);
    clickSuggestion (rig, 0);
    EXPECT_LT (rig.cutDbAt (rig.saved().slot[0].freq), -25.0);
}
