// Painting the whole pedal into an image, as every 33 ms tick asks for.
#include "editor/CorvaneEditor.h"
#include "processor/CorvaneProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void editorPaintBench (benchmark::State& state, int width, int height)
{
    CorvaneProcessor processor;
    auto editor = std::make_unique<CorvaneEditor> (processor);
    editor->setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    editor.reset();
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("EditorPaint/650x487", editorPaintBench, 650, 487)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("EditorPaint/1000x750", editorPaintBench, 1000, 750)->Unit (benchmark::kNanosecond);
    return true;
}();
} // namespace
