# The standalone app: JUCE's standalone window and audio settings round the
# plug-in, with our own application class (it saves the pedal on every way
# out and says in its window when there is no audio device).
# SPDX-License-Identifier: GPL-3.0-or-later

file(GLOB OZO_STANDALONE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/source/standalone/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/source/standalone/*.h)
target_sources(OzoVantrelGuitar_Standalone PRIVATE ${OZO_STANDALONE_SOURCES})
target_compile_definitions(OzoVantrelGuitar_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

# Xlib directly for one call: a handler that saves the settings when the
# connection to the display is lost (JUCE loads the same libX11 itself).
find_package(X11 REQUIRED)
target_link_libraries(OzoVantrelGuitar_Standalone PRIVATE X11::X11)

# JACK beside ALSA in the audio settings. JUCE loads libjack when it runs, so
# only the headers are needed to build.
target_compile_definitions(OzoVantrelGuitar PRIVATE JUCE_JACK=1)
