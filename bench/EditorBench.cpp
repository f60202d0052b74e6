// Painting the whole pedal into an image, as every 33 ms tick asks for.
#include "editor/CorvaneEditor.h"
#include "processor/CorvaneProcessor.h"
#include "processor/Parameters.h"

#include <benchmark/benchmark.h>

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

const bool registered = []
{
    benchmark::RegisterBenchmark ("EditorPaint/650x487", editorPaintBench, 650, 487, 0.0f)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaint/1000x750", editorPaintBench, 1000, 750, 0.0f)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaintFullDrive/1000x750", editorPaintBench, 1000, 750, 10.0f)
        ->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaintAfterResize/1000x750", editorPaintAfterResizeBench, 1000, 750)
        ->Unit (benchmark::kNanosecond);
    return true;
}();
} // namespace
