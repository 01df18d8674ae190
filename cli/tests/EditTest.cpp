/*
 * Runs pellugo-cli on add-on lists in temporary folders and checks the exit status, both output
 * streams, the bytes of the list and the names of the files left beside it. Single edits are rows
 * of one table, which a shared test body writes out, runs and compares as a dumped tree. The tests
 * after the table cover what takes several runs or exact bytes: repeated adds, hard links, dry
 * runs, repair, listing, checking, refused text and a missing Wine prefix. The sample lists at the
 * top are shared constants, and each test writes its own copy, so no test depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/tests/support/CliRun.h"
#include "document/SideCopies.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using namespace std::string_literals;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Three add-on blocks: the second has no Disabled, the last two share a Name.
const std::string ExeList = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                            "<Descr>Launch</Descr>\n"
                            "<Launch.Addon><Disabled>False</Disabled><Name>Clouds</Name>"
                            "<Path>C:\\Tools\\clouds.exe</Path></Launch.Addon>\n"
                            "<Launch.Addon><Name>Radio</Name><Path>C:\\Tools\\radio.exe</Path>"
                            "<NewConsole>False</NewConsole></Launch.Addon>\n"
                            "<Launch.Addon><Disabled>True</Disabled><Name>Radio</Name>"
                            "<Path>D:/Radio/deck.exe</Path></Launch.Addon>\n"
                            "</SimBase.Document>\n";

// The dump writes one Element=value line per element, with the children of a block indented by two
// spaces and a block itself having an empty value. The root element and its attributes do not
// appear. Table rows cut and patch this text to build what they expect, so a change to a name, an
// order or a line here shifts many rows at once.
const std::string ExeTree = "Descr=Launch\n"
                            "Launch.Addon=\n  Disabled=False\n  Name=Clouds\n  Path=C:\\Tools\\clouds.exe\n"
                            "Launch.Addon=\n  Name=Radio\n  Path=C:\\Tools\\radio.exe\n  NewConsole=False\n"
                            "Launch.Addon=\n  Disabled=True\n  Name=Radio\n  Path=D:/Radio/deck.exe\n";

// Unlike ExeList, this list has no Descr, sits on one line and puts Name before Disabled. Removing
// its one block therefore leaves an empty dump.
const std::string DllList = "<SimBase.Document Type=\"Launch\" version=\"1,0\">"
                            "<Launch.Addon><Name>Gauges</Name><Disabled>False</Disabled>"
                            "<Path>C:\\Gauges\\gauges.dll</Path></Launch.Addon></SimBase.Document>";

// Name stays ahead of Disabled here although add writes new blocks with Disabled first: rows that
// append to this text also show that the existing block keeps its own order.
const std::string DllTree = "Launch.Addon=\n  Name=Gauges\n  Disabled=False\n  Path=C:\\Gauges\\gauges.dll\n";

// One command line on the list `file` in a fresh folder (FILE in the
// arguments and the messages stands for its path), its exit status, the
// tree the list holds afterwards (null: left byte for byte as it was) and a
// part of what it says: on standard output when it succeeds, else on
// standard error.
struct EditCase : TableRow {
    // The name matters as well as the place: dll.xml, in whatever case, puts the tool in dll mode
    // without -d, while exe.xml and addons.xml are handled as exe lists.
    const char *file;
    std::optional<std::string> bytes;  // nothing: no list there yet
    std::vector<std::string> args;
    // 0 is success. 1 means that the command was well formed but its selector matched no block, or
    // several without --all. 2 means a wrong command line or a list that is not there. So --index
    // 4 on three blocks gives 1, but --index 0 gives 2.
    int status;
    // An empty string is not the same as null: it expects a list that was saved with nothing left
    // under its root, as after removing the one block of DllList.
    std::optional<std::string> tree;
    // Searched for as a substring, so a row may give just the telling part of a message. A row
    // that spells out the whole line with its newline also pins where the message ends.
    const char *says;
};

// The fixture holds no state; it only ties the table of EditCase rows to the test body below,
// which runs once for each row.
class Edits : public testing::TestWithParam<EditCase> {};

// Writes the row's list, runs the command and then takes one of two ways. Without an expected
// tree, nothing in the folder may differ. With one, the list is loaded again and compared as a
// tree, and the backup is compared byte for byte.
TEST_P(Edits, ChangeOnlyWhatTheyAreAskedAndWriteOnlyWhenTheySucceed)
{
    const EditCase &row = GetParam();
    TempFolder folder;
    const fs::path list = folder / row.file;
    // Without bytes the path is still formed and handed to the command, but no file exists there:
    // this is how add is seen to create a list and remove to refuse a missing one.
    if (row.bytes)
        folder.write(row.file, *row.bytes);
    // Taken after the list is written and before the run, so that any file the run adds shows up
    // as a difference, be it a backup, a temporary file or a new list.
    const std::vector<std::string> before = folder.names();
    std::vector<std::string> args;
    // The folder differs from run to run, so the table cannot hold the real path. An argument
    // without FILE in it passes through as it is.
    for (const std::string &arg : row.args)
        args.push_back(replaced(arg, "FILE", list.string()));

    const CliRun run = runIn(folder, args);
    EXPECT_EQ(run.status, row.status) << run.err;
    // The stream is picked by the status the row expects, not by the one that came back. When the
    // two differ, this check may fail as well, which is why both streams are printed.
    EXPECT_NE((row.status == 0 ? run.out : run.err).find(replaced(row.says, "FILE", list.string())),
              std::string::npos)
        << run.out << run.err;
    // This branch is for runs that must not write. It returns early because there is no new tree
    // to load and no backup to look for.
    if (!row.tree) {
        // Also covers the rows that start without a list: if the command had created one, its name
        // would be new here.
        EXPECT_EQ(folder.names(), before);
        if (row.bytes) {
            EXPECT_EQ(readBytes(list), *row.bytes);
        }
        return;
    }
    // A successful run reports on standard output alone; a warning on standard error would fail
    // the row even when the tree is right.
    EXPECT_EQ(run.err, "");
    // Comparing trees leaves the layout of the saved file out of the table. The exact bytes are
    // compared where one run can be held against another, as in the dry run test.
    EXPECT_EQ(dump(loadFile(list)->tree), *row.tree);
    // The backup holds the list as it was read.
    if (row.bytes) {
        // Made only when there was a list before: a list that add has just created has no earlier
        // version to hold.
        EXPECT_EQ(readBytes(backupPath(list)), *row.bytes);
    }
}

// Name and Path are wrapped in CDATA, so a selector or an add finds this block only if the text
// inside is compared and not the markup around it. There is no Disabled either, so --disabled has
// to add one.
const std::string CDataList = "<SimBase.Document><Launch.Addon><Name><![CDATA[Radio]]></Name>"
                              "<Path><![CDATA[C:\\Tools\\radio.exe]]></Path></Launch.Addon></SimBase.Document>";

// What add writes in exe mode when given just a name and a path. The elements it was not told
// about are written too, with these defaults, even an empty CommandLine. In dll mode, by contrast,
// DLLStartName and DLLStopName appear only when they are given.
const std::string NewExeBlock = "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=Scenery\n"
                                "  Path=C:\\Scenery\\tool.exe\n  CommandLine=\n  NewConsole=True\n";

// In each row the inner braces fill the TableRow base with the label, and the EditCase fields
// follow in order. Expected trees are cut from ExeTree: RemoveByName keeps the first 13
// characters, "Descr=Launch" and its newline, and goes on at the Radio block. In an update,
// existing elements change where they stand and missing ones go to the end:
// AddAgainSetsWhatItNames turns Name, Path, NewConsole into Name, Path, NewConsole, Disabled,
// CommandLine, while its message names the changes in the mode's order, Disabled, CommandLine,
// NewConsole.
INSTANTIATE_TEST_SUITE_P(
    Cases, Edits,
    testing::Values(
        // add: the mode's new block, with the values given.
        EditCase{{"AddToExeList"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "Scenery", "--path", "C:\\Scenery\\tool.exe"}, 0,
                 ExeTree + NewExeBlock, "FILE: added add-on block 4 \"Scenery\"\n"},
        EditCase{{"AddCreatesAMissingListFromTheHeaderBlock"}, "addons.xml", std::nullopt,
                 {"add", "--file", "FILE", "--name", "Scenery", "--path", "C:\\Scenery\\tool.exe"}, 0,
                 "Descr=Launch\nFilename=addons.xml\nDisabled=False\nLaunch.ManualLoad=False\n" + NewExeBlock,
                 "FILE: added add-on block 1"},
        EditCase{{"AddWithEveryExeValue"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "Tool", "--path", "E:\\tool.exe", "--args", "-fast \"x\"",
                  "--disabled", "--manual-load", "--no-new-console"},
                 0,
                 ExeTree + "Launch.Addon=\n  Disabled=True\n  ManualLoad=True\n  Name=Tool\n  Path=E:\\tool.exe\n"
                           "  CommandLine=-fast \"x\"\n  NewConsole=False\n",
                 "added add-on block 4"},
        EditCase{{"AddToDllListWithStartAndStop"}, "dll.xml", DllList,
                 {"-d", "add", "--file", "FILE", "--name", "Panel", "--path", "C:\\Panel\\panel.dll", "--dll-start",
                  "Start", "--dll-stop", "Stop"},
                 0,
                 DllTree + "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=Panel\n"
                           "  Path=C:\\Panel\\panel.dll\n  DLLStartName=Start\n  DLLStopName=Stop\n",
                 "added add-on block 2"},
        // As in the editor, a file called dll.xml is a dll list without -d.
        EditCase{{"AddToAFileCalledDllXmlIsDllMode"}, "DLL.XML", std::nullopt,
                 {"add", "--file", "FILE", "--name", "Panel", "--path", "C:\\panel.dll"}, 0,
                 "Descr=Launch\nFilename=DLL.XML\nDisabled=False\nLaunch.ManualLoad=False\n"
                 "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=Panel\n  Path=C:\\panel.dll\n",
                 "added"},
        // The same Path as the simulator compares it: the block stays where it
        // is, takes every value add gives and keeps what add does not name.
        EditCase{{"AddSamePathUpdatesInPlace"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "Radio Deck", "--path", "c:/tools\\RADIO.exe"}, 0,
                 "Descr=Launch\n"
                 "Launch.Addon=\n  Disabled=False\n  Name=Clouds\n  Path=C:\\Tools\\clouds.exe\n"
                 "Launch.Addon=\n  Name=Radio Deck\n  Path=c:/tools\\RADIO.exe\n  NewConsole=False\n"
                 "Launch.Addon=\n  Disabled=True\n  Name=Radio\n  Path=D:/Radio/deck.exe\n",
                 "FILE: add-on block 2 \"Radio Deck\" has the same Path; updated it in place: Name changed from "
                 "\"Radio\" to \"Radio Deck\", Path changed from \"C:\\Tools\\radio.exe\" to \"c:/tools\\RADIO.exe\"\n"},
        // An installer run again: what the user set in the block and the
        // command does not name stays (the switched-off block, its
        // arguments, its console); what it names is set.
        EditCase{{"AddAgainKeepsWhatTheUserSet"}, "exe.xml",
                 "<SimBase.Document><Launch.Addon><Disabled>True</Disabled><Name>Radar</Name>"
                 "<Path>C:\\Radar\\radar.exe</Path><CommandLine>-port 5000</CommandLine>"
                 "<NewConsole>False</NewConsole><ManualLoad>True</ManualLoad></Launch.Addon></SimBase.Document>",
                 {"add", "--file", "FILE", "--name", "Radar 2", "--path", "C:\\Radar\\radar.exe", "--no-new-console"},
                 0,
                 "Launch.Addon=\n  Disabled=True\n  Name=Radar 2\n  Path=C:\\Radar\\radar.exe\n"
                 "  CommandLine=-port 5000\n  NewConsole=False\n  ManualLoad=True\n",
                 "FILE: add-on block 1 \"Radar 2\" has the same Path; updated it in place: Name changed from "
                 "\"Radar\" to \"Radar 2\"\n"},
        EditCase{{"AddAgainSetsWhatItNames"}, "exe.xml",
                 "<SimBase.Document><Launch.Addon><Name>Radar</Name><Path>C:\\Radar\\radar.exe</Path>"
                 "<NewConsole>False</NewConsole></Launch.Addon></SimBase.Document>",
                 {"add", "--file", "FILE", "--name", "Radar", "--path", "C:\\Radar\\radar.exe", "--args", "-x",
                  "--disabled", "--new-console"},
                 0,
                 "Launch.Addon=\n  Name=Radar\n  Path=C:\\Radar\\radar.exe\n  NewConsole=True\n  Disabled=True\n"
                 "  CommandLine=-x\n",
                 "FILE: add-on block 1 \"Radar\" has the same Path; updated it in place: Disabled added as \"True\", "
                 "CommandLine added as \"-x\", NewConsole changed from \"False\" to \"True\"\n"},
        // A block without a program or a name is no add-on: as add refuses an empty --path.
        EditCase{{"SetEmptyPathIsWrong"}, "exe.xml", ExeList, {"set", "--file", "FILE", "--index", "1", "Path", ""}, 2,
                 std::nullopt, "FILE: set takes a Path that is not empty"},
        EditCase{{"SetEmptyNameIsWrong"}, "exe.xml", ExeList, {"set", "--file", "FILE", "--index", "1", "name", ""}, 2,
                 std::nullopt, "FILE: set takes a Name that is not empty"},
        // Blanks alone are as empty.
        EditCase{{"SetBlankPathIsWrong"}, "exe.xml", ExeList, {"set", "--file", "FILE", "--index", "1", "Path", "  "},
                 2, std::nullopt, "FILE: set takes a Path that is not empty"},
        EditCase{{"AddBlankPathIsWrong"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "A", "--path", " "}, 2, std::nullopt,
                 "FILE: add takes a --path that is not empty"},
        EditCase{{"AddBlankNameIsWrong"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "", "--path", "C:\\a.exe"}, 2, std::nullopt,
                 "FILE: add takes a --name that is not empty"},
        // Values written as CDATA are the same Name and Path.
        EditCase{{"AddSamePathAsCDataUpdatesInPlace"}, "exe.xml", CDataList,
                 {"add", "--file", "FILE", "--name", "Radio", "--path", "C:\\Tools\\radio.exe", "--disabled"}, 0,
                 "Launch.Addon=\n  Name=Radio\n  Path=C:\\Tools\\radio.exe\n  Disabled=True\n",
                 "FILE: add-on block 1 \"Radio\" has the same Path; updated it in place: Disabled added as \"True\"\n"},
        EditCase{{"RemoveByCDataName"}, "exe.xml", CDataList, {"remove", "--file", "FILE", "--name", "Radio"}, 0,
                 "", "FILE: removed add-on block 1 \"Radio\"\n"},
        EditCase{{"AddArgsToDllListIsWrong"}, "dll.xml", DllList,
                 {"add", "--file", "FILE", "--name", "P", "--path", "C:\\p.dll", "--args", "-x"}, 2, std::nullopt,
                 "FILE: --args is not for dll.xml: its add-on blocks hold no CommandLine"},
        EditCase{{"AddNewConsoleToDllListIsWrong"}, "dll.xml", DllList,
                 {"-d", "add", "--file", "FILE", "--name", "P", "--path", "C:\\p.dll", "--new-console"}, 2,
                 std::nullopt, "--new-console is not for dll.xml"},
        EditCase{{"AddDllStartToExeListIsWrong"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "P", "--path", "C:\\p.exe", "--dll-start", "a", "--dll-stop",
                  "b"},
                 2, std::nullopt, "--dll-start is not for exe.xml: its add-on blocks hold no DLLStartName"},
        EditCase{{"AddDllStartWithoutStopIsWrong"}, "dll.xml", DllList,
                 {"add", "--file", "FILE", "--name", "P", "--path", "C:\\p.dll", "--dll-start", "a"}, 2,
                 std::nullopt, "--dll-start and --dll-stop go together"},
        EditCase{{"AddWithoutPathIsWrong"}, "exe.xml", ExeList, {"add", "--file", "FILE", "--name", "P"}, 2,
                 std::nullopt, "add takes --name NAME and --path PATH"},
        EditCase{{"AddEmptyPathIsWrong"}, "exe.xml", ExeList,
                 {"add", "--file", "FILE", "--name", "P", "--path", ""}, 2, std::nullopt, "not empty"},

        // remove, enable, disable, set: the selectors.
        EditCase{{"RemoveByName"}, "exe.xml", ExeList, {"remove", "--file", "FILE", "--name", "Clouds"}, 0,
                 ExeTree.substr(0, 13) + ExeTree.substr(ExeTree.find("Launch.Addon=\n  Name=Radio")),
                 "FILE: removed add-on block 1 \"Clouds\"\n"},
        EditCase{{"RemoveByPathComparedAsTheSimulatorDoes"}, "exe.xml", ExeList,
                 {"remove", "--file", "FILE", "--path", "d:\\radio\\DECK.EXE"}, 0,
                 ExeTree.substr(0, ExeTree.find("Launch.Addon=\n  Disabled=True")), "removed add-on block 3"},
        EditCase{{"RemoveByIndex"}, "dll.xml", DllList, {"-d", "remove", "--file", "FILE", "--index", "1"}, 0, "",
                 "removed add-on block 1 \"Gauges\""},
        EditCase{{"RemoveSeveralWithAll"}, "exe.xml", ExeList, {"remove", "--file", "FILE", "--name", "Radio", "--all"},
                 0, ExeTree.substr(0, ExeTree.find("Launch.Addon=\n  Name=Radio")),
                 "FILE: removed add-on block 2 \"Radio\"\nFILE: removed add-on block 3 \"Radio\"\n"},
        EditCase{{"SeveralWithoutAllAreListed"}, "exe.xml", ExeList, {"remove", "--file", "FILE", "--name", "Radio"}, 1,
                 std::nullopt,
                 "FILE: 2 add-on blocks have the Name \"Radio\":\n  add-on block 2 \"Radio\"\n"
                 "  add-on block 3 \"Radio\"\n"},
        EditCase{{"NameMatchesAsWritten"}, "exe.xml", ExeList, {"enable", "--file", "FILE", "--name", "clouds"}, 1,
                 std::nullopt, "FILE: no add-on block has the Name \"clouds\"\n"},
        EditCase{{"PathMatchingNothing"}, "exe.xml", ExeList, {"disable", "--file", "FILE", "--path", "C:\\x.exe"}, 1,
                 std::nullopt, "FILE: no add-on block has the Path C:\\x.exe\n"},
        EditCase{{"IndexPastTheEnd"}, "exe.xml", ExeList, {"remove", "--file", "FILE", "--index", "4"}, 1,
                 std::nullopt, "FILE: there is no add-on block 4; the list has 3\n"},
        EditCase{{"IndexZeroIsWrong"}, "exe.xml", ExeList, {"remove", "--file", "FILE", "--index", "0"}, 2,
                 std::nullopt, "--index takes a position from 1"},
        EditCase{{"IndexNotANumberIsWrong"}, "exe.xml", ExeList, {"remove", "--file", "FILE", "--index", "2x"}, 2,
                 std::nullopt, "--index takes a position from 1"},
        EditCase{{"MissingListForRemove"}, "exe.xml", std::nullopt, {"remove", "--file", "FILE", "--index", "1"}, 2,
                 std::nullopt, "FILE: there is no such file"},
        EditCase{{"DisableOne"}, "exe.xml", ExeList, {"disable", "--file", "FILE", "--index", "1"}, 0,
                 replaced(ExeTree, "Disabled=False\n  Name=Clouds", "Disabled=True\n  Name=Clouds"),
                 "FILE: disabled add-on block 1 \"Clouds\"\n"},
        // A block without Disabled gets one at its end, also above the last block.
        EditCase{{"DisableABlockWithoutDisabled"}, "exe.xml", ExeList, {"disable", "--file", "FILE", "--index", "2"}, 0,
                 replaced(ExeTree, "NewConsole=False\n", "NewConsole=False\n  Disabled=True\n"), "disabled"},
        EditCase{{"EnableEveryRadio"}, "exe.xml", ExeList, {"enable", "--all", "--file", "FILE", "--name", "Radio"}, 0,
                 replaced(replaced(ExeTree, "NewConsole=False\n", "NewConsole=False\n  Disabled=False\n"),
                          "Disabled=True", "Disabled=False"),
                 "FILE: enabled add-on block 2 \"Radio\"\nFILE: enabled add-on block 3 \"Radio\"\n"},
        EditCase{{"SetCommandLine"}, "exe.xml", ExeList,
                 {"set", "--file", "FILE", "--index", "1", "commandline", "--", "-fsx"}, 0,
                 replaced(ExeTree, "clouds.exe\n", "clouds.exe\n  CommandLine=-fsx\n"),
                 "FILE: add-on block 1 \"Clouds\": CommandLine is now \"-fsx\"\n"},
        EditCase{{"SetOnOffValueWrittenAsTheSimulatorReadsIt"}, "exe.xml", ExeList,
                 {"set", "--file", "FILE", "--path", "C:/Tools/radio.exe", "NEWCONSOLE", "true"}, 0,
                 replaced(ExeTree, "NewConsole=False", "NewConsole=True"), "NewConsole is now \"True\""},
        EditCase{{"SetOnOffOtherThanTrueOrFalseIsWrong"}, "exe.xml", ExeList,
                 {"set", "--file", "FILE", "--index", "1", "Disabled", "yes"}, 2, std::nullopt,
                 "Disabled takes True or False, not \"yes\""},
        EditCase{{"SetAnElementTheModeLacksIsWrong"}, "dll.xml", DllList,
                 {"set", "--file", "FILE", "--index", "1", "NewConsole", "True"}, 2, std::nullopt,
                 "dll.xml's add-on blocks hold no NewConsole"},
        EditCase{{"SetAnUnknownElementIsWrong"}, "exe.xml", ExeList,
                 {"set", "--file", "FILE", "--index", "1", "Colour", "red"}, 2, std::nullopt,
                 "\"Colour\" is no element of an add-on block; exe.xml's are Disabled, ManualLoad, Name, Path, "
                 "CommandLine, NewConsole"},
        EditCase{{"TwoSelectorsAreWrong"}, "exe.xml", ExeList,
                 {"remove", "--file", "FILE", "--name", "Clouds", "--index", "1"}, 2, std::nullopt,
                 "remove takes one of --name, --path and --index"},
        EditCase{{"NoSelectorIsWrong"}, "exe.xml", ExeList, {"enable", "--file", "FILE"}, 2, std::nullopt,
                 "enable takes --name NAME, --path PATH or --index N"},
        EditCase{{"OptionOfAnotherVerbIsWrong"}, "exe.xml", ExeList,
                 {"remove", "--file", "FILE", "--index", "1", "--args", "x"}, 2, std::nullopt,
                 "--args is for add only"},
        EditCase{{"FileAndSimTogetherAreWrong"}, "exe.xml", ExeList,
                 {"list", "--file", "FILE", "--sim", "fsx"}, 2, std::nullopt, "--sim and --file both name a list"}),
    RowLabel());

// The second add meets the block the first one made, finds the same Path and the same values, and
// must succeed without changing a byte. An installer can thus repeat its command without piling up
// blocks.
TEST(Add, TwiceLeavesOneBlockAndTheSameBytes)
{
    TempFolder folder;
    const std::string list = folder.write("exe.xml", ExeList).string();
    const std::vector<std::string> add{"add", "--file", list, "--name", "Scenery", "--path", "C:\\Scenery\\tool.exe",
                                       "--args", "-x"};
    // An assertion that ends the test, because the bytes read next and the second run mean nothing
    // if the first add did not succeed.
    ASSERT_EQ(runIn(folder, add).status, 0);
    const std::string once = readBytes(list);
    const CliRun again = runIn(folder, add);
    EXPECT_EQ(again.status, 0);
    // The whole output is compared, so no line about an added or updated block may come with it.
    // The block is number 4 because ExeList already holds three.
    EXPECT_EQ(again.out,
              list + ": add-on block 4 \"Scenery\" has the same Path and holds these values already; nothing changed\n");
    EXPECT_EQ(readBytes(list), once);
}

// A save gives the list's name a file of its own: another name of the same
// file (a hard link) keeps the version before, and the writer says so.
TEST(Add, SaysWhenAnotherNameOfTheListKeepsTheOldVersion)
{
    // The link has to exist before the save, so that both names stand for one file when add runs.
    // Afterwards linked.xml must still hold the first bytes, which shows that the save put a new
    // file under the list's name instead of writing into the shared one.
    TempFolder folder;
    const std::string list = folder.write("exe.xml", ExeList).string();
    fs::create_hard_link(list, folder / "linked.xml");
    // Wine's files keep a hard link but do not count it.
    if (fs::hard_link_count(list) < 2)
        GTEST_SKIP() << "this system does not count hard links";
    const CliRun run = runIn(folder, {"add", "--file", list, "--name", "Scenery", "--path", "C:\\Scenery\\tool.exe"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The notice is a line of its own on standard output, after the list's path, and does not turn
    // the run into a failure.
    EXPECT_NE(run.out.find(list + ": The list had another name (a hard link), which keeps the version before this "
                                  "save: from now on they are separate files.\n"),
              std::string::npos)
        << run.out;
    // Had the save written through the shared file, the Scenery block would appear under this name
    // too.
    EXPECT_EQ(readBytes(folder / "linked.xml"), ExeList);
    // Alone now, the next save says nothing of it.
    EXPECT_EQ(runIn(folder, {"remove", "--file", list, "--name", "Scenery"}).out.find("another name"), std::string::npos);
}

// What each writing verb would write, printed instead: the same bytes the
// real run then writes, and nothing on disk before it.
TEST(DryRun, PrintsTheBytesTheRunWritesAndWritesNothing)
{
    // One command for each writing verb, without --file, since the path is known only once the
    // folder exists. Each must succeed on ExeList and change it, or the comparison of bytes would
    // show little.
    const std::vector<std::vector<std::string>> commands{
        {"add", "--name", "Scenery", "--path", "C:\\Scenery\\tool.exe"},
        {"remove", "--name", "Radio", "--all"},
        {"disable", "--index", "2"},
        {"set", "--index", "3", "Path", "C:\\Radio\\deck.exe"},
    };
    for (const std::vector<std::string> &command : commands) {
        SCOPED_TRACE(command.front());
        // A new folder for each command, so that each starts from ExeList and not from what the
        // command before it saved.
        TempFolder folder;
        const std::string list = folder.write("exe.xml", ExeList).string();
        std::vector<std::string> args = command;
        // The options go behind the verb's own arguments, so the set command also shows that
        // --file is accepted after the element and its value.
        args.insert(args.end(), {"--file", list});
        // Must be the last argument: the real run is made by dropping the last one, and everything
        // else has to be the same in both.
        args.push_back("--dry-run");
        const CliRun dry = runIn(folder, args);
        EXPECT_EQ(dry.status, 0) << dry.err;
        // The list must be alone in the folder, so a dry run leaves no backup and no temporary
        // file either.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
        EXPECT_EQ(readBytes(list), ExeList);
        // What would be done goes beside the list.
        EXPECT_TRUE(dry.err.starts_with(list + ": ")) << dry.err;

        args.pop_back();
        const CliRun real = runIn(folder, args);
        EXPECT_EQ(real.status, 0) << real.err;
        // The dry run's standard output is the complete new list and nothing else, so that it can
        // be redirected into a file. One stray message on it would break this comparison.
        EXPECT_EQ(readBytes(list), dry.out);
        // The messages are the same in both runs and only change streams: the dry run sends them
        // to standard error because its standard output carries the list.
        EXPECT_EQ(real.out, dry.err);
    }
}

const std::string DamagedList = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                                "  <Launch.Addon>\n"
                                "    <Name>Clouds</Name>\n"
                                "    <Path>C:\\Tools\\clouds.exe<\\Path>\n"
                                "  </Launch.Addon>\n"
                                "  <Launch.Addon>\n"
                                "    <Name>Radio</Name>\n";

// Takes each verb through three runs in one folder: refused without --repair, previewed with
// --repair and --dry-run, then written. The first two must leave the folder as it was, as the next
// run starts from the same damaged list.
TEST(DamagedList, IsRefusedWithoutRepairAndRepairedFirstWithIt)
{
    // Two of the commands aim at the second block, which is never closed in the file. They can
    // succeed only if the repair recovers that block as well as the first.
    const std::vector<std::vector<std::string>> commands{
        {"add", "--name", "Scenery", "--path", "C:\\Scenery\\tool.exe"},
        {"remove", "--name", "Radio"},
        {"enable", "--index", "1"},
        {"set", "--index", "2", "Name", "Radio Deck"},
    };
    for (const std::vector<std::string> &command : commands) {
        SCOPED_TRACE(command.front());
        TempFolder folder;
        const std::string list = folder.write("exe.xml", DamagedList).string();
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--file", list});

        const CliRun refused = runIn(folder, args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(refused.err.starts_with("pellugo-cli: " + list + ":4:")) << refused.err;
        EXPECT_NE(refused.err.find("run `pellugo-cli repair` first"), std::string::npos) << refused.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});

        // --repair goes in before --dry-run, so that dropping the last argument later leaves
        // --repair in place for the real run.
        args.push_back("--repair");
        args.push_back("--dry-run");
        const CliRun dry = runIn(folder, args);
        EXPECT_EQ(dry.status, 0) << dry.err;
        // In a dry run the notes on each repair go to standard error with the other messages, so
        // that standard output stays a readable list.
        EXPECT_NE(dry.err.find(list + ":4:30: repaired: "), std::string::npos) << dry.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
        EXPECT_EQ(readBytes(list), DamagedList);

        args.pop_back();
        const CliRun repaired = runIn(folder, args);
        EXPECT_EQ(repaired.status, 0) << repaired.err;
        EXPECT_NE(repaired.out.find(list + ": the damaged original was kept in " + list + ".unreadable\n"),
                  std::string::npos)
            << repaired.out;
        // The repaired list and the edit are saved as one result, the same bytes as the preview
        // showed.
        EXPECT_EQ(readBytes(list), dry.out);
        EXPECT_EQ(readBytes(list + ".unreadable"), DamagedList);
        // Just these two files: the damaged original under .unreadable is the one copy kept, with
        // no further backup beside it.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"exe.xml", "exe.xml.unreadable"}));
    }
}

// Here --repair is given and still does not help: the text is no add-on list, so there is nothing
// to build a repaired one from. The run ends with status 2 and leaves neither a backup nor an
// .unreadable copy.
TEST(DamagedList, ThatCannotBeRecoveredIsNeverWritten)
{
    TempFolder folder;
    const std::string list = folder.write("exe.xml", "<html><body>").string();
    const CliRun run = runIn(folder, {"remove", "--file", list, "--index", "1", "--repair"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(list + ": nothing could be recovered"), std::string::npos) << run.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

TEST(List, PrintsOneEscapedLinePerBlockAndWritesNothing)
{
    TempFolder folder;
    // Puts a real tab and a backslash into the first Name, the two characters that would make a
    // tab-separated line ambiguous if they were printed raw.
    const std::string list =
        folder.write("exe.xml", replaced(ExeList, "<Name>Clouds</Name>", "<Name>Clouds\tand\\rain</Name>")).string();
    const CliRun run = runIn(folder, {"list", "--file", list});
    EXPECT_EQ(run.status, 0) << run.err;
    // The columns are position, Disabled, Name and Path. A tab in a value comes out as a backslash
    // and t, and a backslash is doubled, so splitting at real tabs gives four fields. Block 2 has
    // no Disabled, and its field stays empty instead of reading False.
    EXPECT_EQ(run.out, "1\tFalse\tClouds\\tand\\\\rain\tC:\\\\Tools\\\\clouds.exe\n"
                       "2\t\tRadio\tC:\\\\Tools\\\\radio.exe\n"
                       "3\tTrue\tRadio\tD:/Radio/deck.exe\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});

    // Written only after the folder was checked above, since a second file would fail that check.
    // Listing a damaged list is refused with the position of the damage, not answered with the
    // blocks that could be read.
    const std::string damaged = folder.write("dll.xml", DamagedList).string();
    const CliRun refused = runIn(folder, {"-d", "list", "--file", damaged});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(damaged + ":4:"), std::string::npos) << refused.err;
    EXPECT_EQ(runIn(folder, {"list", "--file", (folder / "missing.xml").string()}).status, 2);
}

// Parses the output and compares it as a JSON value, so spacing and the order of keys do not
// matter, while the order inside the header, addons and elements arrays does. The second block is
// empty: its missing elements are null, but program and arguments are empty strings.
TEST(List, JsonHoldsTheHeaderAndEveryElementOfEveryBlockInOrder)
{
    TempFolder folder;
    // Non-ASCII stays UTF-8; control characters are escaped.
    const std::string list = folder.write("exe.xml", "<SimBase.Document Type=\"Launch\" version=\"1,0\">"
                                                      "<Descr>Launch</Descr><Filename>exe.xml</Filename>"
                                                      "<Launch.Addon><Name>Zürich \"Tower\"</Name><!-- note -->"
                                                      "<Path>C:\\ATC\\tower.exe</Path>"
                                                      "<CommandLine>a&#9;b&#13;</CommandLine></Launch.Addon>"
                                                      "<Launch.Addon/></SimBase.Document>")
                                 .string();
    const CliRun run = runIn(folder, {"list", "--json", "--file", list});
    EXPECT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    // The path goes through the JSON library's own quoting before it is joined in, because a
    // Windows path holds backslashes that would not be valid in the text as they are. The
    // character references in CommandLine are expected as a real tab and carriage return, and the
    // XML comment is not among the elements.
    EXPECT_EQ(json, Json::parse(R"({
        "file": )" + Json(list).dump() + R"(,
        "mode": "exe",
        "type": "Launch",
        "version": "1,0",
        "header": [{"element": "Descr", "value": "Launch"}, {"element": "Filename", "value": "exe.xml"}],
        "addons": [
            {"index": 1, "disabled": null, "name": "Zürich \"Tower\"", "path": "C:\\ATC\\tower.exe",
             "start": "plain", "program": "C:\\ATC\\tower.exe", "arguments": "a\tb\r",
             "elements": [{"element": "Name", "value": "Zürich \"Tower\""},
                          {"element": "Path", "value": "C:\\ATC\\tower.exe"},
                          {"element": "CommandLine", "value": "a\tb\r"}]},
            {"index": 2, "disabled": null, "name": null, "path": null, "start": "plain", "program": "",
             "arguments": "", "elements": []}
        ]
    })"));
    // Looks at the raw output because parsing hides the difference: an escaped ü and one written
    // in UTF-8 give the same parsed value.
    EXPECT_NE(run.out.find("Zürich"), std::string::npos);
}

// Rebuilds the plain text report from the JSON findings and compares the two as a whole, which
// checks the number, order, position, kind and wording of the findings without fixing any message
// here.
TEST(Check, JsonHoldsTheSameFindings)
{
    TempFolder folder;
    const std::string list = folder.write("exe.xml", "<SimBase.Document>\n"
                                                      "  <Launch.Addon><Disabled>yes</Disabled></Launch.Addon>\n"
                                                      "  <Launch.Addon><Name>B</Name>\n")
                                 .string();
    const CliRun text = runIn(folder, {"check", list});
    const CliRun json = runIn(folder, {"check", "--json", list});
    EXPECT_EQ(json.status, text.status);
    EXPECT_EQ(json.status, 2);
    const Json parsed = Json::parse(json.out);
    EXPECT_EQ(parsed.at("file"), list);
    std::string lines;
    for (const Json &finding : parsed.at("findings")) {
        lines += list;
        // A finding may belong to the list as a whole and then has a null line. Its text form is
        // the path, the kind and the text, with no position between them, and the column is not
        // read.
        if (!finding.at("line").is_null())
            lines += ":" + std::to_string(finding.at("line").get<int>()) + ":"
                + std::to_string(finding.at("column").get<int>());
        lines += ": " + finding.at("kind").get<std::string>() + ": " + finding.at("text").get<std::string>() + "\n";
    }
    EXPECT_EQ(lines, text.out);
    // Keeps the comparison above from passing on two empty reports.
    EXPECT_GE(parsed.at("findings").size(), 2u);
}

// A value that is no UTF-8 or holds a control character is a wrong command
// line: said, with where to read more, before any list is read or written.
TEST(WrongText, IsRefusedBeforeTheListIsTouched)
{
    TempFolder folder;
    const std::string list = folder.write("exe.xml", ExeList).string();
    // Each command comes with the middle part of its message; the loop adds the program's name and
    // the hint. The verb must be the first argument, because the hint names args[0], so a command
    // starting with -d would not fit. A lone FC byte is no UTF-8 sequence, and EF BF BE and EF BF
    // BF are well-formed UTF-8 for U+FFFE and U+FFFF, which XML does not allow.
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs{
        {{"add", "--file", list, "--name", "Radio\nDeck", "--path", "C:\\deck.exe"}, "--name holds a control character"},
        {{"set", "--file", list, "--index", "1", "Path", "C:\\Z\xFCrich.exe"}, "VALUE is not valid UTF-8"},
        {{"add", "--file", (folder / "new.xml").string(), "--name", "N", "--path", "C:\\n.exe", "--args", "-a\t-b"},
         "--args holds a control character"},
        {{"set", "--file", list, "--index", "1", "Name", "odd\xEF\xBF\xBE"}, "VALUE holds U+FFFE, a character XML cannot hold"},
        {{"add", "--file", list, "--name", "odd\xEF\xBF\xBF", "--path", "C:\\n.exe"},
         "--name holds U+FFFF, a character XML cannot hold"},
    };
    for (const auto &[args, says] : runs) {
        const CliRun run = runIn(folder, args);
        EXPECT_EQ(run.status, 2) << says;
        // The complete standard error is compared, so the refusal is said once and no complaint
        // about a list follows it.
        EXPECT_EQ(run.err, "pellugo-cli: " + says + "\nFor more, run pellugo-cli " + args[0] + " --help.\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(readBytes(list), ExeList);
    // Also shows that the add aimed at new.xml did not create it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

#ifndef _WIN32
// With no Wine prefix at all, the list the editor would open is the working
// folder's exe.xml, which no simulator reads: list reads it, but a writer
// writes no list it is not given, and says how to give one. A ~/.wine that
// is no Wine prefix is no prefix either.
TEST(NoWinePrefix, WritersWriteOnlyAListTheyAreGiven)
{
    // None of these names a list. The block selectors would fit the exe.xml in the working folder,
    // so if that list were taken by default the commands could succeed, and the test would notice.
    // The dry run is refused as well, although it would write nothing.
    const std::vector<std::vector<std::string>> writers{
        {"add", "--name", "Deck", "--path", "C:\\deck.exe"},
        {"-d", "add", "--name", "Panel", "--path", "C:\\panel.dll"},
        {"add", "--name", "Deck", "--path", "C:\\deck.exe", "--dry-run"},
        {"remove", "--index", "1"},
        {"enable", "--name", "Radio", "--all"},
        {"disable", "--index", "1"},
        {"set", "--index", "1", "Name", "Tower"},
    };
    // The second round creates an empty .wine folder in the home folder. The message must be the
    // same in both, as the mere presence of the folder does not make it a prefix.
    for (const bool wineFolder : {false, true}) {
        SCOPED_TRACE(wineFolder ? "~/.wine is no prefix" : "no ~/.wine");
        TempFolder folder;
        const fs::path list = folder.write("exe.xml", ExeList);
        if (wineFolder)
            fs::create_directories(folder / "home/.wine");
        const std::vector<std::string> before = folder.names();
        // The commands can share one folder because each must be refused; names and bytes are
        // compared once after the last of them.
        for (const std::vector<std::string> &args : writers) {
            SCOPED_TRACE(args.front());
            const CliRun run = runIn(folder, args);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "pellugo-cli: no Wine prefix found in " + (folder / "home/.wine").string()
                                   + " or in the compatdata folders of the Steam libraries; name the list to change"
                                     " with --file FILE or --sim ID\n");
        }
        EXPECT_EQ(folder.names(), before);
        EXPECT_EQ(readBytes(list), ExeList);

        // Reading needs no named list: without --file, list falls back to the working folder's
        // exe.xml and prints its first block.
        const CliRun listed = runIn(folder, {"list"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.out.substr(0, 2), "1\t");
        // The same file can be changed as soon as it is named, here by a relative path. This run
        // comes last because it is the one that alters the list.
        const CliRun named = runIn(folder, {"disable", "--index", "1", "--file", "exe.xml"});
        EXPECT_EQ(named.status, 0) << named.err;
        EXPECT_NE(readBytes(list), ExeList);
    }
}
#endif

} // namespace
} // namespace pellugo
