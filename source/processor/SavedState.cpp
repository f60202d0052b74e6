#include "processor/CorvaneProcessor.h"
#include "processor/StateDocument.h"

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
    if (sizeInBytes <= 0)
        return;

    // Whatever cannot be read safely is ignored: nothing changes.
    std::unique_ptr<juce::XmlElement> xml;
    if (readStateDocument (data, (size_t) sizeInBytes, xml).failed())
        return;

    if (xml->hasTagName (parameters.state.getType().toString()))
    {
        juce::XmlElement withoutSlots (*xml);
        while (auto* learned = withoutSlots.getChildByName (LEARNED_TAG.toString()))
            withoutSlots.removeChildElement (learned, true);
        // A value that is not a number (or is infinite) comes from a damaged
        // or foreign blob; the framework would hand it on to the parameter
        // (a NaN gain silences the pedal), so it is read as missing.
        for (auto* param = withoutSlots.getFirstChildElement(); param != nullptr;)
        {
            auto* next = param->getNextElement();
            if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
                withoutSlots.removeChildElement (param, true);
            param = next;
        }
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
