#pragma once
// The first bytes of a made-up Windows image, enough for a header reader:
// an MZ header whose e_lfanew points at "PE\0\0" and a PE file header with
// the machine and, for a library, the IMAGE_FILE_DLL flag. No program's
// code follows; nothing here could be run.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pellugo::test {

inline std::string programBytes(std::uint16_t machine, bool library, std::uint32_t peAt = 0x80)
{
    std::string bytes(peAt + 24, '\0');
    const auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put(0x3C, peAt, 4);
    bytes.replace(peAt, 4, std::string("PE\0\0", 4));
    put(peAt + 4, machine, 2);
    // IMAGE_FILE_EXECUTABLE_IMAGE and IMAGE_FILE_32BIT_MACHINE or
    // IMAGE_FILE_LARGE_ADDRESS_AWARE, as linkers set them, and IMAGE_FILE_DLL.
    put(peAt + 22, (machine == 0x014C ? 0x0102 : 0x0022) | (library ? 0x2000 : 0), 2);
    return bytes;
}

} // namespace pellugo::test
