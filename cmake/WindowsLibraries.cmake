# Windows: the picture libraries JUCE decodes through, and zlib. Included
# from the top-level CMakeLists.txt right after JUCE is found, before any
# target takes the modules' link libraries.
# SPDX-License-Identifier: GPL-3.0-or-later
# ---------------------------------------------------------------- picture libraries
# Debian's JUCE decodes PNG and JPEG through libpng and libjpeg instead of its
# own copies. MinGW has zlib from Debian; scripts/windows.sh builds static
# libpng and libjpeg-turbo into this prefix.
set(OZO_WIN_DEPS "${CMAKE_SOURCE_DIR}/build-win-deps/prefix" CACHE PATH
    "Prefix holding the static MinGW libpng and libjpeg")
find_library(OZO_MINGW_ZLIB NAMES libz.a REQUIRED)
foreach(lib png16 jpeg)
    if(NOT EXISTS "${OZO_WIN_DEPS}/lib/lib${lib}.a")
        message(FATAL_ERROR "lib${lib}.a is missing in ${OZO_WIN_DEPS}/lib: run scripts/windows.sh")
    endif()
endforeach()

add_library(OzoWinImageLibs INTERFACE)
target_include_directories(OzoWinImageLibs SYSTEM INTERFACE "${OZO_WIN_DEPS}/include")
target_link_libraries(OzoWinImageLibs INTERFACE
    "${OZO_WIN_DEPS}/lib/libpng16.a"
    "${OZO_WIN_DEPS}/lib/libjpeg.a"
    "${OZO_MINGW_ZLIB}")
# Whatever draws with JUCE, the plug-in and the hosts alike, gets them.
target_link_libraries(juce_graphics INTERFACE OzoWinImageLibs)
target_link_libraries(juce_core INTERFACE "${OZO_MINGW_ZLIB}")

