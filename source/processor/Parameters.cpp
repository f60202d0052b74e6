/*
 * Declares the parameters a host sees and turns their stored values into engine settings. The
 * layout has to be in the state before ParameterPointers looks up its atomics by ID; after that,
 * read() just loads them, converting knob positions to dB and choice indices to enums. Ranges and
 * label order in the layout must therefore agree with the conversions.
 */
#include "processor/Parameters.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloat (Layout& layout, const char* id, const char* name, float min, float max, float step, float def)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name,
                                                             juce::NormalisableRange<float> (min, max, step), def));
}

void addSwitch (Layout& layout, const char* id, const char* name)
{
    // Switches start off, so a new instance is not bypassed.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& labels, int def)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, labels, def));
}

// Knob -10..+10 to bell gain -9..+9 dB.
float eqKnobToDb (float raw) noexcept
{
    // Each knob unit is worth 0.9 dB: 0 gives 10 * 18 / 20 - 9 = 0 dB, and 5 gives 13.5 - 9 = 4.5
    // dB.
    return ((raw + 10.0f) * 18.0f / 20.0f) - 9.0f;
}

// Knob -10..0 to suppression depth -30..0 dB.
float depthKnobToDb (float raw) noexcept
{
    // Each knob unit is worth 3 dB: -4 gives 6 * 3 - 30 = -12 dB, and the default 0 gives 0 dB.
    return ((raw + 10.0f) * 30.0f / 10.0f) - 30.0f;
}

std::atomic<float>* raw (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    // read() dereferences these pointers unchecked, so an ID asked for here must also be in the
    // layout.
    jassert (value != nullptr);
    return value;
}
} // namespace

Layout createParameterLayout()
{
    Layout layout;
    addFloat (layout, ParamID::IN_GAIN, "Input Gain", -15.0f, 15.0f, 0.1f, 0.0f);
    addFloat (layout, ParamID::OUT_GAIN, "Output Gain", -15.0f, 15.0f, 0.1f, 0.0f);
    addFloat (layout, ParamID::DEPTH, "Depth", -10.0f, 0.0f, 0.1f, 0.0f);
    addSwitch (layout, ParamID::DELTA, "Delta Listen");
    addSwitch (layout, ParamID::BYPASS, "Bypass");
    addSwitch (layout, ParamID::LEARN_LOCKED, "Learn Lock");
    addChoice (layout, ParamID::PRE_POST, "ZN Routing", { "PRE", "POST" }, 0);
    addFloat (layout, ParamID::EQ_LOW, "Low (140Hz)", -10.0f, 10.0f, 0.01f, 0.0f);
    addFloat (layout, ParamID::EQ_MID, "Mid EQ", -10.0f, 10.0f, 0.01f, 0.0f);
    addFloat (layout, ParamID::EQ_HIGH, "High (6kHz)", -10.0f, 10.0f, 0.01f, 0.0f);
    // The position of a label is the index that read() casts to HighPass, so labels and enum must
    // keep the same order; the default, 2, is "50 Hz".
    addChoice (layout, ParamID::HPF_STATE, "HPF", { "120 Hz", "80 Hz", "50 Hz" }, 2);
    addChoice (layout, ParamID::LPF_STATE, "LPF", { "8 kHz", "10 kHz", "Off" }, 2);
    addFloat (layout, ParamID::TUBO, "Tubo", 0.0f, 10.0f, 0.1f, 0.0f);
    return layout;
}

// The atomics stay owned by the state, which must outlive this object.
ParameterPointers::ParameterPointers (juce::AudioProcessorValueTreeState& state)
    : bypass (raw (state, ParamID::BYPASS)),
      learnLocked (raw (state, ParamID::LEARN_LOCKED)),
      inGain (raw (state, ParamID::IN_GAIN)),
      delta (raw (state, ParamID::DELTA)),
      depth (raw (state, ParamID::DEPTH)),
      prePost (raw (state, ParamID::PRE_POST)),
      eqLow (raw (state, ParamID::EQ_LOW)),
      eqMid (raw (state, ParamID::EQ_MID)),
      eqHigh (raw (state, ParamID::EQ_HIGH)),
      hpfState (raw (state, ParamID::HPF_STATE)),
      lpfState (raw (state, ParamID::LPF_STATE)),
      tubo (raw (state, ParamID::TUBO)),
      outGain (raw (state, ParamID::OUT_GAIN))
{
}

// Relaxed loads are enough because no other data is published through these values; a host
// changing several at once may be seen halfway for one chunk.
EngineSettings ParameterPointers::read() const noexcept
{
    // Switches are on above 0.5; choices are truncated to their index.
    const auto value = [] (const std::atomic<float>* v) { return v->load (std::memory_order_relaxed); };
    const auto on = [&value] (const std::atomic<float>* v) { return value (v) > 0.5f; };
    EngineSettings s;
    s.bypass = on (bypass);
    s.delta = on (delta);
    s.learnLocked = on (learnLocked);
    // The choice is stored as 0 or 1, so the switch threshold separates PRE from POST.
    s.routing = on (prePost) ? Routing::post : Routing::pre;
    s.inputGainDb = value (inGain);
    s.outputGainDb = value (outGain);
    s.depthDb = depthKnobToDb (value (depth));
    s.eqLowDb = eqKnobToDb (value (eqLow));
    s.eqMidDb = eqKnobToDb (value (eqMid));
    s.eqHighDb = eqKnobToDb (value (eqHigh));
    // The clamp keeps the cast within the three choices, whatever number is stored.
    s.highPass = (HighPass) juce::jlimit (0, 2, (int) value (hpfState));
    s.lowPass = (LowPass) juce::jlimit (0, 2, (int) value (lpfState));
    s.tubo = value (tubo);
    return s;
}
