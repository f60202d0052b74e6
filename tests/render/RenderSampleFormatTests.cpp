// Sample formats JUCE's readers do not take as they are: PCM samples
// narrower than the bytes that hold them (12 bits in 2 bytes, 20 in 3), in
// WAV and AIFF. They sit in the top bits of their slots, so they play as
// full slots; the level in the report and the rendered file show it.
#include "RenderTestSupport.h"

using namespace ozo::render_test;

namespace
{
struct PaddedFormat
{
    bool aiff;
    int bits, slotBytes, channels;
};

// The sample as the top `bits` of a signed slot, the low bits zero.
juce::int64 slotValue (float x, int bits, int slotBytes)
{
    const auto full = (double) ((1LL << (bits - 1)) - 1);
    const auto value = (juce::int64) std::lround (juce::jlimit (-1.0, 1.0, (double) x) * full);
    return value * (1LL << (slotBytes * 8 - bits));
}

void writeSlot (juce::MemoryOutputStream& out, juce::int64 value, int slotBytes, bool bigEndian)
{
    for (int b = 0; b < slotBytes; ++b)
    {
        const int shift = 8 * (bigEndian ? slotBytes - 1 - b : b);
        out.writeByte ((char) ((value >> shift) & 0xff));
    }
}

// The sample rate as AIFF's 80-bit extended float (whole rates only).
void writeExtended (juce::MemoryOutputStream& out, double rate)
{
    const auto whole = (juce::uint64) rate;
    int exponent = 63;
    while ((whole >> exponent) == 0)
        --exponent;
    out.writeShortBigEndian ((short) (16383 + exponent));
    out.writeInt64BigEndian ((juce::int64) (whole << (63 - exponent)));
}

juce::MemoryBlock paddedFile (const PaddedFormat& f, const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryOutputStream samples;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < f.channels; ++ch)
            writeSlot (samples, slotValue (audio.getSample (ch, i), f.bits, f.slotBytes), f.slotBytes, f.aiff);

    juce::MemoryOutputStream out;
    const auto dataBytes = (int) samples.getDataSize();
    if (f.aiff)
    {
        out.write ("FORM", 4);
        out.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + dataBytes);
        out.write ("AIFFCOMM", 8);
        out.writeIntBigEndian (18);
        out.writeShortBigEndian ((short) f.channels);
        out.writeIntBigEndian (audio.getNumSamples());
        out.writeShortBigEndian ((short) f.bits);
        writeExtended (out, rate);
        out.write ("SSND", 4);
        out.writeIntBigEndian (8 + dataBytes);
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
    }
    else
    {
        const int blockAlign = f.channels * f.slotBytes;
        out.write ("RIFF", 4);
        out.writeInt (4 + 8 + 16 + 8 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) f.channels);
        out.writeInt ((int) rate);
        out.writeInt ((int) rate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) f.bits);
        out.write ("data", 4);
        out.writeInt (dataBytes);
    }
    out << samples.getMemoryBlock();
    return out.getMemoryBlock();
}

// The first number on the report's line that starts with `label`.
double reportedNumber (const std::string& report, const std::string& label)
{
    const auto at = report.find ("\n" + label);
    return at == std::string::npos ? std::nan ("") : std::stod (report.substr (at + 1 + label.size()));
}
} // namespace

TEST (RenderSampleFormats, SamplesNarrowerThanTheirSlotsAreReadAsTheSound)
{
    const struct
    {
        const char* name;
        PaddedFormat format;
    } cases[] = {
        { "12-bit WAV in 2-byte slots", { false, 12, 2, 1 } },
        { "20-bit WAV in 3-byte slots", { false, 20, 3, 1 } },
        { "20-bit stereo WAV", { false, 20, 3, 2 } },
        { "12-bit AIFF", { true, 12, 2, 1 } },
        { "20-bit AIFF", { true, 20, 3, 2 } },
    };

    constexpr double rate = 48000.0;
    ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A 1 kHz sine at half scale: -9.03 dBFS RMS.
        juce::AudioBuffer<float> audio (c.format.channels, 48000);
        for (int ch = 0; ch < c.format.channels; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.5f * (float) std::sin (twoPi * 1000.0 * i / rate));

        const auto in = folder / (c.format.aiff ? "in.aiff" : "in.wav");
        const auto data = paddedFile (c.format, audio, rate);
        ASSERT_TRUE (in.replaceWithData (data.getData(), data.getSize()));

        const auto run = render ({ in.getFullPathName(), (folder / "out.wav").getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto described = std::to_string (c.format.bits) + "-bit " + (c.format.aiff ? "AIFF" : "WAV");
        EXPECT_NE (run.out.find ("1.00 s, " + described), std::string::npos) << run.out;
        EXPECT_NEAR (reportedNumber (run.out, "  input "), -9.0, 0.05) << run.out;

        const auto out = readAudio (folder / "out.wav");
        ASSERT_EQ (out.getNumSamples(), 48000);
        EXPECT_NEAR (amplitudeAt (channel (out, c.format.channels - 1), 1000.0, rate, 4800, 38400), 0.5, 0.01);
    }

    // Slots that are not a whole number of bytes a channel cannot be told apart.
    auto odd = paddedFile ({ false, 12, 2, 2 }, juce::AudioBuffer<float> (2, 480), rate);
    odd[32] = 3; // the block alignment: 3 bytes for two channels
    ASSERT_TRUE ((folder / "odd.wav").replaceWithData (odd.getData(), odd.getSize()));
    const auto run = render ({ (folder / "odd.wav").getFullPathName(), (folder / "odd-out.wav").getFullPathName() });
    EXPECT_EQ (run.status, 1);
    EXPECT_NE (run.err.find ("12-bit samples in 1-byte slots"), std::string::npos) << run.err;
    EXPECT_FALSE ((folder / "odd-out.wav").exists());
}
