#pragma once

// An editor turned over to its screen, on a processor that plays audio
// through it: what the screen's tests click, play and measure with.
#include "EditorTestSupport.h"

#include "common/Signals.h"
#include "editor/PanelLayout.h"

#include <utility>
#include <vector>

namespace screentest
{
using namespace editortest;
using namespace ozo::test;

inline constexpr double RATE = 48000.0;

// Where the slots are, leaving out the cuts, which move on their own.
inline std::vector<std::pair<int, float>> placesOf (const SlotRecords& records)
{
    std::vector<std::pair<int, float>> places;
    for (const auto& slot : records.slot)
        places.emplace_back (slot.locked, slot.freq);
    return places;
}
inline constexpr int BLOCK = 512;

// An editor on a prepared processor that plays audio through it, cutting
// 30 dB where a slot is locked.
struct ScreenRig : EditorRig
{
    ScreenRig()
    {
        processor.prepareToPlay (RATE, BLOCK);
        setParameter (ParamID::DEPTH, -10.0f);
        editor->setSize (1000, 750);
    }

    ~ScreenRig() { processor.releaseResources(); }

    SpectrumScreen& screen() { return canvas().getScreen(); }

    void turnOver()
    {
        canvas().mouseDown (mouseEvent (canvas(), { (float) PanelLayout::LOGO.x + 10.0f, (float) PanelLayout::LOGO.y + 10.0f }));
        ticks (1);
    }

    // Plays a signal through the processor in blocks and returns the output's first channel.
    std::vector<float> play (const std::vector<float>& in)
    {
        juce::AudioBuffer<float> block (2, BLOCK);
        juce::MidiBuffer midi;
        std::vector<float> out (in.size());
        for (size_t start = 0; start + BLOCK <= in.size(); start += BLOCK)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, in.data() + start, BLOCK);
            processor.processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + BLOCK, out.begin() + (long) start);
        }
        ticks (1);
        return out;
    }

    // A steady sine's level at hz once every cut has settled, in dB.
    double levelDbAt (double hz)
    {
        play (sine (hz, RATE, 48000)); // two seconds for the cuts to reach the depth
        play (sine (hz, RATE, 48000));
        const auto out = play (sine (hz, RATE, 24576, 0.25f));
        return 20.0 * std::log10 (amplitudeAt (out, hz, RATE, 8192, 16384) / 0.25);
    }

    // What the slots cut at hz: the level against the same pedal with none.
    double cutDbAt (double hz)
    {
        ScreenRig plain;
        return levelDbAt (hz) - plain.levelDbAt (hz);
    }

    SlotRecords saved()
    {
        return processor.slotsToSave();
    }

    juce::Point<float> onPlot (float hz)
    {
        return { screen().xForHz (hz), screen().plotArea().getCentreY() };
    }

    void doubleClickScreen (float hz)
    {
        screen().mouseDoubleClick (mouseEvent (screen(), onPlot (hz), juce::ModifierKeys::leftButtonModifier, {}, false, 2));
    }

    // The marker's own handlers, the positions in the screen's pixels.
    void dragMarker (int index, float toHz)
    {
        auto& marker = screen().marker (index);
        const auto from = marker.getLocalBounds().getCentre().toFloat();
        const auto to = from + juce::Point<float> (screen().xForHz (toHz) - marker.getBounds().toFloat().getCentreX(), 0.0f);
        dragComponent (marker, from, to);
    }

    void doubleClickMarker (int index)
    {
        auto& marker = screen().marker (index);
        marker.mouseDoubleClick (mouseEvent (marker, marker.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier, {}, false, 2));
    }
};
} // namespace screentest
