/*
 * Checks how registry text in Wine's format becomes keys and values, and how a chain of opened
 * keys reads them. Most tests build a small text, parse it into a RegistryHive and look values up
 * by key path and name. A table covers single value lines, and separate tests cover sections, line
 * ends, repeated keys and damaged input. The last test puts a hive into a WineRegistry and follows
 * its chains, where each open continues from the key reached before.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "host/WineRegistry.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// The arch line makes a hive parsed with this header a 64-bit one, which the tests of is64Bit and
// of the 32-bit view depend on.
constexpr std::string_view Header = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";

// One value line (possibly continued) in a key, followed by a value that must
// still be read: a bad or continued line must not swallow the next one.
struct ValueCase : TableRow {
    // The line as it stands in the file, with the registry's own escapes; a continued value
    // carries its line breaks along.
    const char *line;
    std::optional<std::uint32_t> type;  // nothing: the line is skipped
    // Stays empty for dword and binary rows, whose data is not offered as text, and is not looked
    // at when the line is to be skipped.
    std::string text;
};

class RegistryValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(RegistryValueTest, ParsesOrSkipsTheLine)
{
    const ValueCase &row = GetParam();
    // The time line between the section and the value must be passed over without ending the
    // section.
    const RegistryHive hive = RegistryHive::parse(std::string(Header) + "[Software\\\\Test] 1700000000\n#time=1da\n"
                                                  + row.line + "\n\"after\"=\"ok\"\n");
    const std::optional<RegistryHive::Value> value = hive.findValue("Software\\Test", "v");
    if (!row.type) {
        EXPECT_EQ(value, std::nullopt);
    } else {
        // An assertion rather than an expectation, since the next lines dereference the optional.
        ASSERT_NE(value, std::nullopt);
        EXPECT_EQ(value->type, *row.type);
        EXPECT_EQ(value->text, row.text);
    }
    const std::optional<RegistryHive::Value> after = hive.findValue("Software\\Test", "after");
    ASSERT_NE(after, std::nullopt);
    EXPECT_EQ(after->text, "ok");
}

// Escapes take as many digits as they may and leave the rest as text. In OctalUpToThreeDigits,
// \101 is 65 or 'A', \7 is the bell, and \0101 is \010, a backspace, followed by the character
// '1'. In HexUpToFourDigits, \x00dfe is U+00DF followed by 'e'. The pair d83d and de00 joins to
// U+1F600, while half a pair becomes U+FFFD. Hex strings are UTF-16 with the low byte first and
// end at the first zero unit, so the trailing 78,00 of HexExpandableContinued is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegistryValueTest,
    testing::Values(
        ValueCase{"Plain", R"("v"="C:\\users\\pilot")", 1, R"(C:\users\pilot)"},
        ValueCase{"Quotes", R"("v"="say \"hi\"")", 1, R"(say "hi")"},
        ValueCase{"ControlEscapes", R"("v"="\a\b\t\n\v\f\r\e")", 1, "\a\b\t\n\v\f\r\x1b"},
        ValueCase{"OctalUpToThreeDigits", R"("v"="\101\7B\0101")", 1, "A\aB\b1"},
        ValueCase{"HexUpToFourDigits", R"("v"="Gr\xfc\x00dfe")", 1, "Gr\xC3\xBC\xC3\x9F" "e"},
        ValueCase{"HexWithoutDigits", R"("v"="\xyz")", 1, "xyz"},
        ValueCase{"SurrogatePair", R"("v"="\xd83d\xde00!")", 1, "\xF0\x9F\x98\x80!"},
        ValueCase{"LoneSurrogate", R"("v"="\xd83dz")", 1, "\xEF\xBF\xBDz"},
        ValueCase{"CutAtNul", R"("v"="abc\0def")", 1, "abc"},
        ValueCase{"EmptyString", R"("v"="")", 1, ""},
        ValueCase{"RawUtf8", "\"v\"=\"Gr\xC3\xBC\xC3\x9F" "e\"", 1, "Gr\xC3\xBC\xC3\x9F" "e"},
        ValueCase{"StrPrefix", R"("v"=str:"plain")", 1, "plain"},
        ValueCase{"ExpandableKeptAsStored", R"("v"=str(2):"%USERPROFILE%\\AppData")", 2, R"(%USERPROFILE%\AppData)"},
        ValueCase{"MultiString", R"("v"=str(7):"a")", 7, "a"},
        ValueCase{"Dword", R"("v"=dword:0000002a)", 4, ""},
        ValueCase{"Binary", R"("v"=hex:01,02,ff)", 3, ""},
        ValueCase{"BinaryContinued", "\"v\"=hex:01,02,\\\n  03,04", 3, ""},
        ValueCase{"HexStringUtf16", R"("v"=hex(1):41,00,42,00,00,00)", 1, "AB"},
        ValueCase{"HexExpandableContinued", "\"v\"=hex(2):43,00,3a,00,\\\n  5c,00,fc,00,\\\n  00,00,78,00", 2,
                  "C:\\\xC3\xBC"},
        ValueCase{"NameEscaped", R"("\x76"="named by escape")", 1, "named by escape"},
        ValueCase{"UnterminatedString", R"("v"="abc)", std::nullopt, ""},
        ValueCase{"UnknownType", R"("v"=foo:1)", std::nullopt, ""},
        ValueCase{"BadDword", R"("v"=dword:xyz)", std::nullopt, ""},
        ValueCase{"ByteTooLarge", R"("v"=hex:100)", std::nullopt, ""},
        ValueCase{"BadHexDigit", R"("v"=hex:01,0g)", std::nullopt, ""},
        ValueCase{"NoEquals", R"("v" "x")", std::nullopt, ""},
        ValueCase{"UnterminatedName", R"("v=1)", std::nullopt, ""}),
    RowLabel());

TEST(RegistryHiveTest, KeysExistAboveSectionsAndCompareWithoutCase)
{
    const RegistryHive hive = RegistryHive::parse(std::string(Header)
                                                  + "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer"
                                                    "\\\\Shell Folders] 1700000000\n"
                                                    "\"AppData\"=\"C:\\\\users\\\\pilot\\\\AppData\\\\Roaming\"\n"
                                                    "@=\"default\"\n");
    // The text has one section, yet the keys on the way to it exist too, though no section names
    // them.
    EXPECT_TRUE(hive.hasKey("software"));
    EXPECT_TRUE(hive.hasKey("SOFTWARE\\Microsoft\\windows\\currentversion"));
    EXPECT_TRUE(hive.hasKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
    // Here Explorer is left out of the path: a key is found by its full path, not by its last
    // name.
    EXPECT_FALSE(hive.hasKey("Software\\Microsoft\\Windows\\CurrentVersion\\Shell Folders"));
    const std::optional<RegistryHive::Value> value = hive.findValue("software\\microsoft\\windows\\currentversion\\explorer\\SHELL "
                                                      "FOLDERS",
                                                      "APPDATA");
    ASSERT_NE(value, std::nullopt);
    EXPECT_EQ(value->text, "C:\\users\\pilot\\AppData\\Roaming");
    // The empty name asks for the key's default value, which the file writes as @.
    ASSERT_NE(hive.findValue("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", ""), std::nullopt);
    EXPECT_TRUE(hive.is64Bit());
}

TEST(RegistryHiveTest, SkipsWhatIsNotAValueOfAGoodSection)
{
    // The lines end in CR LF, and a carriage return left on a line would spoil both section names
    // and values.
    const RegistryHive hive = RegistryHive::parse("WINE REGISTRY Version 2\r\n"
                                                  "\"early\"=\"before any section\"\r\n"
                                                  "#arch=win32\r\n"
                                                  "[Good\\\\Br\\[ack\\]et] 1\r\n"
                                                  "  \"indented\"=\"yes\"\r\n"
                                                  "garbage line\r\n"
                                                  "#class=\"x\"\r\n"
                                                  "\"crlf\"=\"kept\"\r\n"
                                                  "[Broken\\\\Section 1\r\n"
                                                  "\"lost\"=\"not in Good\"\r\n");
    EXPECT_FALSE(hive.is64Bit());
    // A value above the first section belongs to no key, not to one with an empty path.
    EXPECT_EQ(hive.findValue("", "early"), std::nullopt);
    // The section name escapes its brackets, so the first closing bracket does not end it; a
    // lookup uses the plain characters.
    ASSERT_NE(hive.findValue("good\\br[ack]et", "indented"), std::nullopt);
    ASSERT_NE(hive.findValue("Good\\Br[ack]et", "crlf"), std::nullopt);
    EXPECT_EQ(hive.findValue("Good\\Br[ack]et", "crlf")->text, "kept");
    // The unreadable section line still ends the section before it. Otherwise its values would be
    // credited to the Good key.
    EXPECT_EQ(hive.findValue("Good\\Br[ack]et", "lost"), std::nullopt);
    EXPECT_FALSE(hive.hasKey("Broken"));
}

// Values are read when they are looked up: what is found must be what a
// reading of the whole file in order would leave.
TEST(RegistryHiveTest, AKeyWrittenTwiceHoldsBothSectionsAndTheLaterValueWins)
{
    // The key A comes back in lower case after B, and its last line has a type the reader does not
    // know.
    const RegistryHive hive = RegistryHive::parse(std::string(Header) + R"([Software\\A] 1
"only"="first"
"both"="old"
"Bin"=hex:01,\
  02
[Software\\B] 2
"both"="other key"
[software\\a] 3
"BOTH"="new"
"both"=weird:1
)");
    // The second section adds to the first and does not replace it, so a value written just once
    // survives.
    ASSERT_NE(hive.findValue("Software\\A", "only"), std::nullopt);
    EXPECT_EQ(hive.findValue("Software\\A", "only")->text, "first");
    ASSERT_NE(hive.findValue("Software\\A", "both"), std::nullopt);
    // Three lines carry this name in A. The last is unreadable and must neither win nor hide the
    // one before it, so the answer is "new", not "old" and not nothing.
    EXPECT_EQ(hive.findValue("Software\\A", "both")->text, "new");
    // The section between the two halves of A keeps its own value of the same name.
    EXPECT_EQ(hive.findValue("Software\\B", "both")->text, "other key");
    EXPECT_EQ(hive.findValue("Software\\A", "Bin")->type, RegistryHive::TypeBinary);
}

#ifndef _WIN32
// Such a path must give an empty hive. If load came to open the pipe and wait, this test would
// hang instead of reporting a failure.
TEST(RegistryHiveTest, APipeAtARegistryFilesNameIsNotWaitedOn)
{
    TempFolder folder;
    const std::filesystem::path pipe = folder / "user.reg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Reading the pipe would block until a writer came; it holds no keys.
    EXPECT_FALSE(RegistryHive::load(pipe).hasKey("Software"));
}
#endif

TEST(RegistryHiveTest, TextWithoutHeaderHoldsNoKeys)
{
    // The section and value are well formed; it is the first line that makes the reader refuse the
    // whole text.
    const RegistryHive hive = RegistryHive::parse("REGEDIT4\n[Software\\\\Brossel]\n\"Path\"=\"C:\\\\B\"\n");
    EXPECT_FALSE(hive.hasKey("Software\\Brossel"));
}

TEST(RegistryHiveTest, ContinuationAtEndOfFileDropsOnlyThatValue)
{
    // The trailing backslash promises another line that does not come. The byte 01 read so far is
    // not kept as a shortened value, and the value before it remains.
    const RegistryHive hive = RegistryHive::parse(std::string(Header) + "[K]\n\"a\"=\"1\"\n\"v\"=hex:01,\\\n");
    EXPECT_NE(hive.findValue("K", "a"), std::nullopt);
    EXPECT_EQ(hive.findValue("K", "v"), std::nullopt);
}

// The chain semantics: relative opens, failed opens changing nothing, the
// 32-bit view of a 64-bit prefix, reads of other types.
TEST(WineRegistryTest, ChainFollowsTheOpenRules)
{
    // The two paths differ, C:\B32 and C:\B64, so a result tells which view it was read from.
    const std::string system = std::string(Header)
        + "[Software\\\\Wow6432Node\\\\Brossel] 1\n\"Path\"=\"C:\\\\B32\"\n\"Count\"=dword:00000001\n"
          "[Software\\\\Brossel] 1\n\"Path\"=\"C:\\\\B64\"\n";
    const WineRegistry registry(RegistryHive{}, RegistryHive::parse(system));
    // The checks below need two distinct views; with one view the 32-bit chain could not give a
    // path of its own.
    ASSERT_TRUE(registry.hasSeparate32BitView());

    const auto native = registry.chain(RootKey::LocalMachine, RegistryView::Native);
    EXPECT_FALSE(native->hasValue("Path"));  // nothing opened yet
    // Each open is relative to the key reached so far, so these two steps lead to
    // Software\Brossel.
    native->openKey("software");
    native->openKey("Brossel");
    EXPECT_EQ(native->readText("path"), "C:\\B64");

    const auto view32 = registry.chain(RootKey::LocalMachine, RegistryView::Bits32);
    view32->openKey("software");
    // This open fails and leaves the chain at Software, which is why brossel is still found from
    // there in the next step.
    view32->openKey("NotThere");
    view32->openKey("brossel");
    // The caller does not write Wow6432Node: the 32-bit view leads there by itself.
    EXPECT_EQ(view32->readText("Path"), "C:\\B32");
    EXPECT_TRUE(view32->hasValue("Count"));
    // A value of another type exists but is no text, so reading it throws. Catching the error by
    // hand allows a look at its message.
    try {
        (void)view32->readText("Count");
        FAIL() << "a dword read as text";
    } catch (const RegistryError &error) {
        // The message has to quote the name of the value, so that a reader can tell which one was
        // wrong.
        EXPECT_NE(std::string(error.what()).find("'Count'"), std::string::npos) << error.what();
    }

    const auto user = registry.chain(RootKey::CurrentUser, RegistryView::Native);
    user->openKey("software");
    // The user's hive is empty. Finding a path here would mean that the chain had looked into the
    // machine's hive.
    EXPECT_FALSE(user->hasValue("Path"));
}

} // namespace
} // namespace pellugo
