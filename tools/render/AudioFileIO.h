#pragma once

#include "OutputFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A WAV or AIFF file opened for reading. JUCE's readers fill a file that
// ends early with silence; this one notices and calls it truncated.
class AudioFileSource
{
public:
    // One line on failure: missing, unreadable, not WAV/AIFF, no audio.
    static juce::Result open (const juce::File& file, std::unique_ptr<AudioFileSource>& result);

    ~AudioFileSource();

    double sampleRate() const { return reader->sampleRate; }
    int numChannels() const { return (int) reader->numChannels; }
    juce::int64 lengthInSamples() const { return reader->lengthInSamples; }
    double lengthInSeconds() const { return (double) lengthInSamples() / sampleRate(); }
    const juce::File& file() const { return source; }

    // "48000 Hz, stereo, 12.50 s, 24-bit WAV"
    juce::String describe() const;

    // Reads numSamples from startInFile into the first channels of dest.
    juce::Result read (juce::AudioBuffer<float>& dest, int numSamples, juce::int64 startInFile);

private:
    class ShortReadWatch;

    AudioFileSource (const juce::File& file, std::unique_ptr<juce::AudioFormatReader> reader, ShortReadWatch& watch);

    juce::File source;
    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadWatch& watch;
    int headerBits; // as the file says, which may be narrower than what was read
};

// The rendered audio: a 24-bit WAV, written to a temporary file as it comes
// and moved over the destination only by commit().
class WavFileSink
{
public:
    static constexpr int BITS_PER_SAMPLE = 24;

    static juce::Result create (const juce::File& destination, double sampleRate, int numChannels,
                                std::unique_ptr<WavFileSink>& result);

    juce::Result write (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    // Completes the file and checks it reads back whole; then it can move
    // into place (commit: both).
    juce::Result finish();
    juce::Result moveIntoPlace() { return pending.moveIntoPlace(); }
    juce::Result commit();

private:
    explicit WavFileSink (const juce::File& destination);

    PendingFile pending;                               // declared first: outlives the writer
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int channels = 0;
    juce::int64 framesWritten = 0;
    juce::int64 headerBytes = 0; // what the file holds before its samples
};

// Writes a whole buffer as a 24-bit WAV, all or nothing (used for the demo's input).
juce::Result writeWavFile (const juce::File& destination, const juce::AudioBuffer<float>& audio, double sampleRate);
