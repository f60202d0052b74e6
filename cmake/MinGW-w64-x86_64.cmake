# Cross toolchain: 64-bit Windows with Debian's MinGW-w64 GCC, posix thread model
# (std::thread and std::mutex need it).
# SPDX-License-Identifier: GPL-3.0-or-later
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OZO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${OZO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OZO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${OZO_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot only; programs run on the
# build machine. Packages may also come from the build machine: JUCE's CMake
# package lives there, and its juceaide (a Linux program) writes the generated
# sources of the cross build just as well.
set(CMAKE_FIND_ROOT_PATH /usr/${OZO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian keeps JUCE's package under the build machine's multiarch folder.
list(APPEND CMAKE_PREFIX_PATH /usr/lib/x86_64-linux-gnu/cmake)
