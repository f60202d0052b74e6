/*
 * Loads the built bundle for the host tests, recording a failure with the host's error text but
 * still returning null, so callers check it.
 */
#pragma once

#include "BundleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ozo::host
{
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = BundleHost::load (OZO_BUILT_BUNDLE, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

using BundleHost::findParameter;
using BundleHost::sineGainDb;
} // namespace ozo::host
