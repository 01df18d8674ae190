#pragma once
// What the first bytes of a file say about it as a Windows program: the MZ
// header, the PE signature its e_lfanew points at, and the PE file header's
// machine and DLL flag. Only the start of the file is read; nothing is run
// or loaded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pellugo {

// How many bytes of a file are read at most: every linker puts the PE
// header well inside them.
inline constexpr std::size_t ProgramHeaderBytes = 1024;

// IMAGE_FILE_HEADER's Machine values the simulators meet.
inline constexpr std::uint16_t MachineI386 = 0x014C;
inline constexpr std::uint16_t MachineAmd64 = 0x8664;
inline constexpr std::uint16_t MachineArm64 = 0xAA64;

struct ProgramHeader {
    enum class Kind {
        NotWindows,  // no MZ header, or no PE signature where it points (also MS-DOS programs)
        Beyond,      // an MZ header whose PE header lies past ProgramHeaderBytes: not judged
        Program,     // a PE image without IMAGE_FILE_DLL
        Library,     // a PE image with IMAGE_FILE_DLL
    };
    Kind kind = Kind::NotWindows;
    std::uint16_t machine = 0;  // IMAGE_FILE_HEADER.Machine, for Program and Library
};

// Reads the header from the first bytes of a file (all of it when shorter).
[[nodiscard]] ProgramHeader programHeaderOf(std::string_view start);

// The header of the regular file `file`, read where its MZ header points
// even past ProgramHeaderBytes (Beyond is never the answer); when it cannot
// be read, `error` says why in the system's words and the header is
// NotWindows.
[[nodiscard]] ProgramHeader readProgramHeader(const std::filesystem::path &file, std::string &error);

} // namespace pellugo
