#pragma once

#include "BundleHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <memory>

// The built LV2 bundle loaded through JUCE's LV2 hosting (lilv underneath),
// as an LV2 host does, beside the same plug-in's VST3 for comparison.
namespace ozo::lv2
{
inline constexpr const char* pluginUri = OZO_LV2_URI;

struct Lv2Host
{
    juce::LV2PluginFormat format;

    // Only the build's bundle folder is searched besides the standard places;
    // the tests run with HOME pointing at an empty folder, so a copy a user
    // installed into ~/.lv2 is never the one loaded.
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        format.searchPathsForPlugins (juce::FileSearchPath (juce::File (OZO_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                      false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, pluginUri);
        EXPECT_EQ (found.size(), 1) << "no LV2 plug-in " << pluginUri;
        if (found.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found.getFirst(), rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = BundleHost::load (OZO_BUILT_BUNDLE, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

} // namespace ozo::lv2
