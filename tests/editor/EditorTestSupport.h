/*
 * An EditorRig owns a processor and the editor built on it, and the free functions work on the
 * components a test takes from it. A test sets parameters or engine fields, advances the canvas
 * with ticks, then reads component state or the pixels of a snapshot. The mouse helpers call a
 * component's handlers directly, so positions are local to that component and no hit-testing
 * happens. The ticks carry the rig's own clock, so timing checks need no real waiting.
 */
#pragma once

// Helpers shared by the editor tests: an editor on a fresh processor, the
// canvas's controls by their stacking order, synthesized mouse events,
// snapshots and colour comparisons.

#include "editor/BypassLed.h"
#include "editor/CorvaneEditor.h"
#include "editor/FootswitchButton.h"
#include "editor/LedMeter.h"
#include "editor/LockButton.h"
#include "editor/OzoButton.h"
#include "editor/OzoCanvas.h"
#include "editor/OzoToggleSwitch.h"
#include "processor/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace editortest
{
// The canvas's children in the order they are stacked.
enum class Control
{
    // The values serve as child indices, so this order must follow the canvas's stacking. The
    // knobs hold 0 to 6, which a loop casting plain integers to Control relies on.
    inGainKnob, outGainKnob, depthKnob, eqLowKnob, eqMidKnob, eqHighKnob, tuboKnob,
    inputLedMeter, outputLedMeter, hpfSwitch, lpfSwitch,
    listenButton, learnButton, lockButton, preButton, postButton,
    footswitchButton, bypassLed
};

// Kept in step with the enum by hand: 7 + 4 + 5 + 2.
inline constexpr int NUM_CONTROLS = 18;

struct EditorRig
{
    EditorRig() : editor (std::make_unique<CorvaneEditor> (processor)) {}

    // The editor holds on to the processor, so it has to go first, whatever the order of the
    // members.
    ~EditorRig() { editor.reset(); }

    OzoCanvas& canvas() const
    {
        for (auto* child : editor->getChildren())
            if (auto* c = dynamic_cast<OzoCanvas*> (child))
                return *c;

        throw std::runtime_error ("editor without a canvas");
    }

    // The index must name an existing child: getChildComponent gives null beyond the last one, and
    // it is dereferenced here.
    juce::Component& control (Control which) const { return *canvas().getChildComponent ((int) which); }

    template <typename Type>
    Type& control (Control which) const
    {
        // Throws if the stacking order and the enum have drifted apart, instead of handing out the
        // wrong control.
        auto* typed = dynamic_cast<Type*> (&control (which));
        if (typed == nullptr)
            throw std::runtime_error ("unexpected control type");
        return *typed;
    }

    juce::RangedAudioParameter& parameter (const char* id) const { return *processor.getParameterState().getParameter (id); }

    float rawValue (const char* id) const { return processor.getParameterState().getRawParameterValue (id)->load(); }

    // Sets a parameter in its own units, as the host would.
    void setParameter (const char* id, float value) const
    {
        // The host side speaks in 0 to 1, so the value goes through the parameter's own range; one
        // beyond the range ends up at its limit.
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Drives the canvas's timer by hand: one tick every `stepMs`.
    void ticks (int count, double stepMs = 33.0)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the tick, so the first default tick of a new rig comes at
            // 1033 ms.
            clockMs += stepMs;
            canvas().tick (clockMs, (juce::uint32) clockMs);
        }
    }

    void tickAt (double nowMs, juce::uint32 blinkClockMs)
    {
        // Later ticks() calls carry on from this time. The separate blink clock lets a test pick a
        // blink phase, such as 200 ms at time 5000.
        clockMs = nowMs;
        canvas().tick (nowMs, blinkClockMs);
    }

    // Declared before the editor, whose constructor needs it; mutable so that const helpers can
    // still change parameters.
    mutable CorvaneProcessor processor;
    std::unique_ptr<CorvaneEditor> editor;
    double clockMs = 1000.0;
};

// A mouse event on `target` as the framework would deliver it.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    juce::Point<float> downPosition = {}, bool dragged = false, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // Unless dragged is set, downPosition is ignored and the press counts as made at position.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now,
                             dragged ? downPosition : position, now, clicks, dragged);
}

// Press at `from`, drag through `to`, release there: the component's own handlers.
inline void dragComponent (juce::Component& target, juce::Point<float> from, juce::Point<float> to,
                           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    target.mouseDown (mouseEvent (target, from, mods));
    // A single drag event covers the whole distance, with no positions in between.
    target.mouseDrag (mouseEvent (target, to, mods, from, true));
    target.mouseUp (mouseEvent (target, to, mods, from, true));
}

inline void clickComponent (juce::Component& target, juce::Point<float> at)
{
    target.mouseDown (mouseEvent (target, at));
    target.mouseUp (mouseEvent (target, at));
}

inline juce::Image snapshot (juce::Component& component)
{
    // At scale 1 a picture's pixel coordinates equal the component's local ones.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline juce::File snapshotDirectory()
{
    juce::File dir (OZO_SNAPSHOT_DIR);
    dir.createDirectory();
    return dir;
}

inline void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotDirectory().getChildFile (name);
    // FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// How many pixels two pictures of the same size differ in.
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int count = 0;

    // The bounds come from a alone, so b must be at least as large.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;

    return count;
}

inline float colourDistance (juce::Colour a, juce::Colour b)
{
    // Alpha plays no part: two colours differing only in opacity are at distance 0.
    const auto dr = (float) a.getRed() - (float) b.getRed();
    const auto dg = (float) a.getGreen() - (float) b.getGreen();
    const auto db = (float) a.getBlue() - (float) b.getBlue();
    return std::sqrt (dr * dr + dg * dg + db * db);
}

// Which of the candidate colours a pixel is closest to.
inline size_t nearestColour (juce::Colour pixel, std::initializer_list<juce::Colour> candidates)
{
    size_t best = 0, index = 0;
    auto bestDistance = std::numeric_limits<float>::max();

    for (auto c : candidates)
    {
        // Strictly less, so the earlier candidate wins a tie; with { on, off }, 0 means lit.
        if (const auto d = colourDistance (pixel, c); d < bestDistance)
        {
            bestDistance = d;
            best = index;
        }
        ++index;
    }

    return best;
}
} // namespace editortest
