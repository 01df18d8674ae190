// Broken and oversized registry files: the reader skips what it cannot read
// and still finds what it can.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/WineRegistry.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

const std::string Header = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
// The text is escaped twice, once for C++ and once for the registry file, so the parsed key is
// Software\Brossel and the path C:\Brossel.
const std::string Good = "[Software\\\\Brossel] 1700000000\n\"Path\"=\"C:\\\\Brossel\"\n";

// A missing value becomes a marker text, so that a failed comparison prints it instead of reading
// an empty optional.
std::string pathOf(const RegistryHive &hive)
{
    const std::optional<RegistryHive::Value> value = hive.findValue("Software\\Brossel", "Path");
    return value ? value->text : "<absent>";
}

struct BrokenCase : TableRow {
    std::string text;
};

class BrokenRegistryFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRegistryFiles, StillYieldTheReadableKey)
{
    EXPECT_EQ(pathOf(RegistryHive::parse(GetParam().text)), "C:\\Brossel");
}

// Where the readable key comes first, the damage behind it must take nothing away. In
// SectionWithoutClosingBracket and GarbageLines it comes after the damage, so the reader has to
// recover at the next good section line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRegistryFiles,
    testing::Values(
        BrokenCase{"TruncatedAfterTheKey", Header + Good + "[Software\\\\Other] 17000\n\"Cut\"=\"abc"},
        BrokenCase{"TruncatedInsideHexData", Header + Good + "[Software\\\\Other]\n\"Bin\"=hex:01,02,\\\n  0"},
        BrokenCase{"SectionWithoutClosingBracket", Header + "[Software\\\\Broken 1700\n\"Path\"=\"wrong\"\n" + Good},
        // The value below the broken line must not be taken for the key above it.
        BrokenCase{"KeyBeforeABrokenSection", Header + Good + "[Software\\\\Broken 1700\n\"Path\"=\"wrong\"\n"},
        BrokenCase{"UnknownValueType", Header + Good + "\"Odd\"=weird:1234\n"},
        BrokenCase{"StringThatNeverEnds", Header + Good + "\"Open\"=\"no end\n\"Next\"=\"x\"\n"},
        BrokenCase{"HexEscapeAtLineEnd", Header + Good + "\"Esc\"=\"abc\\x\n"},
        BrokenCase{"GarbageLines", Header + "\x01\x02\xff\n=\n\"\n[\n]\n" + Good + "@\n\"x\"\n"}),
    RowLabel());

TEST(BrokenRegistryFiles, TenMegabytesOfValuesAreRead)
{
    std::string text = Header + "[Software\\\\Big] 1700000000\n";
    const std::string filler(100, 'v');
    // The bound is 10 * 1024 * 1024 = 10485760 bytes. A line takes a little over 110 bytes, which
    // makes roughly ninety thousand values in one key.
    for (int i = 0; text.size() < (10u << 20); ++i)
        text += "\"Value" + std::to_string(i) + "\"=\"" + filler + "\"\n";
    // The key is appended last, so finding it proves that the reader got through the whole text;
    // Value0 below checks the other end.
    text += Good;
    const RegistryHive hive = RegistryHive::parse(text);
    EXPECT_EQ(pathOf(hive), "C:\\Brossel");
    ASSERT_NE(hive.findValue("Software\\Big", "Value0"), std::nullopt);
    EXPECT_EQ(hive.findValue("Software\\Big", "Value0")->text, filler);
}

} // namespace
} // namespace pellugo
