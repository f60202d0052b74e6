#include "AudioFileIO.h"

// Passes reads through and records whether one came back short while the
// samples (not the header) were being read.
class AudioFileSource::ShortReadWatch : public juce::InputStream
{
public:
    explicit ShortReadWatch (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* dest, int numBytes) override
    {
        const int got = source->read (dest, numBytes);
        if (watching && got < numBytes)
            shortRead = true;
        return got;
    }

    bool watching = false;
    bool shortRead = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

AudioFileSource::AudioFileSource (const juce::File& file, std::unique_ptr<juce::AudioFormatReader> r, ShortReadWatch& w)
    : source (file), reader (std::move (r)), watch (w)
{
    watch.watching = true;
}

AudioFileSource::~AudioFileSource() = default;

juce::Result AudioFileSource::open (const juce::File& file, std::unique_ptr<AudioFileSource>& result)
{
    const auto name = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail (name + " is a folder, not an audio file");
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot find " + name);

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return juce::Result::fail ("cannot read " + name + " (" + stream->getStatus().getErrorMessage() + ")");

    auto watch = std::make_unique<ShortReadWatch> (std::move (stream));
    auto* watchPtr = watch.get();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (watch)));
    if (reader == nullptr)
        return juce::Result::fail (name + " is not a WAV or AIFF file ozo-render can read");
    if (reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return juce::Result::fail (name + " has a damaged header");
    if (reader->lengthInSamples <= 0)
        return juce::Result::fail (name + " holds no audio in a sample format ozo-render can read");

    result.reset (new AudioFileSource (file, std::move (reader), *watchPtr));
    return juce::Result::ok();
}

juce::String AudioFileSource::describe() const
{
    const int ch = numChannels();
    const auto layout = ch == 1 ? juce::String ("mono") : ch == 2 ? juce::String ("stereo") : juce::String (ch) + " channels";
    return juce::String (juce::roundToInt (sampleRate())) + " Hz, " + layout + ", "
           + juce::String (lengthInSeconds(), 2) + " s, "
           + juce::String ((int) reader->bitsPerSample) + "-bit " + reader->getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

juce::Result AudioFileSource::read (juce::AudioBuffer<float>& dest, int numSamples, juce::int64 startInFile)
{
    if (! reader->read (&dest, 0, numSamples, startInFile, true, true))
        return juce::Result::fail ("cannot read " + source.getFullPathName());
    if (watch.shortRead)
        return juce::Result::fail (source.getFullPathName() + " is truncated: it ends before the "
                                   + juce::String (lengthInSamples()) + " samples its header announces");
    return juce::Result::ok();
}

WavFileSink::WavFileSink (const juce::File& destination) : pending (destination) {}

juce::Result WavFileSink::create (const juce::File& destination, double sampleRate, int numChannels,
                                  std::unique_ptr<WavFileSink>& result)
{
    std::unique_ptr<WavFileSink> sink (new WavFileSink (destination));
    if (auto r = sink->pending.open(); r.failed())
        return r;

    auto stream = sink->pending.releaseStream();
    juce::WavAudioFormat wav;
    sink->writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, BITS_PER_SAMPLE, {}, 0));
    if (sink->writer == nullptr)
        return juce::Result::fail ("cannot write a " + juce::String (numChannels) + "-channel WAV at "
                                   + juce::String (sampleRate) + " Hz");
    stream.release(); // the writer owns it now

    sink->channels = numChannels;
    result = std::move (sink);
    return juce::Result::ok();
}

juce::Result WavFileSink::write (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (buffer, start, numSamples))
        return juce::Result::fail ("cannot write " + pending.destination().getFullPathName() + " (disk full?)");
    framesWritten += numSamples;
    return juce::Result::ok();
}

juce::Result WavFileSink::commit()
{
    // The writer completes the header and closes the file as it goes.
    writer.reset();

    const auto expectedBytes = framesWritten * channels * (BITS_PER_SAMPLE / 8);
    if (pending.temporaryFile().getSize() < expectedBytes)
        return juce::Result::fail ("cannot write " + pending.destination().getFullPathName() + " (disk full?)");
    return pending.commit();
}

juce::Result writeWavFile (const juce::File& destination, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::unique_ptr<WavFileSink> sink;
    if (auto r = WavFileSink::create (destination, sampleRate, audio.getNumChannels(), sink); r.failed())
        return r;
    if (auto r = sink->write (audio, 0, audio.getNumSamples()); r.failed())
        return r;
    return sink->commit();
}
