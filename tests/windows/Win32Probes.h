#pragma once

#include <juce_graphics/juce_graphics.h>

// What the Windows host test asks Windows itself, kept apart so that
// <windows.h> and its macros stay out of the JUCE code.
namespace ozo::windows
{
struct VersionResource
{
    bool found = false;
    juce::String companyName, productName, fileDescription, fileVersion, productVersion;
    int fileVersionParts[4] {}, productVersionParts[4] {};
};

// The module's VERSIONINFO as Explorer reads it (US English, Unicode block).
VersionResource readVersionResource (const juce::File& module);

// What the screen shows in the client area of a window, as the user sees it:
// a hosted editor draws into a child window of the plug-in's own, which
// JUCE's component snapshots of the host side never see.
juce::Image captureWindowClientArea (void* nativeWindowHandle);
} // namespace ozo::windows
