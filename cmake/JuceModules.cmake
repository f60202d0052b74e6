# JUCE's module targets carry the code of every module they depend on: two
# libraries that both link juce::juce_dsp would each compile juce_core.
# ozo_add_juce_modules compiles only the named modules' own code into a
# target and gives it their headers, definitions and system libraries, so
# the JUCE code of the plug-in is split between two libraries and compiled
# once: the audio half with the engine, the window and plug-in half with the
# wrapper.
# SPDX-License-Identifier: GPL-3.0-or-later

set(OZO_JUCE_MODULE_NAMES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_devices
    juce_audio_processors juce_audio_utils juce_dsp juce_opengl
    juce_cryptography juce_osc juce_video juce_box2d juce_analytics
    juce_product_unlocking)

function(ozo_add_juce_modules target)
    foreach(module IN LISTS ARGN)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        target_sources(${target} PRIVATE ${sources})
        target_compile_definitions(${target} PUBLIC
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
        target_include_directories(${target} PUBLIC
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_features(${target} PUBLIC cxx_std_17)

        # System libraries and header-only helpers, not the other modules.
        get_target_property(links ${module} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^juce::" "" bare "${link}")
            if(link AND NOT bare IN_LIST OZO_JUCE_MODULE_NAMES)
                target_link_libraries(${target} PUBLIC ${link})
            endif()
        endforeach()
    endforeach()
endfunction()
