#pragma once

#include "engine/EngineSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The thirteen parameter IDs, in host order. They are the parameters'
// identity for automation and saved projects: never rename them.
namespace ParamID
{
inline constexpr const char* IN_GAIN = "IN_GAIN";
inline constexpr const char* OUT_GAIN = "OUT_GAIN";
inline constexpr const char* DEPTH = "DEPTH";
inline constexpr const char* DELTA = "DELTA";
inline constexpr const char* BYPASS = "BYPASS";
inline constexpr const char* LEARN_LOCKED = "LEARN_LOCKED";
inline constexpr const char* PRE_POST = "PRE_POST";
inline constexpr const char* EQ_LOW = "EQ_LOW";
inline constexpr const char* EQ_MID = "EQ_MID";
inline constexpr const char* EQ_HIGH = "EQ_HIGH";
inline constexpr const char* HPF_STATE = "HPF_STATE";
inline constexpr const char* LPF_STATE = "LPF_STATE";
inline constexpr const char* TUBO = "TUBO";
} // namespace ParamID

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Raw (plain-unit) parameter values, resolved once after construction and
// read once per chunk on the audio thread.
struct ParameterPointers
{
    explicit ParameterPointers (juce::AudioProcessorValueTreeState& state);

    // The thirteen as the chain takes them, each read once.
    EngineSettings read() const noexcept;

    std::atomic<float>* bypass;
    std::atomic<float>* learnLocked;
    std::atomic<float>* inGain;
    std::atomic<float>* delta;
    std::atomic<float>* depth;
    std::atomic<float>* prePost;
    std::atomic<float>* eqLow;
    std::atomic<float>* eqMid;
    std::atomic<float>* eqHigh;
    std::atomic<float>* hpfState;
    std::atomic<float>* lpfState;
    std::atomic<float>* tubo;
    std::atomic<float>* outGain;
};
