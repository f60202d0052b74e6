/*
 * Wraps a plug-in state blob into a preset file and takes it out again. Writing adds the trailer
 * to the blob, then lays down header, component chunk and a list with one entry. Reading checks
 * header, class ID and each offset it follows against the file size, then strips the trailer, so a
 * blob written here comes back unchanged.
 */
#include "VstPreset.h"


namespace
{
constexpr size_t CLASS_ID_CHARS = 32;
// 48 bytes. The component chunk starts right after them, and the reader refuses offsets below
// this.
constexpr size_t HEADER_BYTES = 4 + 4 + CLASS_ID_CHARS + 8;
constexpr juce::int32 FORMAT_VERSION = 1;
// The most chunks a host writes is a handful; the SDK reads 128 at most.
constexpr juce::int32 MAX_CHUNKS = 128;

// What JUCE's VST3 wrapper appends to the state blob for a plug-in with a
// bypass parameter of its own: no private data, its size (0) and the mark.
constexpr const char* JUCE_PRIVATE_MARK = "JUCEPrivateData";

// Adds 31 bytes: two 64-bit zeros and the 15 characters of the mark, without a terminating zero.
juce::MemoryBlock withJuceTrailer (const juce::MemoryBlock& blob)
{
    juce::MemoryOutputStream out;
    out << blob;
    out.writeInt64 (0);
    out.writeInt64 (0);
    out << JUCE_PRIVATE_MARK;
    return out.getMemoryBlock();
}

// The blob without the trailer JUCE's wrapper appends (and ignores) when
// reading a state; anything else stays as it is.
juce::MemoryBlock withoutJuceTrailer (const juce::MemoryBlock& chunk)
{
    const auto markBytes = std::strlen (JUCE_PRIVATE_MARK);
    const auto size = chunk.getSize();
    // The size test must come first, because the subtractions are unsigned and would wrap on a
    // short chunk.
    if (size < markBytes + 16 || std::memcmp (static_cast<const char*> (chunk.getData()) + size - markBytes, JUCE_PRIVATE_MARK, markBytes) != 0)
        return chunk;

    // As an unsigned number, a negative size becomes huge and fails the next test. A 131-byte
    // chunk with size 0 yields a 100-byte blob.
    const auto privateBytes = (juce::uint64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (chunk.getData()) + size - markBytes - 8);
    if (privateBytes > size - markBytes - 16)
        return chunk;
    return juce::MemoryBlock (chunk.getData(), (size_t) (size - markBytes - 16 - privateBytes));
}
} // namespace

// The padding keeps the result at 16 + 8 + 8 = 32 characters, which the fixed header offsets rely
// on.
juce::String presetClassId()
{
    // JUCE's VST3 processor class: a fixed prefix, then the manufacturer and
    // plug-in codes.
    return "ABCDEF019182FAEB" + juce::String::toHexString ((int) JucePlugin_ManufacturerCode).paddedLeft ('0', 8).toUpperCase()
         + juce::String::toHexString ((int) JucePlugin_PluginCode).paddedLeft ('0', 8).toUpperCase();
}

bool looksLikeVstPreset (const juce::MemoryBlock& data)
{
    return data.getSize() >= 4 && std::memcmp (data.getData(), "VST3", 4) == 0;
}

juce::MemoryBlock writeVstPreset (const juce::MemoryBlock& stateBlob)
{
    const auto component = withJuceTrailer (stateBlob);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (FORMAT_VERSION);
    out << presetClassId();
    // For a 100-byte blob the component takes 131 bytes, so the list starts at 179 and the file
    // ends at 207.
    out.writeInt64 ((juce::int64) (HEADER_BYTES + component.getSize()));
    out << component;
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 ((juce::int64) HEADER_BYTES);
    out.writeInt64 ((juce::int64) component.getSize());
    return out.getMemoryBlock();
}

// stateBlob is assigned only on success; a failure leaves it untouched.
juce::Result readVstPreset (const juce::MemoryBlock& file, juce::MemoryBlock& stateBlob)
{
    const auto* bytes = static_cast<const char*> (file.getData());
    const auto size = (juce::uint64) file.getSize();
    const auto cutShort = juce::Result::fail ("the preset is cut short");

    if (size < HEADER_BYTES || ! looksLikeVstPreset (file))
        return juce::Result::fail ("it is not a VST3 preset");
    // Later format versions are accepted; only 0 is refused.
    if (juce::ByteOrder::littleEndianInt (bytes + 4) < (juce::uint32) FORMAT_VERSION)
        return juce::Result::fail ("its preset format version is unknown");

    const auto classId = juce::String (bytes + 8, CLASS_ID_CHARS);
    // Only hex digits are kept, as the file may hold anything in this place.
    if (! classId.equalsIgnoreCase (presetClassId()))
        return juce::Result::fail ("it is a preset of another plug-in (class " + classId.retainCharacters ("0123456789abcdefABCDEF") + ")");

    const auto listAt = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + 8 + CLASS_ID_CHARS);
    // listAt is compared with size before the subtraction, which would otherwise wrap.
    if (listAt < HEADER_BYTES || listAt > size || size - listAt < 8 || std::memcmp (bytes + listAt, "List", 4) != 0)
        return cutShort;

    const auto count = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + listAt + 4);
    // A negative count skips the loop and ends in the last failure below.
    for (juce::int32 i = 0; i < juce::jmin (count, MAX_CHUNKS); ++i)
    {
        // Entries are 20 bytes: a 4-byte ID, then 8 each for offset and size.
        const auto entry = listAt + 8 + (juce::uint64) i * 20;
        if (entry + 20 > size)
            return cutShort;
        if (std::memcmp (bytes + entry, "Comp", 4) != 0)
            continue;

        const auto offset = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + entry + 4);
        const auto length = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + entry + 12);
        // Compares length with what is left after offset, since offset + length could overflow.
        if (offset < HEADER_BYTES || offset > size || length > size - offset)
            return cutShort;

        // The first "Comp" entry wins; later ones are not looked at.
        stateBlob = withoutJuceTrailer (juce::MemoryBlock (bytes + offset, (size_t) length));
        return juce::Result::ok();
    }
    return juce::Result::fail ("the preset holds no state of the plug-in");
}
