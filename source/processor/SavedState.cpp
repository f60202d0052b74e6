#include "processor/CorvaneProcessor.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
const juce::Identifier LEARNED_TAG { "LearnedResonances" };
const char* const SLOT_TAG = "Slot";

// The slot number is read the way C's string-to-integer functions read it:
// leading blanks and a sign accepted, digits up to the first non-digit, 0 when
// there are none. " 2", "2x" and "2.9" all address slot 2.
long parseSlotIndex (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    return std::strtol (utf8.c_str(), nullptr, 10);
}

// The framework's binary XML wrapping: "VC2!", a little-endian length, the
// text. Unwrapped as the framework does, except that two kinds of text are
// refused before the framework's XML parser sees them, because it fails on
// them instead of just not finding a document: text that is not valid UTF-8
// (it reads past the end of a string that ends inside a multi-byte character)
// and a processing instruction after the declaration (an endless loop).
std::unique_ptr<juce::XmlElement> unwrapXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const int textBytes = juce::jmin (sizeInBytes - 8, length);
    if (! juce::CharPointer_UTF8::isValidString (text, textBytes))
        return nullptr;

    // A processing instruction inside an element sends the XML parser into an
    // endless loop. Ours and the framework's documents have one only as the
    // declaration at the very start; anything else is not a saved state.
    const auto document = juce::String::fromUTF8 (text, textBytes);
    const auto body = document.trimStart();
    const int declarationEnd = body.startsWith ("<?") ? body.indexOf ("?>") : -1;
    if (body.indexOf (declarationEnd < 0 ? 0 : declarationEnd, "<?") >= 0)
        return nullptr;

    return juce::parseXML (document);
}

const juce::XmlElement* lastLearnedResonances (const juce::XmlElement& root)
{
    const juce::XmlElement* last = nullptr;
    for (auto* child : root.getChildIterator())
        if (child->hasTagName (LEARNED_TAG.toString()))
            last = child;
    return last;
}
} // namespace

void CorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = parameters.copyState();
    auto xml = tree.createXml();
    if (xml == nullptr)
        return;

    const auto slots = slotsToSave();
    auto* learned = xml->createNewChildElement (LEARNED_TAG.toString());
    for (int i = 0; i < 4; ++i)
    {
        const auto& slot = slots.slot[(size_t) i];
        auto* element = learned->createNewChildElement (SLOT_TAG);
        element->setAttribute ("index", i);
        element->setAttribute ("locked", slot.locked != 0 ? 1 : 0);
        element->setAttribute ("freq", (double) slot.freq);
        element->setAttribute ("gain", (double) slot.gain);
    }

    copyXmlToBinary (*xml, destData);
}

void CorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = unwrapXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    if (xml->hasTagName (parameters.state.getType().toString()))
    {
        juce::XmlElement withoutSlots (*xml);
        while (auto* learned = withoutSlots.getChildByName (LEARNED_TAG.toString()))
            withoutSlots.removeChildElement (learned, true);
        parameters.replaceState (juce::ValueTree::fromXml (withoutSlots));
    }

    const auto* learned = lastLearnedResonances (*xml);
    if (learned == nullptr)
        return;

    // A slot the state does not list is free and cuts nothing.
    SlotRecords records;

    for (auto* element : learned->getChildIterator())
    {
        if (! element->hasTagName (SLOT_TAG) || ! element->hasAttribute ("index"))
            continue;

        const long index = parseSlotIndex (element->getStringAttribute ("index"));
        if (index < 0 || index > 3)
            continue;

        // A saved gain is always 0..1 and a frequency always finite; anything
        // else comes from a damaged or foreign blob and would put NaN or an
        // enormous level into the audio, so it is read as if it were missing.
        const auto freq = (float) element->getDoubleAttribute ("freq", 2000.0);
        const auto gain = (float) element->getDoubleAttribute ("gain", 1.0);
        auto& record = records.slot[(size_t) index];
        record.locked = element->getBoolAttribute ("locked", false) ? 1 : 0;
        record.freq = std::isfinite (freq) ? freq : 2000.0f;
        record.gain = std::isnan (gain) ? 1.0f : juce::jlimit (0.0f, 1.0f, gain);
    }

    // Handed over whole: the audio thread takes all four slots at once.
    restoreSlots (records);
}
