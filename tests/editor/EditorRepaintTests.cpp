// A timer tick repaints only what changed, and painting just those areas
// over the old picture gives the whole-canvas picture, pixel for pixel.
#include "EditorTestSupport.h"

#include <functional>

using namespace editortest;

namespace
{
// The canvas's whole picture at its own 1200 x 900 pixels.
juce::Image picture (EditorRig& rig)
{
    // Taken from the canvas, not the editor, so one picture pixel is one canvas pixel and the
    // repaint areas fit it without scaling.
    return snapshot (rig.canvas());
}

// The old picture with the repainted areas painted again, clipped to them,
// as a window system asks for them.
juce::Image repaintedOver (const juce::Image& before, OzoCanvas& canvas, const juce::RectangleList<int>& areas)
{
    // A juce::Image is a shared handle, so plain assignment would let the painting below alter the
    // old picture as well.
    auto result = before.createCopy();
    if (! areas.isEmpty())
    {
        juce::Graphics g (result);
        // Outside the clip the old pixels stay, so a change that the tick did not repaint shows up
        // as a difference from the new picture.
        g.reduceClipRegion (areas);
        canvas.paintEntireComponent (g, true);
    }
    return result;
}
} // namespace

TEST (EditorRepaint, TicksRepaintExactlyWhatChanged)
{
    struct Step
    {
        const char* what;
        std::function<void (EditorRig&)> change;
        int ticks;
        bool still; // nothing may be repainted
    };
    const auto meters = [] (float inDb, float outDb)
    {
        return [inDb, outDb] (EditorRig& rig)
        {
            rig.processor.getEngine().inputMeter.levelDb = inDb;
            rig.processor.getEngine().outputMeter.levelDb = outDb;
        };
    };
    const auto parameter = [] (const char* id, float value) { return [id, value] (EditorRig& rig) { rig.setParameter (id, value); }; };
    // The steps share one rig and build on each other, so their order and tick counts matter. A
    // still step passes only if the movement before it has finished: the tubes must be fully dark
    // within their 60 ticks, and the clip raised before them may cause no further repaint.
    const Step steps[] = {
        { "settling", [] (EditorRig&) {}, 2, false },
        { "silence, nothing moving", [] (EditorRig&) {}, 3, true },
        { "music on the meters", meters (-6.0f, -9.0f), 3, false },
        { "meters falling", meters (-100.0f, -100.0f), 4, false },
        { "meters dark again", [] (EditorRig&) {}, 2, true },
        { "a clip", [] (EditorRig& rig) { rig.processor.getEngine().inputMeter.clipped = true; }, 2, false },
        { "tubes lighting up to the bloom", parameter (ParamID::TUBO, 10.0f), 24, false },
        { "tubes going dark", parameter (ParamID::TUBO, 0.0f), 60, false },
        { "tubes dark, clip held", [] (EditorRig&) {}, 2, true },
        { "bypass", parameter (ParamID::BYPASS, 1.0f), 2, false },
        { "active again", parameter (ParamID::BYPASS, 0.0f), 4, false },
        { "learning", [] (EditorRig& rig) { rig.processor.getEngine().learner.learningActive = true; }, 14, false },
        { "all locked", [] (EditorRig& rig) { rig.processor.getEngine().suppressor.allSlotsLocked = true; }, 2, false },
        { "routing from the host", parameter (ParamID::PRE_POST, 1.0f), 2, false },
        { "turned over", [] (EditorRig& rig)
          {
              // The press itself turns the pedal over, so the back is already showing when the
              // step's first picture is taken.
              rig.canvas().mouseDown (mouseEvent (rig.canvas(), { 1035.0f, 820.0f }));
              rig.canvas().repaint();
          }, 1, false },
        { "the screen still", [] (EditorRig&) {}, 3, true },
        { "a new spectrum", [] (EditorRig& rig)
          {
              // The levels swing between -70 and -30 dB, one wave to about 21 bands, so the curve
              // is far from flat.
              DisplaySpectrum spectrum;
              for (int band = 0; band < DisplaySpectrum::NUM_BANDS; ++band)
                  spectrum.levelDb[band] = -50.0f + 20.0f * std::sin ((float) band * 0.3f);
              spectrum.frames = 7;
              rig.processor.getEngine().learner.displaySpectrum.publish (spectrum);
          }, 2, false },
        { "a notch put on it", [] (EditorRig& rig)
          {
              SlotEdits edits;
              edits.lock (2, 4400.0f);
              rig.processor.editSlots (edits);
          }, 2, false },
        { "the screen still again", [] (EditorRig&) {}, 3, true },
    };

    EditorRig rig;
    for (const auto& step : steps)
    {
        step.change (rig);
        for (int tick = 0; tick < step.ticks; ++tick)
        {
            // Taken after the change, so whatever the change altered at once is already in it, and
            // the areas have to account only for what the tick itself brings.
            const auto before = picture (rig);
            rig.ticks (1);
            const auto& repainted = rig.canvas().getTickRepaints();
            if (step.still)
            {
                EXPECT_TRUE (repainted.isEmpty()) << step.what << ", tick " << tick;
            }
            const auto after = picture (rig);
            // Not one pixel may differ. A failure ends the test here, since the later steps start
            // from this state.
            ASSERT_EQ (differingPixels (repaintedOver (before, rig.canvas(), repainted), after), 0) << step.what << ", tick " << tick;
        }
    }
}
