// The static layer: the pedal painted from it must be the pedal painted from
// scratch, pixel for pixel, through resizes, the back panel, display scales
// and all kinds of control states; and it is painted anew exactly when what
// it holds changes. Each step is applied to two editors in the same state,
// one with the layer and one painting everything from scratch.
#include "EditorTestSupport.h"

#include "editor/PanelLayout.h"

#include <functional>

using namespace editortest;

namespace
{
// The editor painted as a window would be on a display with this scale
// factor, optionally only inside `clip` (physical pixels).
juce::Image render (CorvaneEditor& editor, float displayScale, juce::Rectangle<int> clip = {})
{
    const auto area = editor.getLocalBounds().toFloat()
                          .transformedBy (juce::AffineTransform::scale (displayScale))
                          .getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);

    if (! clip.isEmpty())
        g.reduceClipRegion (clip);

    g.addTransform (juce::AffineTransform::scale (displayScale));
    editor.paintEntireComponent (g, true);
    return image;
}

struct Difference
{
    int pixels = 0;
    int largestChannel = 0;
    juce::Point<int> first;
};

Difference compare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto channel = juce::jmax (std::abs ((int) ca.getRed() - (int) cb.getRed()),
                                             std::abs ((int) ca.getGreen() - (int) cb.getGreen()),
                                             std::abs ((int) ca.getBlue() - (int) cb.getBlue()),
                                             std::abs ((int) ca.getAlpha() - (int) cb.getAlpha()));
            if (channel == 0)
                continue;

            if (d.pixels++ == 0)
                d.first = { x, y };
            d.largestChannel = juce::jmax (d.largestChannel, channel);
        }
    }

    return d;
}

// The editor leaves the backdrop out where the canvas covers the window, so
// the canvas must paint every pixel there opaquely, with or without the layer.
bool opaqueEverywhere (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
                return false;

    return true;
}

void clickLogo (EditorRig& rig)
{
    const juce::Point<float> logo ((float) PanelLayout::LOGO.x + 10.0f, (float) PanelLayout::LOGO.y + 10.0f);
    rig.canvas().mouseDown (mouseEvent (rig.canvas(), logo));
}

struct Step
{
    const char* what;
    int width, height;
    float displayScale;
    std::function<void (EditorRig&)> change;
    bool rebuildsLayer;                // whether this step's paint must paint the static layer anew
    juce::Rectangle<int> repaintArea;  // physical pixels; empty: the whole window
};

const Step STEPS[] = {
    { "opening size, every control at its default", 650, 487, 1.0f, {}, true, {} },
    { "thirty timer ticks at rest", 650, 487, 1.0f, [] (EditorRig& r) { r.ticks (30); }, false, {} },
    { "largest size", 1000, 750, 1.0f, {}, true, {} },
    { "artwork size", 1200, 900, 1.0f, {}, true, {} },
    { "every knob turned, tubes half lit", 1200, 900, 1.0f,
      [] (EditorRig& r)
      {
          r.setParameter (ParamID::IN_GAIN, 7.5f);
          r.setParameter (ParamID::OUT_GAIN, -12.0f);
          r.setParameter (ParamID::DEPTH, -6.3f);
          r.setParameter (ParamID::EQ_LOW, 9.0f);
          r.setParameter (ParamID::EQ_MID, -4.2f);
          r.setParameter (ParamID::EQ_HIGH, 2.5f);
          r.setParameter (ParamID::TUBO, 6.0f);
          r.ticks (60);
      },
      false, {} },
    { "largest size with the knobs turned", 1000, 750, 1.0f, {}, true, {} },
    // The bloom is painted live beneath the middle tone knobs, so their bodies leave the layer.
    { "tubes at full drive, blooming", 1000, 750, 1.0f, [] (EditorRig& r) { r.setParameter (ParamID::TUBO, 10.0f); r.ticks (200); }, true, {} },
    { "ten more ticks of flicker at full drive", 1000, 750, 1.0f, [] (EditorRig& r) { r.ticks (10); }, false, {} },
    { "only the middle knobs and the tubes repainted", 1000, 750, 1.0f, [] (EditorRig& r) { r.ticks (3); }, false,
      { 350, 420, 300, 330 } },
    { "drive back down", 1000, 750, 1.0f, [] (EditorRig& r) { r.setParameter (ParamID::TUBO, 3.0f); r.ticks (200); }, true, {} },
    { "buttons, switches, meters, padlock and bypass lit", 1000, 750, 1.0f,
      [] (EditorRig& r)
      {
          r.setParameter (ParamID::DELTA, 1.0f);
          r.setParameter (ParamID::PRE_POST, 1.0f);
          r.setParameter (ParamID::LEARN_LOCKED, 1.0f);
          r.setParameter (ParamID::BYPASS, 1.0f);
          r.setParameter (ParamID::HPF_STATE, 0.0f);
          r.setParameter (ParamID::LPF_STATE, 1.0f);
          r.processor.getEngine().suppressor.allSlotsLocked = true;
          r.processor.getEngine().inputMeter.levelDb = -18.0f;
          r.processor.getEngine().outputMeter.levelDb = -2.0f;
          r.processor.getEngine().outputMeter.clipped = true;
          r.ticks (5);
      },
      false, {} },
    { "only the input meter repainted", 1000, 750, 1.0f, [] (EditorRig& r) { r.ticks (1); }, false, { 50, 195, 240, 80 } },
    { "footswitch held down", 1000, 750, 1.0f,
      [] (EditorRig& r) { r.control<FootswitchButton> (Control::footswitchButton).setState (juce::Button::buttonDown); }, false, {} },
    { "turned over to the back panel", 1000, 750, 1.0f, clickLogo, true, {} },
    { "back panel at the smallest size", 480, 360, 1.0f, {}, true, {} },
    { "front again", 480, 360, 1.0f, clickLogo, true, {} },
    { "on a display scaled 150 %", 480, 360, 1.5f, {}, true, {} },
    { "largest size on a display scaled 200 %", 1000, 750, 2.0f, {}, true, {} },
    { "back to the opening size at 100 %", 650, 487, 1.0f, {}, true, {} },
};
} // namespace

TEST (EditorStaticLayer, PaintsTheSamePixelsAsPaintingFromScratchAndIsRebuiltOnlyWhenItsContentChanges)
{
    EditorRig cached, reference;
    reference.canvas().setLayerCaching (false);
    ASSERT_TRUE (cached.canvas().isLayerCaching());

    for (const auto& step : STEPS)
    {
        for (auto* rig : { &cached, &reference })
        {
            rig->editor->setSize (step.width, step.height);
            if (step.change)
                step.change (*rig);
        }

        if (juce::String (step.what).contains ("blooming"))
        {
            ASSERT_GT (cached.canvas().getTubeGlowFlicker(), 0.9f) << "the bloom must be showing";
        }

        const auto buildsBefore = cached.canvas().getStaticLayerBuilds();
        const auto picture = render (*cached.editor, step.displayScale, step.repaintArea);
        const auto expected = render (*reference.editor, step.displayScale);
        EXPECT_EQ (cached.canvas().getStaticLayerBuilds() - buildsBefore, step.rebuildsLayer ? 1 : 0) << step.what;
        EXPECT_EQ (reference.canvas().getStaticLayerBuilds(), 0) << step.what;

        ASSERT_EQ (picture.getBounds(), expected.getBounds()) << step.what;
        EXPECT_TRUE (opaqueEverywhere (expected)) << step.what;

        if (step.repaintArea.isEmpty())
        {
            EXPECT_TRUE (opaqueEverywhere (picture)) << step.what;
        }
        auto area = step.repaintArea.isEmpty() ? picture.getBounds() : step.repaintArea;

        if (! step.repaintArea.isEmpty())
        {
            // A span the clip cuts short ends on a pixel the renderer fills by
            // one step differently from the same pixel inside a longer span.
            // It does so for art painted live either way (painting from
            // scratch, a partial repaint even differs from the full one there
            // by up to 2), so the repaint area's right column may differ by
            // one step from the full picture; everything left of it may not.
            const auto edge = compare (picture, expected, area.removeFromRight (1));
            EXPECT_LE (edge.largestChannel, 1) << step.what << ", at " << edge.first.toString();
        }

        const auto difference = compare (picture, expected, area);

        // Both paths run the same drawing calls under the same transform onto
        // the same pixels, so not even rounding may differ.
        EXPECT_EQ (difference.pixels, 0) << step.what << ": largest channel difference " << difference.largestChannel
                                         << ", first at " << difference.first.toString();

        if (difference.pixels != 0)
        {
            const auto name = juce::String (step.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").replaceCharacter (' ', '-');
            writePng (picture, "static-layer-" + name + "-cached.png");
            writePng (expected, "static-layer-" + name + "-reference.png");
        }
    }
}

TEST (EditorStaticLayer, AKnobPaintedOnItsOwnAfterTheWindowStillDrawsItsWholeBody)
{
    EditorRig cached, reference;
    reference.canvas().setLayerCaching (false);
    render (*cached.editor, 1.0f);

    for (auto which : { Control::inGainKnob, Control::depthKnob, Control::tuboKnob })
    {
        const auto alone = snapshot (cached.control (which));
        const auto expected = snapshot (reference.control (which));
        EXPECT_EQ (compare (alone, expected, alone.getBounds()).pixels, 0) << (int) which;
    }
}

TEST (EditorStaticLayer, EveryKnobPaintsNothingBeyondItsReach)
{
    // The layer leaves a knob's body out when the bloom comes within this
    // reach of its centre; paint farther out would land beneath the bloom.
    EditorRig rig;

    for (const auto end : { -15.0f, 15.0f })
    {
        for (const auto* id : { ParamID::IN_GAIN, ParamID::OUT_GAIN, ParamID::DEPTH, ParamID::EQ_LOW, ParamID::EQ_MID,
                                ParamID::EQ_HIGH, ParamID::TUBO })
            rig.setParameter (id, end);

        for (int i = 0; i < 7; ++i)
        {
            for (const auto scale : { 1.0f, 2.5f })
            {
                auto& knob = rig.control ((Control) i);
                const auto picture = knob.createComponentSnapshot (knob.getLocalBounds(), true, scale);
                const auto centre = knob.getLocalBounds().toFloat().getCentre() * scale;
                int beyond = 0;

                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < picture.getWidth(); ++x)
                        if (picture.getPixelAt (x, y).getAlpha() != 0
                            && juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom (centre)
                                   > (OzoKnobLookAndFeel::PAINTED_REACH - 1.0f) * scale)
                            ++beyond;

                EXPECT_EQ (beyond, 0) << "knob " << i << " at scale " << scale << ", turned to " << end;
            }
        }
    }
}
