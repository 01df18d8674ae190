// libraryfolders.vdf as Steam writes it, as people edit it, and broken: a
// broken file lists no library at all.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/Vdf.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using Paths = std::optional<std::vector<std::string>>;

struct LibraryCase : TableRow {
    std::string text;
    Paths paths;  // nothing: broken
};

class LibraryFolders : public testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryFolders, ListTheNumberedLibrariesOrNothing)
{
    EXPECT_EQ(steamLibraryPaths(GetParam().text), GetParam().paths);
}

// A literal with its NUL bytes.
template <std::size_t N>
std::string bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

const std::string TwoLibraries = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/pilot/.local/share/Steam"
		"label"		""
		"contentid"		"4820153941245473190"
		"totalsize"		"0"
		"apps"
		{
			"228980"		"474082461"
			"314160"		"9517035684"
		}
	}
	"1"
	{
		"path"		"/mnt/games/SteamLibrary"
		"label"		"Games"
		"apps"
		{
		}
	}
}
)";

INSTANTIATE_TEST_SUITE_P(
    Files, LibraryFolders,
    testing::Values(
        LibraryCase{"TwoLibraries", TwoLibraries,
                    std::vector<std::string>{"/home/pilot/.local/share/Steam", "/mnt/games/SteamLibrary"}},
        LibraryCase{"ByteOrderMarkAndCrLf",
                    "\xEF\xBB\xBF\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n\t\t\"path\"\t\"/a\"\r\n\t}\r\n}\r\n",
                    std::vector<std::string>{"/a"}},
        LibraryCase{"EscapedQuoteAndBackslash",
                    R"("libraryfolders" { "0" { "path" "/mnt/\"quoted\" games" }
                                          "1" { "path" "D:\\Steam\\Library" } })",
                    std::vector<std::string>{"/mnt/\"quoted\" games", "D:\\Steam\\Library"}},
        LibraryCase{"NewlineEscapeInAPath", R"("libraryfolders" { "0" { "path" "D:\Games\new" } })",
                    std::vector<std::string>{"D:\\Games\n"
                                             "ew"}},
        LibraryCase{"UnknownEscapeKept", R"("libraryfolders" { "0" { "path" "D:\Games" } })",
                    std::vector<std::string>{"D:\\Games"}},
        LibraryCase{"Comments",
                    "// written by hand\n\"libraryfolders\" // the list\n{\n  \"0\" { \"path\" \"/a//b\" } // kept\n"
                    "  // \"1\" { \"path\" \"/commented\" }\n}\n// end",
                    std::vector<std::string>{"/a//b"}},
        LibraryCase{"UnquotedTokens", "libraryfolders\n{\n  0 { path /mnt/bare label \"\" }\n  1{path \"/q\"}\n}\n",
                    std::vector<std::string>{"/mnt/bare", "/q"}},
        LibraryCase{"ConditionsIgnored", R"("libraryfolders" { "0" [$LINUX] { "path" "/a" [$LINUX] } })",
                    std::vector<std::string>{"/a"}},
        LibraryCase{"KeysInAnyCase", R"("LibraryFolders" { "0" { "Path" "/a" } })", std::vector<std::string>{"/a"}},
        LibraryCase{"OldLayoutNumberIsPath",
                    R"("LibraryFolders"
{
	"TimeNextStatsReport"		"1700000000"
	"ContentStatsID"		"-1234567890123456789"
	"1"		"/mnt/old library"
	"2"		"/media/usb/Steam"
}
)",
                    std::vector<std::string>{"/mnt/old library", "/media/usb/Steam"}},
        LibraryCase{"OnlyNumberedKeysWithAPath",
                    R"("libraryfolders" { "contentstatsid" "-1" "x" { "path" "/named" } "0" { "label" "no path" }
                       "1" { "path" "" } "2" "" "3" { "path" "/three" } })",
                    std::vector<std::string>{"/three"}},
        LibraryCase{"OtherTopLevelKeysIgnored", R"("other" { "0" { "path" "/x" } } "libraryfolders" { "1" "/y" })",
                    std::vector<std::string>{"/y"}},
        LibraryCase{"NoLibraries", R"("libraryfolders" { })", std::vector<std::string>{}},
        LibraryCase{"Empty", "", std::nullopt},
        LibraryCase{"OnlyAComment", "// nothing here\n", std::nullopt},
        LibraryCase{"NotALibraryList", R"("AppState" { "appid" "314160" })", std::nullopt},
        LibraryCase{"UnterminatedString", R"("libraryfolders" { "0" { "path" "/mnt/games } })", std::nullopt},
        LibraryCase{"BackslashBeforeTheEnd", R"("libraryfolders" { "0" { "path" "D:\")", std::nullopt},
        LibraryCase{"UnclosedBlock", R"("libraryfolders" { "0" { "path" "/a" })", std::nullopt},
        LibraryCase{"ExtraClosingBrace", R"("libraryfolders" { "0" { "path" "/a" } } })", std::nullopt},
        LibraryCase{"BlockWithoutKey", R"({ "0" { "path" "/a" } })", std::nullopt},
        LibraryCase{"KeyWithoutValue", R"("libraryfolders" { "0" { "path" } })", std::nullopt},
        LibraryCase{"KeyAtTheEnd", R"("libraryfolders" { "0" { "path" "/a" } } "tail")", std::nullopt},
        LibraryCase{"UnclosedCondition", "\"libraryfolders\" { \"0\" \"/a\" [$LINUX\n }", std::nullopt},
        LibraryCase{"BinaryJunk", bytes("\x00libraryfolders\x00\x02\x30\x00path\x00/a\x00\x08\x08"),
                    std::nullopt},
        LibraryCase{"NulInsideAString", bytes("\"libraryfolders\" { \"0\" \"/a\0b\" }"), std::nullopt},
        LibraryCase{"ControlByteOutsideAString", "\"libraryfolders\" \x01{ \"0\" \"/a\" }", std::nullopt},
        LibraryCase{"CutShort", TwoLibraries.substr(0, TwoLibraries.size() / 2), std::nullopt}),
    RowLabel());

std::string nested(std::size_t depth)
{
    std::string text;
    for (std::size_t level = 0; level < depth; ++level)
        text += "k {";
    return text + std::string(depth, '}');
}

TEST(Vdf, FollowsBlocksDownToTheDepthLimitOnly)
{
    const std::optional<std::vector<VdfNode>> deepest = parseVdf(nested(MaxVdfDepth));
    ASSERT_TRUE(deepest);
    const VdfNode *node = &deepest->front();
    for (std::size_t level = 1; level < MaxVdfDepth; ++level) {
        ASSERT_TRUE(node->isBlock);
        ASSERT_EQ(node->children.size(), 1u);
        node = &node->children.front();
    }
    EXPECT_TRUE(node->isBlock);
    EXPECT_TRUE(node->children.empty());
    EXPECT_FALSE(parseVdf(nested(MaxVdfDepth + 1)));
    EXPECT_FALSE(parseVdf(nested(100000)));
}

TEST(Vdf, KeepsKeysValuesAndBlocksInFileOrder)
{
    const std::optional<std::vector<VdfNode>> top = parseVdf(R"(a "1" b { c "2" d {} } e "")");
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 3u);
    EXPECT_EQ((*top)[0].key, "a");
    EXPECT_EQ((*top)[0].value, "1");
    EXPECT_FALSE((*top)[0].isBlock);
    const VdfNode &b = (*top)[1];
    EXPECT_TRUE(b.isBlock);
    ASSERT_EQ(b.children.size(), 2u);
    EXPECT_EQ(b.children[0].key, "c");
    EXPECT_EQ(b.children[0].value, "2");
    EXPECT_TRUE(b.children[1].isBlock);
    EXPECT_EQ((*top)[2].key, "e");
    EXPECT_EQ((*top)[2].value, "");
    EXPECT_FALSE((*top)[2].isBlock);
}

} // namespace
} // namespace pellugo
