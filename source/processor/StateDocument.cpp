#include "processor/StateDocument.h"

#include <cstring>
#include <limits>

namespace
{
bool startsWith (const char* text, size_t at, size_t numBytes, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return numBytes - at >= length && std::memcmp (text + at, prefix, length) == 0;
}

// The position just past the next `end`, or the end of the text.
size_t skipPast (const char* text, size_t from, size_t numBytes, const char* end)
{
    const auto length = std::strlen (end);
    for (size_t i = from; i + length <= numBytes; ++i)
        if (std::memcmp (text + i, end, length) == 0)
            return i + length;
    return numBytes;
}

// The characters JUCE's parser takes into a tag or attribute name, as far as
// ASCII goes (a name with anything else in it is refused).
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpaces (const char* text, size_t i, size_t numBytes)
{
    while (i < numBytes && isSpace (text[i]))
        ++i;
    return i;
}

size_t skipName (const char* text, size_t i, size_t numBytes)
{
    while (i < numBytes && isNameChar (text[i]))
        ++i;
    return i;
}

// The length of the character reference at text[at] (an '&') when the parser
// reads exactly that far: one of the five named ones, or a numeric one of at
// most 12 digits (8 in hex) ending in ';'. 0 for anything else, which the
// parser reads on to the next ';' wherever that is, or past the next
// character whatever it is (a closing quote, say).
size_t referenceLength (const char* text, size_t at, size_t numBytes)
{
    // The named ones in any case, as the parser compares them.
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
    {
        const auto length = std::strlen (name);
        bool same = numBytes - at > length;
        for (size_t k = 0; same && k < length; ++k)
            same = lower (text[at + 1 + k]) == name[k];
        if (same)
            return length + 1;
    }
    size_t i = at + 1;
    if (i >= numBytes || text[i] != '#')
        return 0;
    ++i;
    const bool hex = i < numBytes && (text[i] == 'x' || text[i] == 'X');
    if (hex)
        ++i;
    const size_t first = i;
    while (i < numBytes && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i]) >= 0 : (text[i] >= '0' && text[i] <= '9')))
        ++i;
    const size_t digits = i - first;
    const bool ends = i < numBytes && text[i] == ';';
    return digits >= 1 && digits <= (hex ? 8u : 12u) && ends ? i + 1 - at : 0;
}

// UTF-8 as the standard defines it: no overlong forms, no surrogates,
// nothing past U+10FFFF. JUCE's own check lets an overlong zero (C0 80)
// through, which its strings then measure and copy to different lengths.
bool isStrictUtf8 (const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 0; i < numBytes;)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range its first one may have.
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;
        if (numBytes - i <= extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;
        i += extra + 1;
    }
    return true;
}

constexpr size_t NOT_WELL_FORMED = std::numeric_limits<size_t>::max();

// An open tag from its '<': where it ends, and whether it closes itself, read
// as JUCE's parser reads it (a name, then name="value" or name='value'
// attributes, then "/>" or ">"). NOT_WELL_FORMED for anything else: the
// parser would end the element early, or step over a quote, and find
// elements where a looser reading saw none. A tag the text ends inside runs
// to the end.
size_t readOpenTag (const char* text, size_t at, size_t numBytes, bool& selfClosing)
{
    selfClosing = false;
    size_t i = at + 1;
    if (i >= numBytes || ! isNameChar (text[i]))
        return NOT_WELL_FORMED;
    i = skipName (text, i, numBytes);
    for (;;)
    {
        i = skipSpaces (text, i, numBytes);
        if (i >= numBytes)
            return numBytes;
        if (text[i] == '>')
            return i + 1;
        if (startsWith (text, i, numBytes, "/>"))
        {
            selfClosing = true;
            return i + 2;
        }
        if (! isNameChar (text[i]))
            return NOT_WELL_FORMED;
        i = skipSpaces (text, skipName (text, i, numBytes), numBytes);
        if (i >= numBytes)
            return numBytes;
        if (text[i] != '=')
            return NOT_WELL_FORMED;
        i = skipSpaces (text, i + 1, numBytes);
        if (i >= numBytes)
            return numBytes;
        if (text[i] != '"' && text[i] != '\'')
            return NOT_WELL_FORMED;
        const char quote = text[i++];
        while (i < numBytes && text[i] != quote)
        {
            if (text[i] != '&')
                ++i;
            else if (const auto length = referenceLength (text, i, numBytes); length > 0)
                i += length;
            else
                return NOT_WELL_FORMED;
        }
        if (i >= numBytes)
            return numBytes;
        ++i;
    }
}
} // namespace

int xmlNestingDepth (const char* text, size_t numBytes)
{
    // The parser stops at a zero byte: so does the count.
    numBytes = strnlen (text, numBytes);
    int depth = 0, deepest = 0;
    size_t i = 0;

    while (i < numBytes)
    {
        if (text[i] == '&')
        {
            const auto length = referenceLength (text, i, numBytes);
            if (length == 0)
                return XML_NOT_WELL_FORMED;
            i += length;
            continue;
        }
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (text, i, numBytes, "<!--"))
            i = skipPast (text, i + 4, numBytes, "-->");
        else if (startsWith (text, i, numBytes, "<![CDATA["))
            i = skipPast (text, i + 9, numBytes, "]]>");
        else if (startsWith (text, i, numBytes, "<?"))
            i = skipPast (text, i + 2, numBytes, "?>");
        else if (startsWith (text, i, numBytes, "<!"))
            return XML_HAS_DOCTYPE;
        else if (startsWith (text, i, numBytes, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            i = skipPast (text, i + 2, numBytes, ">");
        }
        else
        {
            bool selfClosing = false;
            i = readOpenTag (text, i, numBytes, selfClosing);
            if (i == NOT_WELL_FORMED)
                return XML_NOT_WELL_FORMED;
            if (! selfClosing)
                deepest = juce::jmax (deepest, ++depth);
        }
    }
    return deepest;
}

juce::Result readStateDocument (const void* data, size_t sizeInBytes, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();

    // The framework's binary XML wrapping: "VC2!", a little-endian length, the text.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return juce::Result::fail ("it does not start as a saved state does");

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return juce::Result::fail ("its length field is broken");

    // A length beyond the bytes present: only what is there is read, and,
    // as the framework's strings do, nothing past a zero byte.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto textBytes = (int) strnlen (text, juce::jmin (sizeInBytes - 8, (size_t) length));
    if ((size_t) textBytes > MAX_STATE_TEXT_BYTES)
        return juce::Result::fail ("its text is " + juce::String (textBytes) + " bytes (a saved state needs "
                                   + juce::String ((int) MAX_STATE_TEXT_BYTES) + " at most)");

    // The framework's XML parser fails on three kinds of text instead of just
    // not finding a document, so they are refused before it sees them: text
    // that is not UTF-8 as the standard has it (a string that ends inside a
    // multi-byte character is read past its end, an overlong zero copied
    // past its buffer), elements nested without limit (it recurses once per
    // level, and so does everything that copies or frees the document), and
    // a processing instruction after the declaration (an endless loop).
    if (! isStrictUtf8 (text, (size_t) textBytes))
        return juce::Result::fail ("its text is not UTF-8");

    const int depth = xmlNestingDepth (text, (size_t) textBytes);
    if (depth == XML_HAS_DOCTYPE)
        return juce::Result::fail ("it holds a document type declaration");
    if (depth == XML_NOT_WELL_FORMED)
        return juce::Result::fail ("its XML is not well formed");
    if (depth > MAX_STATE_XML_DEPTH)
        return juce::Result::fail ("its elements nest " + juce::String (depth) + " deep (a saved state needs "
                                   + juce::String (MAX_STATE_XML_DEPTH) + " at most)");

    const auto body = juce::String::fromUTF8 (text, textBytes);
    const auto trimmed = body.trimStart();
    const int declarationEnd = trimmed.startsWith ("<?") ? trimmed.indexOf ("?>") : -1;
    if (trimmed.indexOf (declarationEnd < 0 ? 0 : declarationEnd, "<?") >= 0)
        return juce::Result::fail ("it holds a processing instruction inside the document");

    document = juce::parseXML (body);
    if (document == nullptr)
        return juce::Result::fail ("its text is not XML");
    return juce::Result::ok();
}
