# Windows-only settings of the plug-in: the version resource and a module
# that needs no runtime DLLs. Included from the top-level CMakeLists.txt once
# the plug-in target exists.
# SPDX-License-Identifier: GPL-3.0-or-later
enable_language(RC)

# ---------------------------------------------------------------- runtime
# A host loads the module from anywhere: carry the C++ runtime, libgcc and
# winpthread inside it rather than next to it.
set(OZO_WIN_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
target_link_options(OzoVantrelGuitar_VST3 PRIVATE ${OZO_WIN_STATIC_RUNTIME}
    $<$<CONFIG:Release>:-s>) # a released module carries no symbol table

# ---------------------------------------------------------------- version resource
get_target_property(OZO_RC_PRODUCT OzoVantrelGuitar JUCE_PRODUCT_NAME)
get_target_property(OZO_RC_COMPANY OzoVantrelGuitar JUCE_COMPANY_NAME)
get_target_property(OZO_RC_VERSION OzoVantrelGuitar JUCE_VERSION)
string(REPLACE "." "," OZO_RC_VERSION_COMMAS "${OZO_RC_VERSION}")
string(REGEX MATCHALL "," OZO_RC_COMMAS "${OZO_RC_VERSION_COMMAS}")
list(LENGTH OZO_RC_COMMAS OZO_RC_COMMA_COUNT)
while(OZO_RC_COMMA_COUNT LESS 3) # 1.0.0 -> 1,0,0,0
    string(APPEND OZO_RC_VERSION_COMMAS ",0")
    math(EXPR OZO_RC_COMMA_COUNT "${OZO_RC_COMMA_COUNT} + 1")
endwhile()
configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/VersionInfo.rc.in"
               "${CMAKE_BINARY_DIR}/packaging/VersionInfo.rc" @ONLY)
target_sources(OzoVantrelGuitar_VST3 PRIVATE "${CMAKE_BINARY_DIR}/packaging/VersionInfo.rc")

# ---------------------------------------------------------------- Windows host test
add_subdirectory("${CMAKE_SOURCE_DIR}/tests/windows" "${CMAKE_BINARY_DIR}/tests/windows")
