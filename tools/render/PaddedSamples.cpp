#include "PaddedSamples.h"

namespace
{
// Enough for any header a recorder writes before its format chunk (JUNK,
// bext, iXML); a file whose chunks go on longer is left to JUCE.
constexpr int MAX_CHUNKS_BEFORE_FORMAT = 256;

juce::Result unreadable (const juce::File& file, int bits, int slotBytes)
{
    return juce::Result::fail (file.getFullPathName() + " holds " + juce::String (bits) + "-bit samples in "
                               + juce::String (slotBytes) + "-byte slots, which ozo-render cannot read");
}
} // namespace

juce::Result findPaddedSamples (const juce::File& file, std::optional<PaddedSamples>& result)
{
    result.reset();
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::ok(); // the audio reader says why

    char head[12] = {};
    if (in.read (head, 12) != 12)
        return juce::Result::ok();

    const auto id = [] (const char* p) { return juce::String (p, 4); };
    const bool wav = (id (head) == "RIFF" || id (head) == "RF64") && id (head + 8) == "WAVE";
    const bool aiff = id (head) == "FORM" && (id (head + 8) == "AIFF" || id (head + 8) == "AIFC");
    if (! wav && ! aiff)
        return juce::Result::ok();

    for (int chunk = 0; chunk < MAX_CHUNKS_BEFORE_FORMAT && ! in.isExhausted(); ++chunk)
    {
        char name[4] = {};
        if (in.read (name, 4) != 4)
            break;
        const auto length = (juce::uint32) (wav ? in.readInt() : in.readIntBigEndian());
        const auto data = in.getPosition();

        // RF64 keeps its sizes here. JUCE adds them to positions in the file
        // unchecked, so one near 2^63 overflows in its reader: a size past
        // the file's own is refused first.
        if (wav && id (name) == "ds64" && length >= 16)
        {
            const auto riffSize = in.readInt64();
            const auto dataSize = in.readInt64();
            if (riffSize < 0 || dataSize < 0 || riffSize > file.getSize() || dataSize > file.getSize())
                return juce::Result::fail (file.getFullPathName() + " has a damaged header (its RF64 sizes run past the file)");
        }

        if (wav && id (name) == "fmt ")
        {
            const int format = (juce::uint16) in.readShort();
            const int channels = (juce::uint16) in.readShort();
            in.skipNextBytes (8);
            const int blockAlign = (juce::uint16) in.readShort();
            const int bits = (juce::uint16) in.readShort();
            // PCM, plainly or in the extensible form, with bits that are not whole bytes.
            if ((format != 1 && format != 0xfffe) || bits % 8 == 0 || bits > 32 || channels == 0)
                return juce::Result::ok();
            const int slotBytes = blockAlign / channels;
            if (blockAlign % channels != 0 || slotBytes * 8 < bits || slotBytes > 4)
                return unreadable (file, bits, slotBytes);
            result = PaddedSamples { data + 14, false, bits, slotBytes * 8 };
            return juce::Result::ok();
        }

        if (aiff && id (name) == "COMM")
        {
            in.skipNextBytes (6);
            const int bits = (juce::uint16) in.readShortBigEndian();
            if (bits % 8 == 0 || bits > 32)
                return juce::Result::ok();
            // AIFF's slots are always the bits rounded up to whole bytes.
            result = PaddedSamples { data + 6, true, bits, (bits + 7) / 8 * 8 };
            return juce::Result::ok();
        }

        if (! in.setPosition (data + length + (length & 1)))
            break;
    }
    return juce::Result::ok();
}
