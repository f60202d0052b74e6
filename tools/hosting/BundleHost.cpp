#include "BundleHost.h"

namespace BundleHost
{
juce::OwnedArray<juce::PluginDescription> describe (const juce::String& bundlePath)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (found, bundlePath);
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath,
                                                 double sampleRate,
                                                 int blockSize,
                                                 juce::String& errorMessage)
{
    auto found = describe (bundlePath);
    if (found.isEmpty())
    {
        errorMessage = "no VST3 class found in " + bundlePath;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, errorMessage);
    return instance;
}

void pumpMessages (int milliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        mm->runDispatchLoopUntil (5);
    } while (juce::Time::getMillisecondCounter() < end);
}
} // namespace BundleHost
