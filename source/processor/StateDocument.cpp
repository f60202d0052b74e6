#include "processor/StateDocument.h"

#include <cstring>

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
} // namespace

int xmlNestingDepth (const char* text, size_t numBytes)
{
    int depth = 0, deepest = 0;
    size_t i = 0;

    while (i < numBytes)
    {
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
            return -1;
        else if (startsWith (text, i, numBytes, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            i = skipPast (text, i + 2, numBytes, ">");
        }
        else
        {
            // An open tag: its end is the first '>' outside a quoted attribute value.
            char quote = 0;
            bool selfClosing = false;
            size_t j = i + 1;
            for (; j < numBytes; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    selfClosing = text[j - 1] == '/';
                    break;
                }
            }
            if (! selfClosing)
                deepest = juce::jmax (deepest, ++depth);
            i = j + 1;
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

    // A length beyond the bytes present: only what is there is read.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto textBytes = (int) juce::jmin (sizeInBytes - 8, (size_t) length);

    // The framework's XML parser fails on three kinds of text instead of just
    // not finding a document, so they are refused before it sees them: text
    // that is not valid UTF-8 (it reads past the end of a string that ends
    // inside a multi-byte character), elements nested without limit (it
    // recurses once per level, and so does everything that copies or frees
    // the document), and a processing instruction after the declaration (an
    // endless loop).
    if (! juce::CharPointer_UTF8::isValidString (text, textBytes))
        return juce::Result::fail ("its text is not UTF-8");

    const int depth = xmlNestingDepth (text, (size_t) textBytes);
    if (depth < 0)
        return juce::Result::fail ("it holds a document type declaration");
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
