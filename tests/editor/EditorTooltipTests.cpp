// The Learn button's tooltip tells what the suppressor holds, in every state,
// and follows it from tick to tick; the padlock's says what it does.
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
SlotRecords slotsAt (std::initializer_list<std::pair<float, float>> lockedFreqAndGain)
{
    SlotRecords records;
    size_t i = 0;
    for (const auto& [freq, gain] : lockedFreqAndGain)
        records.slot[i++] = { 1, freq, gain };
    return records;
}

juce::String learnTip (EditorRig& rig)
{
    return rig.control<OzoButton> (Control::learnButton).getTooltip();
}
} // namespace

TEST (EditorTooltips, LearnTellsWhatTheSuppressorHoldsInEveryState)
{
    EditorRig rig;
    rig.tickAt (2000.0, 0);
    EXPECT_EQ (learnTip (rig), "Press Learn while you play: for three seconds it listens for up to four steady "
                               "resonances between 1.5 and 12 kHz.");

    // Learning: how many have locked so far, following the slots tick by tick.
    rig.processor.getEngine().learner.learningActive = true;
    rig.ticks (1);
    EXPECT_EQ (learnTip (rig), "Learning: 0 slots of 4 locked so far");
    rig.processor.restoreSlots (slotsAt ({ { 2980.44f, 1.0f } }));
    rig.ticks (1);
    EXPECT_EQ (learnTip (rig), "Learning: 1 slot of 4 locked so far");

    // Afterwards: each locked slot, to 0.1 Hz below 10 kHz, with the cut it applies now.
    rig.processor.getEngine().learner.learningActive = false;
    rig.setParameter (ParamID::DEPTH, -10.0f);
    rig.processor.restoreSlots (slotsAt ({ { 2980.44f, 0.0316228f }, { 5203.06f, 0.5f }, { 10234.6f, 1.0f } }));
    rig.ticks (1);
    EXPECT_EQ (learnTip (rig), "Learned, and cutting now:\n"
                               "2980.4 Hz   -30.0 dB\n"
                               "5203.1 Hz   -6.0 dB\n"
                               "10235 Hz   no cut yet");

    // DEPTH at 0: nothing is cut, whatever the gains say.
    rig.setParameter (ParamID::DEPTH, 0.0f);
    rig.ticks (1);
    EXPECT_EQ (learnTip (rig), "Learned (DEPTH is 0, so nothing is cut):\n2980.4 Hz\n5203.1 Hz\n10235 Hz");

    // Learn Lock: Learn is locked and the slots are kept.
    rig.setParameter (ParamID::DEPTH, -5.0f);
    rig.setParameter (ParamID::LEARN_LOCKED, 1.0f);
    rig.ticks (1);
    EXPECT_TRUE (learnTip (rig).startsWith ("Learn is locked: the learned slots are kept.\nLearned, and cutting now:\n2980.4 Hz"))
        << learnTip (rig);
    rig.processor.restoreSlots ({});
    rig.ticks (1);
    EXPECT_EQ (learnTip (rig), "Learn is locked: nothing is learned, and a click does nothing.");

    EXPECT_EQ (rig.control<LockButton> (Control::lockButton).getTooltip(),
               "Learn Lock: keeps the learned slots. While it is closed Learn does nothing, so a stray click cannot replace them.");
}

TEST (EditorTooltips, AReloadedProjectShowsItsSlotsAtOnce)
{
    // A project saved with learned slots, opened in a new instance: the
    // editor shows them before any audio has run.
    juce::MemoryBlock project;
    {
        CorvaneProcessor saved;
        saved.getParameterState().getParameter (ParamID::DEPTH)->setValueNotifyingHost (0.0f); // -10 on the knob
        saved.restoreSlots (slotsAt ({ { 3100.0f, 0.0316228f }, { 6400.31f, 0.0316228f } }));
        saved.getStateInformation (project);
    }
    EditorRig rig;
    rig.processor.setStateInformation (project.getData(), (int) project.getSize());
    rig.ticks (1);
    EXPECT_EQ (learnTip (rig), "Learned, and cutting now:\n3100.0 Hz   -30.0 dB\n6400.3 Hz   -30.0 dB");
}
