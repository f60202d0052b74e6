#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A take played through a hosted plug-in, beside what ozo-render makes of
// it: the host tests' common ground for "sounds like the renderer". The
// including target defines OZO_RENDER_EXE.
namespace ozo::test
{
constexpr double RATE = 48000.0;
constexpr int BLOCK = 512;

// A fresh folder under the system's temporary folder, removed afterwards.
struct ScratchFolder
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("ozo-host-test", "", false);

    ScratchFolder() { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return dir.getChildFile (name); }
};

// One step of a 24-bit file, what the renderer's output is rounded to.
constexpr float step24 = 1.0f / 8388608.0f;

// A guitar-like test take: a noise bed with two steady resonances for Learn
// to find (2 kHz and 5.2 kHz), four seconds of stereo.
inline juce::AudioBuffer<float> resonantTake()
{
    juce::AudioBuffer<float> take (2, (int) RATE * 4);
    juce::Random random (2024);
    for (int i = 0; i < take.getNumSamples(); ++i)
    {
        const double t = i / RATE;
        const float tone = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2000.0 * t)
                         + 0.08f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 5200.0 * t);
        for (int ch = 0; ch < 2; ++ch)
            take.setSample (ch, i, tone + 0.03f * (2.0f * random.nextFloat() - 1.0f));
    }
    return take;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), RATE, (unsigned) audio.getNumChannels(), 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }
    return audio;
}

// ozo-render as a user runs it: its report, and a failure when it does not succeed.
inline juce::String runRenderer (const juce::StringArray& arguments)
{
    juce::ChildProcess renderer;
    juce::StringArray command { OZO_RENDER_EXE };
    command.addArray (arguments);
    EXPECT_TRUE (renderer.start (command));
    const auto output = renderer.readAllProcessOutput();
    EXPECT_EQ (renderer.getExitCode(), 0u) << command.joinIntoString (" ") << "\n" << output;
    return output;
}

// The host's block loop over a whole take, as a DAW plays a track.
inline juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& take)
{
    plugin.setPlayConfigDetails (2, 2, RATE, BLOCK);
    plugin.prepareToPlay (RATE, BLOCK);
    juce::AudioBuffer<float> out (take);
    juce::AudioBuffer<float> block (2, BLOCK);
    juce::MidiBuffer midi;

    for (int start = 0; start < take.getNumSamples(); start += BLOCK)
    {
        const int n = std::min (BLOCK, take.getNumSamples() - start);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, take, ch, start, n);
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }
    plugin.releaseResources();
    return out;
}

inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 1.0f;
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

} // namespace ozo::test
