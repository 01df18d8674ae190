# Cross-building for Windows with Debian's MinGW-w64 compilers.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW.cmake -DPELLUGO_WINDOWS_ARCH=i686 ...
#
# PELLUGO_WINDOWS_ARCH is x86_64 (the default) or i686. The dependencies built
# for Windows (libxml2, GoogleTest, Qt) are found through CMAKE_PREFIX_PATH
# and CMAKE_FIND_ROOT_PATH, which scripts/cross-windows points at its cache.

if(NOT PELLUGO_WINDOWS_ARCH)
  if(DEFINED ENV{PELLUGO_WINDOWS_ARCH})
    set(PELLUGO_WINDOWS_ARCH "$ENV{PELLUGO_WINDOWS_ARCH}")
  else()
    set(PELLUGO_WINDOWS_ARCH x86_64)
  endif()
endif()
if(NOT PELLUGO_WINDOWS_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "PELLUGO_WINDOWS_ARCH must be x86_64 or i686, not ${PELLUGO_WINDOWS_ARCH}")
endif()
# The checks CMake compiles on the side read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELLUGO_WINDOWS_ARCH)
set(ENV{PELLUGO_WINDOWS_ARCH} "${PELLUGO_WINDOWS_ARCH}")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${PELLUGO_WINDOWS_ARCH})
set(PELLUGO_MINGW_TRIPLE ${PELLUGO_WINDOWS_ARCH}-w64-mingw32)

# The -posix compilers: the default -win32 ones have no std::thread.
set(CMAKE_C_COMPILER ${PELLUGO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELLUGO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELLUGO_MINGW_TRIPLE}-windres)

# Libraries come from the compilers' own folder and from the prefixes given
# in CMAKE_FIND_ROOT_PATH (the cache of scripts/cross-windows), never from the
# build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${PELLUGO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtime go into each program, so a program runs from any
# folder without DLLs of the compiler beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run through Wine's loader for the architecture: Debian's `wine`
# takes the 32-bit one whenever it is installed.
if(PELLUGO_WINDOWS_ARCH STREQUAL "x86_64")
  find_program(PELLUGO_WINE NAMES wine64 wine PATHS /usr/lib/wine)
else()
  find_program(PELLUGO_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(PELLUGO_WINE NAMES wine)
endif()
if(PELLUGO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELLUGO_WINE})
endif()
