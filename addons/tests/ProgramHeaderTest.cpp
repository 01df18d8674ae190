#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "addons/ProgramHeader.h"
#include "addons/tests/support/ProgramBytes.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using Kind = ProgramHeader::Kind;

struct HeaderCase : TableRow {
    std::string bytes;
    Kind kind;
    std::uint16_t machine;
};

class ProgramHeaders : public testing::TestWithParam<HeaderCase> {};

TEST_P(ProgramHeaders, SayWhatKindOfWindowsImageTheFirstBytesHold)
{
    const HeaderCase &row = GetParam();
    const ProgramHeader header = programHeaderOf(row.bytes);
    EXPECT_EQ(header.kind, row.kind);
    EXPECT_EQ(header.machine, row.machine);
}

// An MZ header whose e_lfanew is `at` and nothing else.
std::string mzPointingAt(std::uint32_t at, std::size_t size = 0x40)
{
    std::string bytes(size, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        bytes[0x3C + i] = static_cast<char>(at >> (8 * i) & 0xFF);
    return bytes;
}

std::string withSignature(std::string bytes, std::size_t at, std::string_view signature)
{
    bytes.replace(at, signature.size(), signature);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ProgramHeaders,
    testing::Values(
        HeaderCase{{"Program32"}, programBytes(MachineI386, false), Kind::Program, MachineI386},
        HeaderCase{{"Program64"}, programBytes(MachineAmd64, false), Kind::Program, MachineAmd64},
        HeaderCase{{"Library32"}, programBytes(MachineI386, true), Kind::Library, MachineI386},
        HeaderCase{{"Library64"}, programBytes(MachineAmd64, true), Kind::Library, MachineAmd64},
        HeaderCase{{"LibraryForArm"}, programBytes(MachineArm64, true), Kind::Library, MachineArm64},
        // The PE header right after the MZ header, and as far as is read.
        HeaderCase{{"PeHeaderRightAfterMz"}, programBytes(MachineAmd64, true, 0x40), Kind::Library, MachineAmd64},
        HeaderCase{{"PeHeaderAtTheEndOfWhatIsRead"},
                   programBytes(MachineI386, false, ProgramHeaderBytes - 24), Kind::Program, MachineI386},
        HeaderCase{{"Empty"}, "", Kind::NotWindows, 0},
        HeaderCase{{"Text"}, "@echo off\r\nstart tool.exe\r\n", Kind::NotWindows, 0},
        HeaderCase{{"MzAlone"}, "MZ", Kind::NotWindows, 0},
        HeaderCase{{"LowerCaseMz"}, "mz" + programBytes(MachineI386, false).substr(2), Kind::NotWindows, 0},
        // An MS-DOS program: its pointer leads to no PE signature.
        HeaderCase{{"MsDosProgram"}, mzPointingAt(0x40, 0x80), Kind::NotWindows, 0},
        HeaderCase{{"SixteenBitProgram"}, withSignature(mzPointingAt(0x80, 0x100), 0x80, "NE"), Kind::NotWindows, 0},
        // Cut off inside the PE file header.
        HeaderCase{{"CutInsideTheFileHeader"}, programBytes(MachineI386, false).substr(0, 0x80 + 10), Kind::NotWindows,
                   0},
        HeaderCase{{"PointerPastWhatIsRead"}, mzPointingAt(ProgramHeaderBytes - 23), Kind::Beyond, 0},
        HeaderCase{{"PointerAtTheTopOfItsRange"}, mzPointingAt(0xFFFFFFFF), Kind::Beyond, 0}),
    RowLabel());

// Read from a file, a header further in than the first bytes is looked for
// where it is said to be: a program stays a program, a pointer to nothing
// is no Windows program.
TEST(ProgramFiles, AHeaderPastTheFirstBytesIsReadWhereItStands)
{
    const TempFolder folder;
    const struct {
        std::string bytes;
        Kind kind;
    } files[] = {
        {programBytes(MachineAmd64, true, 8192), Kind::Library},
        {programBytes(MachineI386, false, 8192), Kind::Program},
        {mzPointingAt(8192, 4096), Kind::NotWindows},
        {mzPointingAt(0xFFFFFFFF), Kind::NotWindows},
    };
    for (const auto &file : files) {
        const std::filesystem::path path = folder.write("far.exe", file.bytes);
        std::string error;
        EXPECT_EQ(readProgramHeader(path, error).kind, file.kind) << file.bytes.size();
        EXPECT_EQ(error, "");
    }
}

} // namespace
} // namespace pellugo
