// Opening and closing the editor over and over on one processor, as a host
// does when the user toggles the plug-in window.
#include "EditorTestSupport.h"

#include <malloc.h>

namespace juce
{
// JUCE's own Linux plug-in message thread drives the queue with this call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace editortest;

namespace
{
size_t liveHeapBytes()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Delivers the messages already posted (JUCE's components post async updates
// as they come and go), as the host's idle loop would between two openings.
// Returns as soon as the queue is empty: nothing here waits on a clock.
void deliverPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// One open-use-close cycle, without painting (so the renderer's glyph cache,
// which legitimately keeps fonts alive, stays out of the heap count).
void openUseAndClose (CorvaneProcessor& processor, double& clockMs)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (processor.getActiveEditor(), editor.get());

    editor->setSize (1000, 750);

    for (auto* child : editor->getChildren())
        if (auto* canvas = dynamic_cast<OzoCanvas*> (child))
            for (int i = 0; i < 3; ++i)
            {
                clockMs += 33.0;
                canvas->tick (clockMs, (juce::uint32) clockMs);
            }

    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    deliverPendingMessages();
}
} // namespace

TEST (EditorLifetime, FiftyOpenAndCloseCyclesLeaveNothingBehind)
{
    CorvaneProcessor processor;
    double clockMs = 1000.0;
    const auto desktopComponents = juce::Desktop::getInstance().getNumComponents();

    // The first editors fill the image cache and other one-off singletons.
    for (int i = 0; i < 10; ++i)
        openUseAndClose (processor, clockMs);

    const auto heapBefore = liveHeapBytes();

    for (int i = 0; i < 50; ++i)
        openUseAndClose (processor, clockMs);

    const auto heapAfter = liveHeapBytes();

    // One leaked editor holds tens of kilobytes (seven knobs, eleven other
    // controls, attachments, a typeface); fifty of them could not hide in
    // the allocator's own few kilobytes of drift. (Under the sanitizers
    // mallinfo2 reports nothing and LeakSanitizer checks instead.)
    EXPECT_LT (heapAfter, heapBefore + 64 * 1024) << "live heap grew by " << (long long) (heapAfter - heapBefore) << " bytes";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);

    // No attachment, switch or listener of a closed editor is still registered
    // with a parameter: moving every parameter through its range must reach
    // nothing that was destroyed (the sanitizer build makes this strict), and a
    // new editor still follows them.
    for (auto* parameter : processor.getParameters())
        for (const auto normalised : { 0.0f, 1.0f, 0.5f, 0.0f })
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }

    auto* tubo = processor.getParameterState().getParameter (ParamID::TUBO);
    tubo->setValueNotifyingHost (tubo->convertTo0to1 (7.5f));

    CorvaneEditor editor (processor);
    const OzoCanvas* canvas = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* c = dynamic_cast<OzoCanvas*> (child))
            canvas = c;

    ASSERT_NE (canvas, nullptr);
    auto* tuboKnob = dynamic_cast<juce::Slider*> (canvas->getChildComponent ((int) Control::tuboKnob));
    ASSERT_NE (tuboKnob, nullptr);
    EXPECT_EQ (tuboKnob->getValue(), 7.5);
}

TEST (EditorLifetime, TwoEditorsOnOneProcessorShareNothingAndCloseInAnyOrder)
{
    CorvaneProcessor processor;
    auto first = std::make_unique<CorvaneEditor> (processor);
    auto second = std::make_unique<CorvaneEditor> (processor);

    auto* tubo = processor.getParameterState().getParameter (ParamID::TUBO);
    tubo->setValueNotifyingHost (tubo->convertTo0to1 (4.0f));

    first.reset();
    tubo->setValueNotifyingHost (tubo->convertTo0to1 (6.0f));

    const OzoCanvas* canvas = nullptr;
    for (auto* child : second->getChildren())
        if (auto* c = dynamic_cast<OzoCanvas*> (child))
            canvas = c;

    ASSERT_NE (canvas, nullptr);
    EXPECT_EQ (dynamic_cast<juce::Slider*> (canvas->getChildComponent ((int) Control::tuboKnob))->getValue(), 6.0);
    EXPECT_EQ (snapshot (*second).getWidth(), 650);
}
