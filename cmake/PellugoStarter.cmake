# pellugo-start.exe in a build for Linux: the starter/ folder built as a
# project of its own with the MinGW-w64 cross compiler for x86_64 Windows,
# into starter-windows/ of the build, and installed below lib/pellugo/, where
# the programs look for it to copy it into a Wine prefix.
#
# Sets PELLUGO_STARTER_BUILT, the built program's path.

include(ExternalProject)
find_program(PELLUGO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
set(PELLUGO_STARTER_DIR ${CMAKE_BINARY_DIR}/starter-windows)
set(PELLUGO_STARTER_BUILT ${PELLUGO_STARTER_DIR}/pellugo-start.exe)
if(NOT PELLUGO_MINGW_CXX)
  message(WARNING "No MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix): pellugo-start.exe is not built")
  return()
endif()
ExternalProject_Add(pellugo_start_windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/starter
    BINARY_DIR ${PELLUGO_STARTER_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/MinGW.cmake -DPELLUGO_WINDOWS_ARCH=x86_64
               -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_EXE_LINKER_FLAGS=-s"
    BUILD_BYPRODUCTS ${PELLUGO_STARTER_BUILT}
    INSTALL_COMMAND ""
    # Its sources are followed by its own build, which knows them.
    BUILD_ALWAYS ON
)
install(FILES ${PELLUGO_STARTER_BUILT} DESTINATION lib/pellugo)
