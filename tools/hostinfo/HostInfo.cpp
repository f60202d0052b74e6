// ozo-hostinfo: loads a VST3 bundle as a DAW would and prints what the host
// sees: identity, parameters and the latency after prepare.
#include "BundleHost.h"

#include <iostream>

namespace
{
// An installed bundle takes precedence over the built one, so a fresh build is only inspected by
// default if nothing is installed. Pass its path as the first argument to choose it explicitly.
juce::String defaultBundle()
{
    const auto installed = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                               .getChildFile (".vst3/OZO Vantrel Guitar.vst3");
    return installed.exists() ? installed.getFullPathName() : juce::String (OZO_BUILT_BUNDLE);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String bundle = argc > 1 ? juce::String (argv[1]) : defaultBundle();

    auto descriptions = BundleHost::describe (bundle);
    // Checked before getFirst() is dereferenced below. Only the first description is printed, even
    // if the bundle holds several.
    if (descriptions.isEmpty())
    {
        std::cerr << "ozo-hostinfo: cannot load " << bundle << "\n";
        return 1;
    }

    const auto& d = *descriptions.getFirst();
    std::cout << "Bundle:     " << bundle << "\n"
              << "Name:       " << d.name << "\n"
              << "Vendor:     " << d.manufacturerName << "\n"
              << "Version:    " << d.version << "\n"
              << "Category:   " << d.category << "\n"
              << "Instrument: " << (d.isInstrument ? "yes" : "no") << "\n";

    juce::String error;
    auto instance = BundleHost::load (bundle, 48000.0, 512, error);
    if (instance == nullptr)
    {
        std::cerr << "ozo-hostinfo: " << error << "\n";
        return 1;
    }

    instance->enableAllBuses();
    // The latency is read after this call because a plugin may only settle it while preparing. The
    // rate has to match the 48 kHz in the printed label.
    instance->prepareToPlay (48000.0, 512);
    BundleHost::pumpMessages();

    std::cout << "Channels:   " << instance->getTotalNumInputChannels() << " in, "
              << instance->getTotalNumOutputChannels() << " out\n"
              << "Latency:    " << instance->getLatencySamples() << " samples at 48 kHz\n"
              << "Parameters:\n";

    for (auto* p : instance->getParameters())
    {
        // Indices start at 0 but are printed from 1. The padding lines up the columns for names of
        // up to 16 characters.
        juce::String line = "  " + juce::String (p->getParameterIndex() + 1).paddedLeft (' ', 2) + "  "
                            + p->getName (64).paddedRight (' ', 16) + " default "
                            + p->getText (p->getDefaultValue(), 64);
        // Parameters without a list of discrete values return an empty array and get no brackets.
        const auto states = p->getAllValueStrings();
        if (! states.isEmpty())
            line << "  [" << states.joinIntoString (", ") << "]";
        std::cout << line << "\n";
    }

    instance->releaseResources();
    instance.reset();
    return 0;
}
