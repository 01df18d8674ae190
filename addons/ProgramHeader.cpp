#include "addons/ProgramHeader.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace pellugo {

namespace {

// IMAGE_DOS_HEADER.e_lfanew: where the PE signature stands.
constexpr std::size_t NewHeaderOffset = 0x3C;
// From the PE signature: "PE\0\0", then IMAGE_FILE_HEADER: Machine (2),
// NumberOfSections (2), TimeDateStamp (4), PointerToSymbolTable (4),
// NumberOfSymbols (4), SizeOfOptionalHeader (2), Characteristics (2).
constexpr std::size_t MachineOffset = 4;
constexpr std::size_t CharacteristicsOffset = 22;
constexpr std::size_t FileHeaderEnd = 24;
constexpr std::uint16_t ImageFileDll = 0x2000;

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The PE signature and file header at the start of `bytes`.
ProgramHeader fileHeaderAt(std::string_view bytes)
{
    ProgramHeader header;
    if (bytes.size() < FileHeaderEnd || bytes.substr(0, 4) != std::string_view("PE\0\0", 4))
        return header;
    header.machine = static_cast<std::uint16_t>(littleEndian(bytes, MachineOffset, 2));
    const auto characteristics = littleEndian(bytes, CharacteristicsOffset, 2);
    header.kind = characteristics & ImageFileDll ? ProgramHeader::Kind::Library : ProgramHeader::Kind::Program;
    return header;
}

} // namespace

ProgramHeader programHeaderOf(std::string_view start)
{
    ProgramHeader header;
    if (start.size() < NewHeaderOffset + 4 || start.substr(0, 2) != "MZ")
        return header;
    const std::uint32_t pe = littleEndian(start, NewHeaderOffset, 4);
    if (pe > ProgramHeaderBytes || ProgramHeaderBytes - pe < FileHeaderEnd) {
        header.kind = ProgramHeader::Kind::Beyond;
        return header;
    }
    // Shorter than where it points, or another signature there (an MS-DOS
    // program, a 16-bit "NE" one): nothing Windows starts as a program today.
    if (start.size() < pe + FileHeaderEnd || start.substr(pe, 4) != std::string_view("PE\0\0", 4))
        return header;
    return fileHeaderAt(start.substr(pe));
}

ProgramHeader readProgramHeader(const std::filesystem::path &file, std::string &error)
{
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = errno != 0 ? std::generic_category().message(errno) : std::string("it cannot be opened");
        return {};
    }
    std::string start(ProgramHeaderBytes, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (in.bad()) {
        error = "it cannot be read";
        return {};
    }
    start.resize(static_cast<std::size_t>(in.gcount()));
    const ProgramHeader header = programHeaderOf(start);
    if (header.kind != ProgramHeader::Kind::Beyond)
        return header;
    // A header further in than linkers put it (an installer's stub, a
    // packer): read where e_lfanew points, and no more than the file header.
    in.clear();
    in.seekg(static_cast<std::streamoff>(littleEndian(start, NewHeaderOffset, 4)));
    std::string at(FileHeaderEnd, '\0');
    in.read(at.data(), static_cast<std::streamsize>(at.size()));
    if (in.bad()) {
        error = "it cannot be read";
        return {};
    }
    at.resize(static_cast<std::size_t>(in.gcount()));
    return fileHeaderAt(at);
}

} // namespace pellugo
