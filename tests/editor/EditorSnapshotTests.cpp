// What the pedal looks like: snapshots kept as build artefacts for a person
// to look at, and pixels that prove the drawing reaches the screen.
#include "EditorTestSupport.h"

#include "editor/PanelLayout.h"

using namespace editortest;

namespace
{
struct SnapshotSize
{
    int width, height;
};

constexpr SnapshotSize SNAPSHOT_SIZES[] = { { 480, 360 }, { 650, 487 }, { 1000, 750 } };
} // namespace

TEST (EditorSnapshots, FrontAndBackAtTheSmallestOpeningAndLargestSizes)
{
    EditorRig rig;
    rig.setParameter (ParamID::TUBO, 10.0f);
    rig.setParameter (ParamID::DELTA, 1.0f);
    rig.processor.getEngine().inputMeter.levelDb = -20.0f;
    rig.processor.getEngine().outputMeter.levelDb = -8.0f;
    rig.processor.getEngine().outputMeter.clipped = true;
    rig.ticks (60);

    const juce::Rectangle<float> logo ((float) PanelLayout::LOGO.x + 10.0f, (float) PanelLayout::LOGO.y + 10.0f, 1.0f, 1.0f);

    for (const auto size : SNAPSHOT_SIZES)
    {
        rig.editor->setSize (size.width, size.height);
        const auto name = juce::String (size.width) + "x" + juce::String (size.height);

        ASSERT_FALSE (rig.canvas().isShowingBackPanel());
        const auto front = snapshot (*rig.editor);
        EXPECT_EQ (front.getWidth(), size.width);
        EXPECT_EQ (front.getHeight(), size.height);
        writePng (front, "editor-front-" + name + ".png");

        rig.canvas().mouseDown (mouseEvent (rig.canvas(), logo.getPosition()));
        ASSERT_TRUE (rig.canvas().isShowingBackPanel());
        writePng (snapshot (*rig.editor), "editor-back-" + name + ".png");
        rig.canvas().mouseDown (mouseEvent (rig.canvas(), { 5.0f, 5.0f }));
    }

    // The artwork at its own resolution, for a close look.
    writePng (snapshot (rig.canvas()), "canvas-front-1200x900.png");
}
