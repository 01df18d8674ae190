/*
 * Runs the command line program's `add` in temporary folders and checks its exit status, its
 * messages and the files it leaves. The table test merges a text of blocks into a list, creates a
 * list or expects a refusal, each row giving the state before and after. The `AddBlocksAgain`
 * tests add the same thing twice and expect the second run to change nothing. The limit test feeds
 * oversized input to `add` and also to `dump` and `restore`, which share the refusal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "cli/Cli.h"
#include "cli/tests/support/CliRun.h"
#include "document/Load.h"
#include "document/SideCopies.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// Its one program is switched off, so a merge that switches it on shows in the tree.
const std::string ExeList = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                            "<Descr>Launch</Descr>\n"
                            "<Launch.Addon><Disabled>True</Disabled><Name>Clouds</Name>"
                            "<Path>C:\\Tools\\clouds.exe</Path></Launch.Addon>\n"
                            "</SimBase.Document>\n";

const std::string ExeTree = "Descr=Launch\nLaunch.Addon=\n  Disabled=True\n  Name=Clouds\n  Path=C:\\Tools\\clouds.exe\n";

// Instructions as an add-on gives them: one block for a new program, one
// that switches on a program the list has already.
const std::string Readme = "Add these to exe.xml (keep a copy & close the simulator first):\r\n"
                           "\r\n"
                           "<Launch.Addon>\r\n  <Name>Radio</Name>\r\n  <Disabled>false</Disabled>\r\n"
                           "  <Path>C:\\Radio\\deck.exe</Path>\r\n</Launch.Addon>\r\n"
                           "<Launch.Addon>\r\n  <Disabled>False</Disabled>\r\n  <Path>c:/tools/clouds.exe</Path>\r\n"
                           "</Launch.Addon>\r\n";

// The existing block stays first and keeps its Name, which the text does not give, while Disabled
// and Path take the text's values. The Path matched although C:\Tools and c:/tools differ in case
// and slashes. Radio matches nothing and goes to the end.
const std::string ReadmeTree = "Descr=Launch\nLaunch.Addon=\n  Disabled=False\n  Name=Clouds\n"
                               "  Path=c:/tools/clouds.exe\n"
                               "Launch.Addon=\n  Name=Radio\n  Disabled=False\n  Path=C:\\Radio\\deck.exe\n";

// The list `file` before (nothing: not there), the block text in BLOCK (or
// on standard input for "-"), the exit status, the tree afterwards
// (nothing: the folder as it was) and a part of what goes to standard
// output and to standard error.
struct BlockCase : TableRow {
    // The name also sets the list's mode: no row passes -d, yet the dll.xml row is judged by that
    // mode's rules.
    const char *file;
    std::optional<std::string> bytes;
    // Offered both as a file and on standard input; the row's arguments decide which one is read.
    std::string text;
    // FILE and BLOCK stand for the full paths, which are known only once the temporary folder
    // exists.
    std::vector<std::string> args;
    int status;
    std::optional<std::string> tree;
    // This and `saysErr` are looked for as parts of the output, so a row need not give all that is
    // printed.
    std::string saysOut;
    std::string saysErr;
};

class AddBlocks : public testing::TestWithParam<BlockCase> {};

// Sets up the folder, runs the command once, then checks status and messages for every row. After
// that a row without a tree must find its folder untouched, and a row with one must find a list
// that loads to that tree.
TEST_P(AddBlocks, MergeTheBlocksOfTheTextOrChangeNothing)
{
    const BlockCase &row = GetParam();
    TempFolder folder;
    const fs::path list = folder / row.file;
    if (row.bytes)
        folder.write(row.file, *row.bytes);
    // Written before the names are noted, so that the block file itself does not count as a
    // change.
    const fs::path block = folder.write("readme.txt", row.text);
    const std::vector<std::string> before = folder.names();
    std::vector<std::string> args;
    // Replacement works inside an argument too: BLOCK.missing becomes the path of readme.txt with
    // ".missing" after it, a file that is not there.
    for (const std::string &arg : row.args)
        args.push_back(replaced(replaced(arg, "FILE", list.string()), "BLOCK", block.string()));

    const CliRun run = runIn(folder, args, row.text);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_NE(run.out.find(replaced(row.saysOut, "FILE", list.string())), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(replaced(replaced(row.saysErr, "FILE", list.string()), "BLOCK", block.string())),
              std::string::npos)
        << run.err;
    // Equal names show that no backup or other file was left behind, equal bytes that the list was
    // not even laid out anew. A list that was missing must still be missing, which the names
    // cover.
    if (!row.tree) {
        EXPECT_EQ(folder.names(), before);
        if (row.bytes) {
            EXPECT_EQ(readBytes(list), *row.bytes);
        }
        return;
    }
    // Trees are compared, not bytes, so these rows say nothing about the layout in which the list
    // is saved.
    EXPECT_EQ(dump(loadFile(list)->tree), *row.tree);
}

// Messages follow the order of the text, but their numbers are positions in the list: Radio comes
// first in the text and is block 2, Clouds comes second and is block 1. In a list just created
// there is nothing to match, so the nameless second block is added as well and reported with an
// empty name. A dry run prints the list to standard output, which moves the messages to standard
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddBlocks,
    testing::Values(
        BlockCase{{"FromAFile"}, "exe.xml", ExeList, Readme, {"add", "--file", "FILE", "--block", "BLOCK"}, 0,
                  ReadmeTree,
                  "FILE: added add-on block 2 \"Radio\"\n"
                  "FILE: add-on block 1 \"Clouds\" has the same Path; updated it in place\n",
                  ""},
        BlockCase{{"FromStandardInput"}, "exe.xml", ExeList, Readme, {"add", "--block", "-", "--file", "FILE"}, 0,
                  ReadmeTree, "FILE: added add-on block 2 \"Radio\"\n", ""},
        BlockCase{{"CreatesAMissingList"}, "exe.xml", std::nullopt, Readme, {"add", "--file", "FILE", "--block", "-"},
                  0,
                  "Descr=Launch\nFilename=exe.xml\nDisabled=False\nLaunch.ManualLoad=False\n"
                  "Launch.Addon=\n  Name=Radio\n  Disabled=False\n  Path=C:\\Radio\\deck.exe\n"
                  "Launch.Addon=\n  Disabled=False\n  Path=c:/tools/clouds.exe\n",
                  "FILE: added add-on block 2 \"\"\n", ""},
        // A dll.xml's blocks hold no CommandLine: kept, with a warning.
        BlockCase{{"ElementOfTheOtherMode"}, "dll.xml", std::nullopt,
                  "Step 1:\n<Launch.Addon><Name>G</Name><Path>C:\\g.dll</Path><CommandLine>-x</CommandLine>"
                  "</Launch.Addon>",
                  {"add", "--file", "FILE", "--block", "BLOCK"}, 0,
                  "Descr=Launch\nFilename=dll.xml\nDisabled=False\nLaunch.ManualLoad=False\n"
                  "Launch.Addon=\n  Name=G\n  Path=C:\\g.dll\n  CommandLine=-x\n",
                  "FILE: added add-on block 1 \"G\"\n",
                  "pellugo-cli: BLOCK:2: warning: the add-on block holds CommandLine, which the blocks of dll.xml do "
                  "not hold; it was kept\n"},
        BlockCase{{"DryRunWritesNothing"}, "exe.xml", ExeList, Readme,
                  {"add", "--dry-run", "--file", "FILE", "--block", "BLOCK"}, 0, std::nullopt,
                  "    <Path>C:\\Radio\\deck.exe</Path>\r\n", "FILE: added add-on block 2 \"Radio\"\n"},
        // Nothing to add: exit status 2, and the list stays as it was.
        BlockCase{{"TextWithoutBlock"}, "exe.xml", ExeList, "Copy deck.exe to C:\\Radio & start <it>.",
                  {"add", "--file", "FILE", "--block", "-"}, 2, std::nullopt, "",
                  "pellugo-cli: standard input: holds no add-on block (<Launch.Addon> ... </Launch.Addon>); "
                  "nothing was added\n"},
        BlockCase{{"OnlyAMalformedBlock"}, "exe.xml", ExeList,
                  "<Launch.Addon>\n<Name>A & B</Name><Path>C:\\ab.exe</Path></Launch.Addon>",
                  {"add", "--file", "FILE", "--block", "BLOCK"}, 2, std::nullopt, "",
                  "pellugo-cli: BLOCK:2: warning: this add-on block is not well-formed XML ("},
        BlockCase{{"NoSuchBlockFile"}, "exe.xml", ExeList, "",
                  {"add", "--file", "FILE", "--block", "BLOCK.missing"}, 2, std::nullopt, "",
                  "BLOCK.missing: there is no such file\n"}),
    RowLabel());

// The second run must recognise both blocks by what the first one wrote, including the one whose
// text gives no Name.
TEST(AddBlocksAgain, ChangesNothingTheSecondTime)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", ExeList);
    const std::vector<std::string> args{"add", "--file", list.string(), "--block", "-"};
    // Stops the test on failure, since the comparison below means nothing unless the first run
    // worked.
    ASSERT_EQ(runIn(folder, args, Readme).status, 0);
    // Read after the first run, as that one does change the list.
    const std::string once = readBytes(list);

    const CliRun again = runIn(folder, args, Readme);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readBytes(list), once);
    // The whole output is compared here, so any further message would fail the test. The Clouds
    // block counts as unchanged though the text lacks its Name: a value the text does not give is
    // no difference.
    EXPECT_EQ(again.out, list.string() + ": add-on block 2 \"Radio\" has the same Path and values already; unchanged\n"
                             + list.string() + ": add-on block 1 \"Clouds\" has the same Path and values already; "
                                               "unchanged\n");
}

// No input is read without a bound: a text of blocks or a list larger than
// any list is refused before it fills the memory, the list left alone.
TEST(Limits, TooLargeATextOrListIsRefusedNamingIt)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", ExeList);
    // One byte past the limit, the smallest text that must be refused.
    const CliRun endless = runIn(folder, {"add", "--file", list.string(), "--block", "-"},
                                 std::string(MaxListBytes + 1, 'x'));
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "pellugo-cli: standard input: goes on past 64 MB, more than any launch list holds; no "
                           "text of add-on blocks is that long\n");
    // The text is refused as a whole: nothing is merged from the part that was read before the
    // limit.
    EXPECT_EQ(readBytes(list), ExeList);

    // Sparse: a gigabyte the file system does not store.
    const fs::path huge = folder / "huge.xml";
    { std::ofstream(huge, std::ios::binary) << "<SimBase.Document>"; }
    // 1 << 30 is 1,073,741,824 bytes, which the message gives as 1.0 GB. The stream above is
    // closed by the end of its statement, so its text is on disk before the file grows.
    fs::resize_file(huge, std::uintmax_t(1) << 30);
    // The huge file plays a different part in each command: the list to print, the text of blocks,
    // and the copy to restore from. Each has to refuse it by name.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"dump", huge.string()}, {"add", "--file", list.string(), "--block", huge.string()},
          {"restore", "--file", list.string(), huge.string()}}) {
        const CliRun run = runIn(folder, args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err.find(huge.string() + ": is 1.0 GB, more than any launch list holds"), std::string::npos)
            << run.err;
    }
    // Both `add` and `restore` had this list as their target, so a refusal that came after writing
    // would show here.
    EXPECT_EQ(readBytes(list), ExeList);
}

// Adding what the list holds already writes nothing: neither the list, in
// whatever layout it has, nor its backup.
TEST(AddBlocksAgain, LeavesTheListAndItsBackupAlone)
{
    // The same program given in two ways, as blocks on standard input and through options. The
    // fourth argument, --block or --name, tells the two apart in the failure messages.
    const std::vector<std::vector<std::string>> adds{
        {"add", "--file", "FILE", "--block", "-"},
        {"add", "--file", "FILE", "--name", "Radio", "--path", "C:\\Radio\\deck.exe"},
    };
    for (const std::vector<std::string> &add : adds) {
        TempFolder folder;
        const fs::path list = folder.write("exe.xml", ExeList);
        std::vector<std::string> args;
        for (const std::string &arg : add)
            args.push_back(arg == "FILE" ? list.string() : arg);
        // This first run does change the list and so makes exe.bak, which the steps below rely on.
        ASSERT_EQ(runIn(folder, args, Readme).status, 0);
        // Written again, the files would get new times.
        const auto longAgo = fs::last_write_time(list) - std::chrono::hours(24);
        // Setting the time throws when a file is missing, so a first run that left no backup fails
        // here.
        for (const char *name : {"exe.xml", "exe.bak"})
            fs::last_write_time(folder / name, longAgo);
        // Taken after the first run: the second is measured against what that one left, not
        // against the list at the start.
        const std::string list1 = readBytes(list), backup1 = readBytes(folder / "exe.bak");
        const std::vector<std::string> names = folder.names();

        const CliRun again = runIn(folder, args, Readme);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(readBytes(list), list1) << add[3];
        EXPECT_EQ(readBytes(folder / "exe.bak"), backup1) << add[3];
        // Catches a file written again with the same bytes, which the comparisons above would let
        // pass.
        for (const char *name : {"exe.xml", "exe.bak"}) {
            EXPECT_EQ(fs::last_write_time(folder / name), longAgo) << name << " " << add[3];
        }
        // A further backup or a leftover temporary file would appear as a new name.
        EXPECT_EQ(folder.names(), names) << add[3];
    }
}

} // namespace
} // namespace pellugo
