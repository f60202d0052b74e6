/*
 * Asks a VST3 host for its name through the SDK's IHostApplication interface and tests that name
 * for the host whose mono layouts the processor turns down, the second function taking what the
 * first returns.
 */
#include "processor/HostApplication.h"

#if JUCE_GCC
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wshadow"
 #pragma GCC diagnostic ignored "-Wpedantic"
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#elif JUCE_CLANG
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wshadow"
 #pragma clang diagnostic ignored "-Wpedantic"
 #pragma clang diagnostic ignored "-Wnon-virtual-dtor"
 #pragma clang diagnostic ignored "-Wunused-const-variable"
#endif
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivsthostapplication.h>
#if JUCE_GCC
 #pragma GCC diagnostic pop
#elif JUCE_CLANG
 #pragma clang diagnostic pop
#endif

juce::String vst3HostName (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return {};

    Steinberg::Vst::IHostApplication* host = nullptr;
    // A host without this interface gives an empty name, just as a null context does; an empty
    // name matches nothing, so mono stays on offer.
    if (hostContext->queryInterface (Steinberg::Vst::IHostApplication_iid, reinterpret_cast<void**> (&host)) != Steinberg::kResultOk
        || host == nullptr)
        return {};

    Steinberg::Vst::String128 name {};
    const bool named = host->getName (name) == Steinberg::kResultOk;
    // A successful query added a reference that belongs to this function. It is given back before
    // the result is tested, so both outcomes release it.
    host->release();
    if (! named)
        return {};

    // UTF-16, ended by a zero or by the end of the array.
    name[127] = 0;
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
}

bool hostIgnoresMonoArrangement (const juce::String& hostName)
{
    // A substring test in any case, so a name that carries more text, such as "Ardour 7", matches
    // too.
    return hostName.containsIgnoreCase ("Ardour");
}
