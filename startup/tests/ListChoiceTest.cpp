/*
 * Tests how add-on blocks are counted in the raw bytes of a list, and how start-up decides whether
 * to ask which launch list to open. The counting cases form a parameterised table. The other tests
 * fill a temporary prefix with registry text and lists, run runStartupWithChoice with a callback
 * in place of the user, and check both the offers the callback received and the state its answer
 * led to. An empty asked after such a run means that no question was put.
 */
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "startup/ListChoice.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// The inner braces of a table row fill the TableRow base; the input and the expected count follow.
struct CountCase : TableRow {
    // A string with its own length, because the UTF-16 row has a zero byte after each character,
    // where a C string would end.
    std::string bytes;
    std::size_t blocks;
};

class AddonBlockCount : public testing::TestWithParam<CountCase> {};

TEST_P(AddonBlockCount, CountsTheStartTagsOutsideComments)
{
    EXPECT_EQ(countAddonBlocks(GetParam().bytes), GetParam().blocks);
}

// UTF-16 little-endian with its byte order mark.
std::string utf16(std::string_view text)
{
    std::string bytes = "\xFF\xFE";
    // Right for ASCII text only: the character becomes the low byte and the high byte is zero, so
    // '<' turns into 3C 00.
    for (const char c : text)
        bytes += std::string{c, '\0'};
    return bytes;
}

// Start tags alone decide the count, not matching end tags. In the damaged row the second tag
// breaks off before its '>' and still counts, which gives 2, while a lone end tag gives 0. A
// longer or shorter name such as Launch.AddonX is no match.
INSTANTIATE_TEST_SUITE_P(
    Table, AddonBlockCount,
    testing::Values(
        CountCase{{"Two"}, "<SimBase.Document><Launch.Addon><Name>a</Name></Launch.Addon><Launch.Addon>"
                           "</Launch.Addon></SimBase.Document>", 2},
        CountCase{{"AttributesLetterCaseAndEmpty"}, "<launch.addon x=\"1\">\n<LAUNCH.ADDON\t/><Launch.Addon/>", 3},
        CountCase{{"OtherNamesAreNoBlocks"}, "<Launch.AddonX><Launch.Addo><Launch.ManualLoad></Launch.Addon>", 0},
        CountCase{{"CommentedOut"}, "<!-- <Launch.Addon> --><Launch.Addon><!--<Launch.Addon>-->", 1},
        CountCase{{"UnclosedCommentHidesTheRest"}, "<Launch.Addon><!-- <Launch.Addon>", 1},
        CountCase{{"DamagedCountsAsFarAsItsTagsGo"}, "<SimBase.Document><Launch.Addon><Name>a<Launch.Addon", 2},
        CountCase{{"Utf16"}, utf16("<SimBase.Document><Launch.Addon></Launch.Addon></SimBase.Document>"), 1},
        CountCase{{"Empty"}, "", 0}),
    RowLabel());

// A raw string, so the doubled backslashes reach the registry file as they stand. The two folders
// must agree with m_roaming and m_local below, or start-up would look for lists where the fixture
// writes none.
constexpr const char *UserFolders = R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
"Local AppData"="C:\\users\\pilot\\AppData\\Local"
)";

// Lists built here differ only in their number of blocks, so a test can tell from the count which
// file an offer was read from.
std::string listOf(int blocks)
{
    std::string text = "<SimBase.Document Type=\"Launch\" version=\"1,0\">";
    for (int i = 0; i < blocks; ++i)
        text += "<Launch.Addon><Name>a</Name><Path>a.exe</Path></Launch.Addon>";
    return text + "</SimBase.Document>";
}

// A prefix with a left-over Store edition's list, the installed Steam
// edition's, and a damaged Prepar3D v5 dll.xml; no FSX list.
class ListChoiceInPrefix : public testing::Test {
protected:
    ListChoiceInPrefix()
    {
        m_prefix.writeReg("user.reg", UserFolders);
        write(m_local / "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/exe.xml", listOf(4));
        write(m_roaming / "Microsoft Flight Simulator/exe.xml", listOf(2));
        // Only the Steam edition's folder gets this file, and only that edition is expected as
        // installed in the offers test.
        write(m_roaming / "Microsoft Flight Simulator/UserCfg.opt", "");
        // Cut off inside its first block, so one start tag is there to count and the offer is
        // expected with 1 block.
        write(m_roaming / "Lockheed Martin/Prepar3D v5/dll.xml", "<SimBase.Document><Launch.Addon><Name>x");
    }

    void write(const fs::path &file, const std::string &bytes) const
    {
        // Binary mode keeps the bytes unchanged. The stream is a temporary, closed at the end of
        // the statement, so the content is on disk before start-up reads it.
        std::ofstream(m_prefix.touch(file), std::ios::binary) << bytes;
    }

    // Start-up with the choice, answering `answer` and recording what was offered.
    StartupState start(const std::vector<std::string> &args, std::optional<std::size_t> answer)
    {
        // Tests call this several times; without the reset an earlier offer would pass for one
        // made in this run.
        asked.reset();
        return runStartupWithChoice(args, m_prefix.environment(), [&](const ListChoice &choice) {
            // Copied, so that the tests can examine the choice after the callback has returned.
            asked = choice;
            return answer;
        });
    }

    // Has to stay the first member: the paths below are initialised from it in the order of
    // declaration.
    const TempPrefix m_prefix;
    const fs::path m_roaming = m_prefix.driveC() / "users/pilot/AppData/Roaming";
    const fs::path m_local = m_prefix.driveC() / "users/pilot/AppData/Local";
    // The constructor writes nothing here, so the list start-up opens by design is absent unless a
    // test creates it.
    const fs::path m_fsx = m_roaming / "Microsoft/FSX";
    std::optional<ListChoice> asked;
};

TEST_F(ListChoiceInPrefix, OffersEveryListInstalledFirstAndANewOneLast)
{
    (void)start({}, std::nullopt);
    ASSERT_TRUE(asked);
    struct Row {
        const char *id;  // "": the new list
        Mode mode;
        bool installed;
        // Empty for the new list, which has no file to count in.
        std::optional<std::size_t> blocks;
    };
    // The kind asked for first, installed before left over within it.
    const Row expected[] = {
        {"msfs2020", Mode::Exe, true, 2},
        {"msfs2020-store", Mode::Exe, false, 4},
        {"p3d5", Mode::Dll, false, 1},
        {"", Mode::Exe, false, std::nullopt},
    };
    // Fatal on a mismatch, since the loop would otherwise index past the end of the offers.
    ASSERT_EQ(asked->offers.size(), std::size(expected));
    for (std::size_t at = 0; at < std::size(expected); ++at) {
        const ListOffer &offer = asked->offers[at];
        SCOPED_TRACE(expected[at].id);
        EXPECT_EQ(offer.location ? offer.location->id : "", expected[at].id);
        EXPECT_EQ(offer.mode, expected[at].mode);
        EXPECT_EQ(offer.installed, expected[at].installed);
        EXPECT_EQ(offer.blocks, expected[at].blocks);
        EXPECT_EQ(offer.lastChange.has_value(), offer.location != nullptr);
    }
    EXPECT_EQ(asked->offers[2].file, m_roaming / "Lockheed Martin/Prepar3D v5/dll.xml");
    EXPECT_EQ(asked->preselected, 0u);
    EXPECT_EQ(asked->texts.newList, "A new exe.xml for Microsoft Flight Simulator X");
    EXPECT_NE(asked->texts.intro.find("There is no exe.xml"), std::string::npos);
}

TEST_F(ListChoiceInPrefix, APickOpensThatListInItsModeAndEscapeTheDesignedOne)
{
    // The answer is an index into the offers: 2 is the Prepar3D dll.xml, after the two exe.xml
    // lists. Picking it switches the mode to Dll although no -d was given, and its damage is no
    // start-up error.
    StartupState state = start({}, 2);
    EXPECT_EQ(state.launchFile, m_roaming / "Lockheed Martin/Prepar3D v5/dll.xml");
    EXPECT_EQ(state.mode, Mode::Dll);
    EXPECT_TRUE(state.errors.empty());

    // No answer and index 3, the new list at the end, must both lead to the designed exe.xml.
    for (const std::optional<std::size_t> designed : {std::optional<std::size_t>(), std::optional<std::size_t>(3)}) {
        state = start({}, designed);
        EXPECT_EQ(state.launchFile, m_fsx / "exe.xml");
        EXPECT_EQ(state.mode, Mode::Exe);
    }
    // In dll mode the dll.xml lists come first, the new list is the
    // designed dll.xml and the one chosen when the choice opens; exe.xml
    // lists follow, marked as the other kind.
    state = start({"-d"}, std::nullopt);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->offers.front().location->id, std::string_view("p3d5"));
    EXPECT_EQ(asked->offers.back().mode, Mode::Dll);
    EXPECT_EQ(asked->preselected, asked->offers.size() - 1);
    EXPECT_EQ(asked->texts.otherKind, "exe.xml, not dll.xml");
    EXPECT_EQ(state.launchFile, m_fsx / "dll.xml");
}

// Started for a dll.xml where only exe.xml lists are, nothing is asked: no
// list of the kind wanted is there to choose.
TEST_F(ListChoiceInPrefix, NoListOfTheAskedKindNoQuestion)
{
    fs::remove(m_roaming / "Lockheed Martin/Prepar3D v5/dll.xml");
    // Answer 0 would open the first offer if the question were put, so the designed dll.xml below
    // also shows that no answer was used.
    const StartupState state = start({"-d"}, 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(state.launchFile, m_fsx / "dll.xml");
    (void)start({}, std::nullopt);
    EXPECT_TRUE(asked);
}

TEST_F(ListChoiceInPrefix, AsksOnlyWithoutTheDesignedListOrWhenToldTo)
{
    struct Case {
        std::vector<std::string> args;
        // Speaks of FSX's exe.xml in every row, also in the one with -d, where the designed list
        // is a dll.xml.
        bool designedExists;
        bool asks;
    };
    const Case cases[] = {
        {{}, true, false},
        {{"-d", "--choose"}, false, true},
        {{"--sim", "msfs2020"}, false, false},
        {{"other.xml"}, false, false},
        {{"--choose"}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::error_code ignored;
        // The rows share one prefix, so a list written for an earlier row has to go first. The
        // error code keeps a failed removal from throwing.
        fs::remove(m_fsx / "exe.xml", ignored);
        if (c.designedExists)
            write(m_fsx / "exe.xml", listOf(1));
        (void)start(c.args, std::nullopt);
        EXPECT_EQ(asked.has_value(), c.asks);
    }
    // With the designed list there, --choose offers it too and asks which one.
    ASSERT_TRUE(asked);
    // What asked holds here comes from the last row, --choose with the designed list present. A
    // different row at the end of the table would break these checks.
    EXPECT_EQ(asked->texts.intro, "Which launch list do you want to edit?");
    EXPECT_EQ(asked->offers.back().location, nullptr);
    EXPECT_TRUE(std::any_of(asked->offers.begin(), asked->offers.end(), [](const ListOffer &offer) {
        return offer.location && offer.location->id == "fsx" && offer.blocks == 1u;
    }));
}

// Uses a prefix of its own with registry text only, because the fixture would put lists into it.
TEST(ListChoice, NoKnownListNoQuestion)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", UserFolders);
    bool asked = false;
    const StartupState state = runStartupWithChoice({}, prefix.environment(), [&](const ListChoice &) {
        asked = true;
        return std::optional<std::size_t>(0);
    });
    EXPECT_FALSE(asked);
    EXPECT_EQ(state.launchFile, prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX/exe.xml");

    // Asked for all the same, the choice says it found none.
    std::optional<ListChoice> shown;
    (void)runStartupWithChoice({"--choose"}, prefix.environment(), [&](const ListChoice &choice) {
        shown = choice;
        return std::optional<std::size_t>();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->offers.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(shown->texts.intro.rfind("Pellugo found no launch list of a known simulator on this computer", 0), 0u)
        << shown->texts.intro;
}

// What stands at a list's name and cannot be read (a folder, a pipe) is
// offered all the same, as a list that cannot be read, never left out.
TEST_F(ListChoiceInPrefix, WhatCannotBeReadIsOfferedAsSuch)
{
    // A folder with the list's name: it exists, but has no bytes to read as a file.
    fs::create_directories(m_roaming / "Lockheed Martin/Prepar3D v4/exe.xml");
    (void)start({}, std::nullopt);
    ASSERT_TRUE(asked);
    const auto offer = std::find_if(asked->offers.begin(), asked->offers.end(), [](const ListOffer &each) {
        return each.location && each.location->id == std::string_view("p3d4");
    });
    ASSERT_NE(offer, asked->offers.end());
    // An empty count therefore does not mark the new list by itself; a missing location does.
    EXPECT_EQ(offer->blocks, std::nullopt);
}

} // namespace
} // namespace pellugo
