/*
 * Lets a test run the renderer as a function call and judge its audio and its text. A test makes
 * its signal as plain vectors, packs them into a JUCE buffer and writes that into a scratch
 * folder; the renderer then works on the files, and its output is read back as floats. The printed
 * report takes a second path, parsed into slots that can be searched by frequency. The helpers
 * share no state, so the files on disk are the link between the steps.
 */
#pragma once

#include "Renderer.h"

#include "common/Measurements.h"
#include "processor/CorvaneProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace ozo::render_test
{
using ozo::test::amplitudeAt;
using ozo::test::bandPower;
using ozo::test::twoPi;

// A fresh folder under the system's temporary folder, removed afterwards.
// The random part keeps test processes run side by side (ctest -j) apart.
struct ScratchFolder
{
    // This only chooses a name that is not taken yet; the constructor body creates the folder,
    // after this initialiser has run.
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("ozo-render-test-" + juce::String ((int) ::getpid()) + "-"
                                                      + juce::String::toHexString (juce::Random().nextInt64()), "", false);

    ScratchFolder() { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return dir.getChildFile (name); }
};

// The status stays -1 until the renderer has returned its own.
struct RunResult
{
    int status = -1;
    std::string out, err;
};

inline RunResult render (const juce::StringArray& args)
{
    std::ostringstream out, err;
    RunResult result;
    result.status = runRenderer (args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Writes a WAV, or an AIFF when the name ends in .aiff.
inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 24)
{
    // FileOutputStream opens an existing file at its end, so without this delete a second write
    // would append to the old audio.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat& format = file.hasFileExtension ("aiff") ? static_cast<juce::AudioFormat&> (aiff) : wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it exists, so the unique_ptr gives it up here. Releasing
    // before the null check would leak the stream when no writer could be made for the format.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 24)
{
    writeAudio (file, audio, sampleRate, bits);
}

// An unreadable file marks the test as failed but does not stop it: the caller gets a buffer with
// no channels and must cope with that.
inline juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return {};
    }
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return audio;
}

// Copies the samples out, so the result outlives the buffer. The index must be a channel the
// buffer has.
inline std::vector<float> channel (const juce::AudioBuffer<float>& audio, int ch)
{
    return { audio.getReadPointer (ch), audio.getReadPointer (ch) + audio.getNumSamples() };
}

// Sines plus white noise, one channel, deterministic.
inline std::vector<float> tonesInNoise (double sampleRate, size_t length, std::initializer_list<double> hz,
                                        float toneAmplitude, float noiseAmplitude, juce::int64 randomSeed)
{
    juce::Random random (randomSeed);
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
    {
        // Maps nextFloat's 0 to 1 onto -1 to 1, so noiseAmplitude is the peak, not the RMS. One
        // number is drawn per sample whatever the tones are, so a seed gives the same noise for
        // every list of frequencies.
        double s = noiseAmplitude * (2.0 * random.nextFloat() - 1.0);
        for (const double f : hz)
            s += toneAmplitude * std::sin (twoPi * f * (double) i / sampleRate);
        x[i] = (float) s;
    }
    return x;
}

// Needs at least one channel, and the first sets the length: the others must hold at least as many
// samples.
inline juce::AudioBuffer<float> toBuffer (const std::vector<std::vector<float>>& channels)
{
    juce::AudioBuffer<float> audio ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        audio.copyFrom (ch, 0, channels[(size_t) ch].data(), audio.getNumSamples());
    return audio;
}

// The slot lines of a report: index, frequency (0 when free) and state word.
struct PrintedSlot
{
    int index = -1;
    double hz = 0.0;
    std::string state;
    double cutDb = 0.0;
};

// A line "slot 3 1000.0 Hz locked -12.0" gives index 3, 1000 Hz, "locked" and -12 dB, while "slot
// 4 - free" leaves frequency and cut at 0.
inline std::vector<PrintedSlot> printedSlots (const std::string& report)
{
    std::vector<PrintedSlot> slots;
    std::istringstream lines (report);
    std::string line;
    while (std::getline (lines, line))
    {
        std::istringstream words (line);
        std::string word;
        PrintedSlot slot;
        // Lines whose second word is not a number, such as a heading, are passed over as well.
        if (! (words >> word) || word != "slot" || ! (words >> slot.index))
            continue;
        std::string freq;
        words >> freq;
        if (freq == "-")
            words >> slot.state;
        else
        {
            std::string unit;
            slot.hz = std::stod (freq);
            words >> unit >> slot.state >> slot.cutDb;
        }
        slots.push_back (slot);
    }
    return slots;
}

// Returns the first match in report order, not the closest, and a slot exactly toleranceHz away
// does not count. The pointer leads into the given vector, which must outlive it.
inline const PrintedSlot* lockedNear (const std::vector<PrintedSlot>& slots, double hz, double toleranceHz)
{
    for (const auto& slot : slots)
        if (slot.state == "locked" && std::abs (slot.hz - hz) < toleranceHz)
            return &slot;
    return nullptr;
}
} // namespace ozo::render_test
