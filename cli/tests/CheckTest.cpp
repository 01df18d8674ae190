#include <gtest/gtest.h>

#include <sstream>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "startup/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// A list, what check prints for it (FILE standing for the file as given) and
// its exit status. The Wine prefix holds C:\Tools\Clouds\painter.exe and
// C:\Tools\Radio\deck.exe.
struct CheckCase : TableRow {
    std::string text;
    int status;
    const char *out;
};

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, PrintsOneFindingPerLineAndExitsWithTheWorstKind)
{
    const CheckCase &row = GetParam();
    const TempPrefix prefix;
    prefix.touch(prefix.driveC() / "Tools/Clouds/painter.exe");
    prefix.touch(prefix.driveC() / "Tools/Radio/deck.exe");
    const fs::path folder = prefix.root() / "work";
    std::ofstream(folder / "exe.xml", std::ios::binary) << row.text;
    // Given in a spelling of its own, which every line repeats.
    const std::string file = (folder / "." / "exe.xml").string();

    std::ostringstream out, err;
    EXPECT_EQ(runCli({"check", file}, out, err, prefix.environment()), row.status);
    EXPECT_EQ(out.str(), replaced(row.out, "FILE", file));
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(readBytes(folder / "exe.xml"), row.text);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    testing::Values(
        CheckCase{{"FineList"}, readBytes(testData("damaged/one-line-fine.xml")), 0, ""},
        CheckCase{{"OddLayoutAndLetterCase"},
                  "<simbase.document>\n"
                  "<launch.addon><name>A</name><PATH>c:/tools/clouds/PAINTER.EXE</PATH>"
                  "<disabled>true</disabled><NewConsole>FALSE</NewConsole></launch.addon>\n"
                  "</simbase.document>\n",
                  0, ""},
        CheckCase{{"SamePathTwice"},
                  "<SimBase.Document>\n"
                  "  <Launch.Addon><Name>A</Name><Path>C:\\Tools\\Clouds\\painter.exe</Path></Launch.Addon>\n"
                  "  <Launch.Addon><Name>B</Name><Path>C:\\Tools\\Radio\\deck.exe</Path></Launch.Addon>\n"
                  "  <Launch.Addon><Name>C</Name><Path>c:/tools/CLOUDS\\Painter.exe</Path></Launch.Addon>\n"
                  "</SimBase.Document>\n",
                  1,
                  "FILE:4:31: warning: the program c:/tools/CLOUDS\\Painter.exe is registered twice; "
                  "the first block is on line 2\n"},
        CheckCase{{"OnOffValueYes"},
                  "<SimBase.Document>\n"
                  "  <Disabled>False</Disabled>\n"
                  "  <Launch.Addon>\n"
                  "    <Disabled>yes</Disabled>\n"
                  "    <Path>C:\\Tools\\Radio\\deck.exe</Path>\n"
                  "  </Launch.Addon>\n"
                  "</SimBase.Document>\n",
                  1, "FILE:4:5: warning: <Disabled> holds \"yes\"; the simulator reads only True and False\n"},
        CheckCase{{"OtherRoot"},
                  "<?xml version=\"1.0\"?>\n"
                  "<Launch.Document Type=\"Launch\">\n"
                  "  <Launch.Addon><Path>C:\\Tools\\Radio\\deck.exe</Path></Launch.Addon>\n"
                  "</Launch.Document>\n",
                  1, "FILE:2:1: warning: the list's root is <Launch.Document>, not <SimBase.Document>\n"},
        CheckCase{{"ProgramMissingInThePrefix"},
                  "<SimBase.Document>\n"
                  "  <Launch.Addon><Name>A</Name><Path>C:\\Tools\\Clouds\\painter.exe</Path></Launch.Addon>\n"
                  "  <Launch.Addon><Name>B</Name><Path>C:\\Tools\\Radio\\missing.exe</Path></Launch.Addon>\n"
                  "  <Launch.Addon><Name>C</Name><Path>D:\\Tools\\deck.exe</Path></Launch.Addon>\n"
                  "</SimBase.Document>\n",
                  1,
                  "FILE:3:31: warning: the program C:\\Tools\\Radio\\missing.exe does not exist\n"
                  "FILE:4:31: warning: the program D:\\Tools\\deck.exe does not exist\n"},
        CheckCase{{"DamagedList"}, readBytes(testData("damaged/block-never-closed.xml")), 2,
                  "FILE:10:3: error: the add-on block \"Cloud Painter\" opened on line 7 was never closed\n"},
        // Errors and warnings in file order.
        CheckCase{{"DamagedListWithWarnings"},
                  "<SimBase.Document>\n"
                  "  <Launch.Addon>\n"
                  "    <Disabled>no</Disabled>\n"
                  "    <Path>C:\\Tools\\Clouds\\painter.exe<\\Path>\n"
                  "  </Launch.Addon>\n"
                  "  <Launch.Addon>\n"
                  "    <Path>C:/Tools/Clouds/painter.exe</Path>\n",
                  2,
                  "FILE:3:5: warning: <Disabled> holds \"no\"; the simulator reads only True and False\n"
                  "FILE:4:38: error: the closing tag <\\Path> is written with a backslash\n"
                  "FILE:7:5: warning: the program C:/Tools/Clouds/painter.exe is registered twice; "
                  "the first block is on line 4\n"
                  "FILE:8:1: error: the file ends before an add-on block without a name opened on line 6 was closed\n"
                  "FILE:8:1: error: the file ends before the list <SimBase.Document> opened on line 1 was closed\n"},
        CheckCase{{"BlocksWithoutAPath"},
                  "<SimBase.Document>\n"
                  "  <Launch.Addon><Name>A</Name></Launch.Addon>\n"
                  "  <Launch.Addon><Name>B</Name><Path> </Path></Launch.Addon>\n"
                  "  <Launch.Addon><Disabled>True</Disabled></Launch.Addon>\n"
                  "  <Launch.Addon><Name>C</Name><Path>C:\\Tools\\Radio\\deck.exe</Path></Launch.Addon>\n"
                  "</SimBase.Document>\n",
                  1,
                  "FILE:2:3: warning: the add-on block \"A\" has no Path: the simulator has nothing to start\n"
                  "FILE:3:3: warning: the add-on block \"B\" has an empty Path: the simulator has nothing to start\n"
                  "FILE:4:3: warning: an add-on block without a name has no Path: the simulator has nothing to "
                  "start\n"},
        // The lost text is named as one region; what is left of the block it
        // cut into has lost its Path.
        CheckCase{{"ZeroBytesInTheMiddle"}, readBytes(testData("damaged/zeros-in-the-middle.xml")), 2,
                  "FILE:11:3: warning: the add-on block \"Menu Maker\" has no Path: the simulator has nothing to "
                  "start\n"
                  "FILE:14:22: error: zero bytes cut off the value of <Path> opened on line 14\n"
                  "FILE:14:22: error: 512 zero bytes stand here in place of lost text, inside the add-on block "
                  "\"Menu Maker\", and the text after them up to line 16 is broken\n"},
        CheckCase{{"EmptyFile"}, "", 2, "FILE: error: the file is empty\n"}),
    RowLabel());

TEST(CheckFile, WithoutAWinePrefixNotesThatProgramsAreNotLookedForAndPasses)
{
    const TempPrefix prefix;
    FixedEnvironment env = prefix.environment();
    env.variables["WINEPREFIX"] = (prefix.root() / "missing").string();
    const std::string file = (prefix.root() / "work" / "exe.xml").string();
    std::ofstream(file, std::ios::binary) << readBytes(testData("damaged/one-line-fine.xml"));
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"check", file}, out, err, env), 0);
    EXPECT_EQ(out.str(), file + ": note: programs are not looked for: no Wine prefix was found\n");
}

TEST(CheckFile, ThatCannotBeOpenedIsExitStatusTwoAndNamed)
{
    const TempPrefix prefix;
    const std::string file = (prefix.root() / "work" / "missing.xml").string();
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"check", file}, out, err, prefix.environment()), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(file), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace pellugo
