#include "AudioFileIO.h"

#include "PaddedSamples.h"

#include <sys/stat.h>

// Passes reads through and records whether one came back short while the
// samples (not the header) were being read. For samples narrower than their
// slots it also shows JUCE's reader the slot's width in place of the
// header's bit count, so the reader takes whole slots.
class AudioFileSource::ShortReadWatch : public juce::InputStream
{
public:
    explicit ShortReadWatch (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

    // Must be called before a reader parses the header, or the reader has already taken the
    // original bit count. The two bytes are laid out in the file's own byte order: 24 slot bits
    // become 0x18, 0x00 in a little-endian file and 0x00, 0x18 in a big-endian one.
    void readPaddedAsSlots (const PaddedSamples& padded)
    {
        patchAt = padded.bitsFieldOffset;
        const auto slotBits = (juce::uint16) padded.slotBits;
        patch[padded.bigEndian ? 1 : 0] = (char) (slotBits & 0xff);
        patch[padded.bigEndian ? 0 : 1] = (char) (slotBits >> 8);
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* dest, int numBytes) override
    {
        // Taken before the read, which moves the position on; the patch below needs to know where
        // dest begins in the file.
        const auto start = source->getPosition();
        const int got = source->read (dest, numBytes);
        // The flag is never cleared, so one short read marks the source for good.
        if (watching && got < numBytes)
            shortRead = true;
        // Each byte is placed on its own, so the field may straddle two reads: with patchAt at 34,
        // a read starting at 35 still gets patch[1] at index 0. A failed read has got at or below
        // 0 and is left alone.
        for (int k = 0; k < 2 && patchAt >= 0; ++k)
            if (const auto at = patchAt + k - start; at >= 0 && at < got)
                static_cast<char*> (dest)[at] = patch[k];
        return got;
    }

    // Off while the header is parsed, when a reader may run into the end of the file without any
    // samples being missing.
    bool watching = false;
    bool shortRead = false;

private:
    std::unique_ptr<juce::InputStream> source;
    // Negative means there is nothing to patch.
    juce::int64 patchAt = -1;
    char patch[2] = {};
};

namespace
{
// Opening a pipe waits until something writes to it, and no signal ends
// that wait; a device may never end. Neither is an audio file.
bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    struct _stat64 info;
    return _wstat64 (file.getFullPathName().toWideCharPointer(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}
} // namespace

// The watch is owned by the reader as its input stream, so the reference holds just as long as the
// reader does. The bit count comes from the member, not from r, which is empty after the move;
// this works because reader is declared before headerBits.
AudioFileSource::AudioFileSource (const juce::File& file, std::unique_ptr<juce::AudioFormatReader> r, ShortReadWatch& w)
    : source (file), reader (std::move (r)), watch (w), headerBits ((int) reader->bitsPerSample)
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
    if (! isRegularFile (file))
        return juce::Result::fail (name + " is a pipe or a device, not an audio file");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return juce::Result::fail ("cannot read " + name + " (" + stream->getStatus().getErrorMessage() + ")");

    std::optional<PaddedSamples> padded;
    if (auto r = findPaddedSamples (file, padded); r.failed())
        return r;

    auto watch = std::make_unique<ShortReadWatch> (std::move (stream));
    auto* watchPtr = watch.get();
    if (padded.has_value())
        watch->readPaddedAsSlots (*padded);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (watch)));
    if (reader == nullptr)
        return juce::Result::fail (name + " is not a WAV or AIFF file ozo-render can read");
    if (reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return juce::Result::fail (name + " has a damaged header");
    if (reader->lengthInSamples <= 0)
        return juce::Result::fail (name + " holds no audio in a sample format ozo-render can read");
    // Every sample takes a byte at least: a header that announces more than
    // the file can hold (an RF64 size near 2^63 would overflow the frame
    // counts) is damaged.
    if (reader->lengthInSamples > file.getSize())
        return juce::Result::fail (name + " has a damaged header (it announces " + juce::String (reader->lengthInSamples)
                                   + " samples, more than its " + juce::String (file.getSize()) + " bytes can hold)");

    // JUCE's readers give silence for sample sizes they do not know: refused
    // rather than rendered as silence.
    const int bits = (int) reader->bitsPerSample;
    const bool known = reader->usesFloatingPointData ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (! known)
        return juce::Result::fail (name + " holds " + juce::String (bits) + "-bit " + (reader->usesFloatingPointData ? "floating-point " : "")
                                   + "samples, which ozo-render cannot read");

    result.reset (new AudioFileSource (file, std::move (reader), *watchPtr));
    if (padded.has_value())
        result->headerBits = padded->bits;
    return juce::Result::ok();
}

juce::String AudioFileSource::describe() const
{
    const int ch = numChannels();
    const auto layout = ch == 1 ? juce::String ("mono") : ch == 2 ? juce::String ("stereo") : juce::String (ch) + " channels";
    return juce::String (juce::roundToInt (sampleRate())) + " Hz, " + layout + ", "
           + juce::String (lengthInSeconds(), 2) + " s, "
           + juce::String (headerBits) + "-bit " + reader->getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

// The reader can report success while filling missing samples with silence, so the watch is asked
// as well. Once a short read was seen, every later call fails too. On failure dest may already
// have been partly written.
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

    // The header the writer puts before the samples, as it writes it for no
    // samples at all: what the finished file holds besides them.
    {
        auto* empty = new juce::MemoryOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> probe (wav.createWriterFor (empty, sampleRate, (unsigned int) numChannels, BITS_PER_SAMPLE, {}, 0));
        if (probe == nullptr)
            delete empty;
        else
        {
            probe->flush();
            sink->headerBytes = (juce::int64) empty->getDataSize();
        }
    }

    sink->channels = numChannels;
    result = std::move (sink);
    return juce::Result::ok();
}

// Counts frames, not single samples, and only after the writer accepted them; commit() works out
// the expected size from this.
juce::Result WavFileSink::write (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (buffer, start, numSamples))
        return juce::Result::fail ("cannot write " + pending.destination().getFullPathName() + " (disk full?)");
    framesWritten += numSamples;
    return juce::Result::ok();
}

juce::Result WavFileSink::finish()
{
    // The writer completes the header and closes the file as it goes, and
    // says nothing of how its last writes went: the file is read back, its
    // header and its length, instead.
    writer.reset();

    const auto failed = juce::Result::fail ("cannot write " + pending.destination().getFullPathName() + " (disk full?)");
    const auto expectedBytes = headerBytes + framesWritten * channels * (BITS_PER_SAMPLE / 8);
    if (pending.temporaryFile().getSize() < expectedBytes)
        return failed;
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (pending.temporaryFile().createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples != framesWritten || (int) reader->numChannels != channels)
        return failed;
    reader.reset();
    return pending.finish();
}

juce::Result WavFileSink::commit()
{
    if (auto r = finish(); r.failed())
        return r;
    return moveIntoPlace();
}

// Any failure returns before commit(), so the destination is not replaced by a partial file.
juce::Result writeWavFile (const juce::File& destination, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::unique_ptr<WavFileSink> sink;
    if (auto r = WavFileSink::create (destination, sampleRate, audio.getNumChannels(), sink); r.failed())
        return r;
    if (auto r = sink->write (audio, 0, audio.getNumSamples()); r.failed())
        return r;
    return sink->commit();
}
