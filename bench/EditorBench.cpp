// Painting the pedal: the whole canvas, the first paint after a resize, and
// what one 33 ms tick costs with the repaints it asks for.
#include "editor/CorvaneEditor.h"
#include "processor/CorvaneProcessor.h"
#include "processor/Parameters.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
OzoCanvas& canvasOf (CorvaneEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* canvas = dynamic_cast<OzoCanvas*> (child))
            return *canvas;

    throw std::runtime_error ("editor without a canvas");
}

// The tube drive is set and the glow given time to settle before timing:
// at full drive the bloom lies beneath the middle tone knobs, which are then
// painted whole on every repaint.
void editorPaintBench (benchmark::State& state, int width, int height, float tubo)
{
    CorvaneProcessor processor;
    auto editor = std::make_unique<CorvaneEditor> (processor);
    editor->setSize (width, height);

    auto& tuboParameter = *processor.getParameterState().getParameter (ParamID::TUBO);
    tuboParameter.setValueNotifyingHost (tuboParameter.convertTo0to1 (tubo));
    for (int tick = 0; tick < 200; ++tick)
        canvasOf (*editor).tick (33.0 * tick, (juce::uint32) (33 * tick));

    juce::Image image (juce::Image::ARGB, width, height, true);

    // The first paint at a size builds the editor's static layer; the timer's
    // repaints after it, which this measures, reuse it. The rebuild is
    // measured on its own below.
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    editor.reset();
}

// The first paint after every resize, static layer included: what a host's
// live resize drag costs per step.
void editorPaintAfterResizeBench (benchmark::State& state, int width, int height)
{
    CorvaneProcessor processor;
    auto editor = std::make_unique<CorvaneEditor> (processor);
    juce::Image image (juce::Image::ARGB, width, height, true);
    bool smaller = false;

    for (auto _ : state)
    {
        smaller = ! smaller;
        editor->setSize (smaller ? width - 4 : width, smaller ? height - 3 : height);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    editor.reset();
}

// The tick, then painting what it asked to be repainted, clipped to those
// areas as the window system asks for it.
void tickAndRepaint (CorvaneEditor& editor, OzoCanvas& canvas, double clockMs, juce::Image& image)
{
    canvas.tick (clockMs, (juce::uint32) clockMs);
    juce::RectangleList<int> dirty;
    for (const auto& area : canvas.getTickRepaints())
        dirty.add (editor.getLocalArea (&canvas, area.toFloat()).getSmallestIntegerContainer());
    if (! dirty.isEmpty())
    {
        juce::Graphics g (image);
        g.reduceClipRegion (dirty);
        editor.paintEntireComponent (g, true);
    }
}

// One timer tick as the message thread runs it in a host: the tick itself,
// then painting what it asked to be repainted, clipped to those areas as the
// window system asks for it. Music moves the meters when `music` is set.
void editorTickBench (benchmark::State& state, float tubo, bool music)
{
    CorvaneProcessor processor;
    auto editor = std::make_unique<CorvaneEditor> (processor);
    editor->setSize (1000, 750);
    auto& canvas = canvasOf (*editor);

    auto& tuboParameter = *processor.getParameterState().getParameter (ParamID::TUBO);
    tuboParameter.setValueNotifyingHost (tuboParameter.convertTo0to1 (tubo));
    double clockMs = 0.0;
    for (int tick = 0; tick < 200; ++tick, clockMs += 33.0)
        canvas.tick (clockMs, (juce::uint32) clockMs);

    juce::Image image (juce::Image::ARGB, 1000, 750, true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    juce::Random random (5);
    float phase = 0.0f;
    for (auto _ : state)
    {
        if (music)
        {
            phase += 0.37f;
            processor.getEngine().inputMeter.levelDb = -18.0f + 10.0f * std::sin (phase) + 4.0f * random.nextFloat();
            processor.getEngine().outputMeter.levelDb = -21.0f + 10.0f * std::sin (phase + 0.5f) + 4.0f * random.nextFloat();
        }
        clockMs += 33.0;
        tickAndRepaint (*editor, canvas, clockMs, image);
    }
    editor.reset();
}

// One tick with the pedal turned over: the screen with four locked slots,
// and (with `music`) a new picture of the spectrum each tick, as the
// analyzer hands one over about every 32 ms.
void editorBackTickBench (benchmark::State& state, bool music)
{
    CorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = std::make_unique<CorvaneEditor> (processor);
    editor->setSize (1000, 750);
    auto& canvas = canvasOf (*editor);
    canvas.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 1035.0f, 820.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &canvas, &canvas, juce::Time::getCurrentTime(), { 1035.0f, 820.0f }, juce::Time::getCurrentTime(), 1, false));

    SlotEdits edits;
    for (size_t i = 0; i < 4; ++i)
        edits.lock (i, 2000.0f + 1700.0f * (float) i);
    processor.editSlots (edits);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 400; ++i)
    {
        block.clear();
        processor.processBlock (block, midi);
    }

    DisplaySpectrum picture;
    juce::Random random (7);
    const auto newPicture = [&]
    {
        for (int band = 0; band < DisplaySpectrum::NUM_BANDS; ++band)
            picture.levelDb[band] = -60.0f + 12.0f * std::sin ((float) band * 0.21f + (float) picture.frames * 0.3f) + 6.0f * random.nextFloat();
        ++picture.frames;
        processor.getEngine().learner.displaySpectrum.publish (picture);
    };
    newPicture();

    double clockMs = 0.0;
    for (int tick = 0; tick < 10; ++tick, clockMs += 33.0)
        canvas.tick (clockMs, (juce::uint32) clockMs);
    juce::Image image (juce::Image::ARGB, 1000, 750, true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        if (music)
            newPicture();
        clockMs += 33.0;
        tickAndRepaint (*editor, canvas, clockMs, image);
    }
    editor.reset();
    processor.releaseResources();
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("EditorTick/backStill/1000x750", editorBackTickBench, false)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorTick/backSpectrum/1000x750", editorBackTickBench, true)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorTick/silence/1000x750", editorTickBench, 0.0f, false)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorTick/meters/1000x750", editorTickBench, 0.0f, true)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorTick/tubesAndMeters/1000x750", editorTickBench, 10.0f, true)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaint/650x487", editorPaintBench, 650, 487, 0.0f)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaint/1000x750", editorPaintBench, 1000, 750, 0.0f)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaintFullDrive/1000x750", editorPaintBench, 1000, 750, 10.0f)
        ->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaintAfterResize/1000x750", editorPaintAfterResizeBench, 1000, 750)
        ->Unit (benchmark::kNanosecond);
    return true;
}();
} // namespace
