/*
 * Turns "ID=VALUE" texts into plain parameter values, sets them on the plug-in's parameters and
 * lists the parameters that differ from their defaults. The ID is looked up first, and the type of
 * the parameter found decides whether the value is read as a switch, a choice or a number in a
 * range. Parsing changes no parameter, so a caller can check a whole list before applying it.
 * Values stay plain until they are applied, when they are converted to the 0 to 1 scale JUCE
 * expects.
 */
#include "ParameterSettings.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Only for the "unknown parameter" message; parameters without an ID cannot be named by --set and
// are left out.
juce::StringArray parameterIds (juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;
    for (auto* p : parameters.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withId->paramID);
    return ids;
}

// The whole text must be a finite number: "-6", "0.5", "+3". Nothing after it.
bool parseNumber (const juce::String& text, double& value)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (utf8.c_str(), &end);
    // strtod stops at the first byte it cannot use, so "6 dB" ends early and is refused. It also
    // accepts "inf" and "nan" and turns "1e999" into infinity, which the finite test catches.
    // value may have been changed even when this returns false.
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

// Lets labels and switch words match whatever their case and spacing: "Pre Post" and "prepost" are
// equal.
juce::String squeezed (const juce::String& text)
{
    return text.removeCharacters (" \t").toLowerCase();
}

juce::String formatNumber (double value)
{
    // -10 becomes "-10.00", then "-10.", then "-10". The first trim stops at the point, so 100
    // keeps its own zeros.
    return juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::Result parseSwitch (const juce::String& id, const juce::String& text, float& value)
{
    const auto word = squeezed (text);
    if (word == "0" || word == "off" || word == "false")
        value = 0.0f;
    else if (word == "1" || word == "on" || word == "true")
        value = 1.0f;
    else
        return juce::Result::fail (id + " is a switch: use 0 or 1 (off/on), not \"" + text + "\"");
    return juce::Result::ok();
}

juce::Result parseChoice (const juce::String& id, const juce::AudioParameterChoice& choice,
                          const juce::String& text, float& value)
{
    const auto& labels = choice.choices;
    double number = 0.0;
    // A text that reads as a number is taken only as an index, never as a label. With three labels
    // 0, 1 and 2 pass, while 1.5, 3 and -1 fall through to the list of choices.
    if (parseNumber (text, number))
    {
        if (number == std::floor (number) && number >= 0.0 && number < labels.size())
        {
            value = (float) number;
            return juce::Result::ok();
        }
    }
    else
    {
        for (int i = 0; i < labels.size(); ++i)
        {
            if (squeezed (labels[i]) == squeezed (text))
            {
                value = (float) i;
                return juce::Result::ok();
            }
        }
    }

    juce::StringArray listed;
    for (int i = 0; i < labels.size(); ++i)
        listed.add (juce::String (i) + " = " + labels[i]);
    return juce::Result::fail (id + "=" + text + " is not a choice of " + id + ": use " + listed.joinIntoString (", "));
}

juce::Result parseRanged (const juce::String& id, const juce::RangedAudioParameter& param,
                          const juce::String& text, float& value)
{
    const auto& range = param.getNormalisableRange();
    double number = 0.0;
    if (! parseNumber (text, number))
        return juce::Result::fail (id + " takes a number from " + formatNumber (range.start) + " to "
                                   + formatNumber (range.end) + ", not \"" + text + "\"");

    // Tolerates only the rounding of a typed decimal, never a real overshoot.
    const double slack = 1.0e-6 * (range.end - range.start);
    if (number < range.start - slack || number > range.end + slack)
        return juce::Result::fail (id + "=" + text + " is out of range: " + id + " runs from "
                                   + formatNumber (range.start) + " to " + formatNumber (range.end));

    // Brings a value within the slack back onto the range. For a range of -30 to 0 the slack is
    // 0.00003: 0.00001 is accepted and becomes 0, while 0.001 was refused above.
    value = (float) juce::jlimit ((double) range.start, (double) range.end, number);
    return juce::Result::ok();
}
} // namespace

juce::Result parseParameterSetting (const juce::String& text,
                                    juce::AudioProcessorValueTreeState& parameters,
                                    ParameterSetting& result)
{
    // Has to come first: without an "=" the split below would take the whole text as the ID.
    if (! text.contains ("="))
        return juce::Result::fail ("--set takes ID=VALUE, not \"" + text + "\"");

    // Splits at the first "=", so any further one belongs to the value.
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();

    auto* param = parameters.getParameter (id);
    if (param == nullptr)
        return juce::Result::fail ("unknown parameter \"" + id + "\"; the IDs are "
                                   + parameterIds (parameters).joinIntoString (", "));
    if (valueText.isEmpty())
        return juce::Result::fail ("--set " + id + "= needs a value");

    result.id = id;
    // Switches and choices are ranged parameters too, so they must be recognised before the
    // general case, which would refuse their labels.
    if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
        return parseSwitch (id, valueText, result.plainValue);
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        return parseChoice (id, *choice, valueText, result.plainValue);
    return parseRanged (id, *param, valueText, result.plainValue);
}

juce::Result parseParameterSettings (const juce::StringArray& texts,
                                     juce::AudioProcessorValueTreeState& parameters,
                                     std::vector<ParameterSetting>& result)
{
    // Stops at the first bad text with the earlier settings already in result, so result is
    // complete only on success. Repeated IDs are all kept, in order.
    for (const auto& text : texts)
    {
        ParameterSetting setting;
        if (auto r = parseParameterSetting (text, parameters, setting); r.failed())
            return r;
        result.push_back (setting);
    }
    return juce::Result::ok();
}

void applyParameterSettings (juce::AudioProcessorValueTreeState& parameters,
                             const std::vector<ParameterSetting>& settings)
{
    // Applied in order, so the last of several settings for one ID wins. An ID the plug-in does
    // not have is skipped.
    for (const auto& setting : settings)
        if (auto* param = parameters.getParameter (setting.id))
            param->setValueNotifyingHost (param->convertTo0to1 (setting.plainValue));
}

juce::String describeChangedParameters (juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray changed;
    for (auto* p : parameters.processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        // Both values are on the 0 to 1 scale, so the tolerance is a millionth of that scale
        // whatever the unit, and float rounding does not count as a change.
        if (withId != nullptr && std::abs (p->getValue() - p->getDefaultValue()) > 1.0e-6f)
            changed.add (withId->paramID + " " + p->getCurrentValueAsText());
    }
    return changed.joinIntoString (", ");
}
