/*
 * Runs the check command inside a temporary Wine prefix and compares its findings, its exit status
 * and what it leaves on disk. The table's rows differ in the text of the list alone and share one
 * prefix layout; the tests after it vary the surroundings instead: no prefix, a simulator's
 * settings folder, no file given, a file that is not there. A run exits with 0 when it has nothing
 * or just notes to say, 1 when there are warnings, and 2 when there is an error or the list cannot
 * be opened. Findings belong on standard output, so standard error is expected to be empty except
 * where the file cannot be opened. Expected text holds FILE, which has to be replaced by the path
 * as passed before the two are compared.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <nlohmann/json.hpp>

#include "cli/Output.h"
#include "cli/tests/support/CliRun.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "addons/ProgramHeader.h"
#include "addons/tests/support/ProgramBytes.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// A list, what check prints for it (FILE standing for the file as given) and
// its exit status. The Wine prefix holds the programs
// C:\Tools\Clouds\painter.exe and C:\Tools\Radio\deck.exe.
struct CheckCase : TableRow {
    // Written to exe.xml byte for byte, so the positions in `out` count from its first character.
    std::string text;
    // Follows the worst finding: a note alone leaves 0, a warning makes 1, and one error makes 2
    // however many warnings stand beside it.
    int status;
    // The whole of standard output, compared for equality: a row fails on an extra finding,
    // another order or a changed word. Empty means that check prints nothing.
    const char *out;
};

// Holds no state: each row builds its own prefix in the test body, so rows can run in any order or
// alone.
class Check : public testing::TestWithParam<CheckCase> {};

// Besides the output and the status, this holds check to reading: the list's bytes and the number
// of files beside it must be the same after the run.
TEST_P(Check, PrintsOneFindingPerLineAndExitsWithTheWorstKind)
{
    const CheckCase &row = GetParam();
    const TempPrefix prefix;
    // Rows that name these two programs would otherwise gain a "does not exist" warning for them.
    // Both are made as 32-bit programs, not libraries, which is what an exe.xml starts.
    for (const char *program : {"Tools/Clouds/painter.exe", "Tools/Radio/deck.exe"})
        std::ofstream(prefix.touch(prefix.driveC() / program), std::ios::binary) << programBytes(MachineI386, false);
    // An output stream makes no folders, so writing the list relies on the prefix having "work" in
    // it already.
    const fs::path folder = prefix.root() / "work";
    // Binary mode keeps line ends and zero bytes as the row has them. The stream is a temporary
    // that closes at the end of this statement, so the text is on disk before check reads it.
    std::ofstream(folder / "exe.xml", std::ios::binary) << row.text;
    // Given in a spelling of its own, which every line repeats.
    const std::string file = (folder / "." / "exe.xml").string();

    TextOutput out, err;
    EXPECT_EQ(runCli({"check", file}, out, err, prefix.environment()), row.status);
    EXPECT_EQ(out.text(), replaced(row.out, "FILE", file));
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(readBytes(folder / "exe.xml"), row.text);
    // A default-made directory_iterator is the end, so the distance is the number of entries: 1 is
    // the list itself, with no backup or other file written next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Positions are line:column, both counted from 1. In DamagedListWithWarnings the fourth line has 4
// spaces, the 6 characters of <Path> and a path of 27, so the bad closing tag starts at column 38;
// the text is 7 lines with a line end after the last, so the end of the file is 8:1. Blocks count
// from 1 too. SamePathTwice shows paths compared without regard to letter case or the kind of
// slash, and OddLayoutAndLetterCase that a skipped block does not count as a second registration.
// An empty file has no position to name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    testing::Values(
        CheckCase{{"FineList"}, readBytes(testData("damaged/one-line-fine.xml")), 0, ""},
        // The elements' words in any letter case are the same words; the
        // block's own name is not: the simulator skips a <launch.addon>.
        CheckCase{{"OddLayoutAndLetterCase"},
                  "<simbase.document>\n"
                  "<Launch.Addon><name>A</name><PATH>c:/tools/clouds/PAINTER.EXE</PATH>"
                  "<disabled>true</disabled><NewConsole>FALSE</NewConsole></Launch.Addon>\n"
                  "<launch.addon><Name>B</Name><Path>C:\\Tools\\Clouds\\painter.exe</Path></launch.addon>\n"
                  "</simbase.document>\n",
                  1,
                  "FILE:3:1: warning: the simulator reads add-on blocks written <Launch.Addon> only, letter case "
                  "included: it skips this <launch.addon>\n"},
        CheckCase{{"SamePathTwice"},
                  "<SimBase.Document>\n"
                  "  <Launch.Addon><Name>A</Name><Path>C:\\Tools\\Clouds\\painter.exe</Path></Launch.Addon>\n"
                  "  <Launch.Addon><Name>B</Name><Path>C:\\Tools\\Radio\\deck.exe</Path></Launch.Addon>\n"
                  "  <Launch.Addon><Name>C</Name><Path>c:/tools/CLOUDS\\Painter.exe</Path></Launch.Addon>\n"
                  "</SimBase.Document>\n",
                  1,
                  "FILE:4:3: warning: c:/tools/CLOUDS\\Painter.exe is registered twice; block 1 names it first\n"},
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
                  "FILE:3:3: warning: the file C:\\Tools\\Radio\\missing.exe does not exist\n"
                  "FILE:4:3: warning: the file D:\\Tools\\deck.exe does not exist\n"},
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
                  "FILE:6:3: warning: C:/Tools/Clouds/painter.exe is registered twice; block 1 names it first\n"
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
                  "FILE:3:3: warning: the add-on block \"B\" has no Path: the simulator has nothing to start\n"
                  "FILE:4:3: warning: the add-on block without a name has no Path: the simulator has nothing to "
                  "start\n"},
        // The lost text is named as one region; what is left of the block it
        // cut into has lost its Path.
        CheckCase{{"ZeroBytesInTheMiddle"}, readBytes(testData("damaged/zeros-in-the-middle.xml")), 2,
                  "FILE:11:3: warning: the add-on block \"Menu Maker\" has no Path: the simulator has nothing to "
                  "start\n"
                  "FILE:14:22: error: zero bytes cut off the value of <Path> opened on line 14\n"
                  "FILE:14:22: error: 512 zero bytes stand here in place of lost text, inside the add-on block "
                  "\"Menu Maker\", and the text after them up to line 16 is broken\n"},
        // Where the list lies names no simulator, so its own folder is not
        // known: a note, not a warning.
        CheckCase{{"RelativePathIsNotLookedFor"},
                  "<SimBase.Document>\n"
                  "  <Launch.Addon><Path>Modules\\deck.exe</Path></Launch.Addon>\n"
                  "</SimBase.Document>\n",
                  0,
                  "FILE:2:3: note: Modules\\deck.exe is not a full path: the simulator looks for it in its own "
                  "folder, which the registry does not name here, so it was not looked for\n"},
        CheckCase{{"SimConnectFile"},
                  "<SimBase.Document Type=\"SimConnect\" version=\"1,0\">\n"
                  "  <SimConnect.Comm><Protocol>IPv4</Protocol><Port>500</Port></SimConnect.Comm>\n"
                  "</SimBase.Document>\n",
                  1,
                  "FILE:1:1: warning: this is a SimConnect.xml file, not a launch list: the simulator starts "
                  "nothing from it\n"},
        CheckCase{{"EmptyFile"}, "", 2, "FILE: error: the file is empty\n"}),
    RowLabel());

// The list is the one that the table's FineList row passes without a word, so the note is all that
// the lost prefix adds. It names the file without line and column, as it is about the whole run,
// and it leaves the status at 0.
TEST(CheckFile, WithoutAWinePrefixNotesThatProgramsAreNotLookedForAndPasses)
{
    const TempPrefix prefix;
    FixedEnvironment env = prefix.environment();
    // The prefix itself stays on disk; the variable alone points away from it, to a folder that
    // nothing here creates.
    env.variables["WINEPREFIX"] = (prefix.root() / "missing").string();
    const std::string file = (prefix.root() / "work" / "exe.xml").string();
    std::ofstream(file, std::ios::binary) << readBytes(testData("damaged/one-line-fine.xml"));
    TextOutput out, err;
    EXPECT_EQ(runCli({"check", file}, out, err, env), 0);
    EXPECT_EQ(out.text(), file + ": note: programs are not looked for: no Wine prefix was found\n");
}

// A dll.xml in Prepar3D v5's settings folder, the simulator's own folder
// named in the registry: its libraries are judged for that 64-bit simulator
// and a Path that is not a full path is looked for in its folder.
TEST(CheckFile, InASimulatorsFolderIsJudgedForThatSimulator)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    // In a raw string the backslashes stay as typed, so the doubled ones reach the file, where
    // they are the registry text's own escapes. SetupPath is what turns Modules\gone.dll into
    // C:\P3D5\Modules\gone.dll in the expected text.
    prefix.writeReg("system.reg", R"([Software\\Lockheed Martin\\Prepar3D v5] 1
"SetupPath"="C:\\P3D5\\"
)");
    const fs::path c = prefix.driveC();
    // One file for each judgement: a 64-bit library that is fine, a 32-bit library that the
    // simulator cannot load, and a program, 64-bit so that just its kind is wrong. gone.dll is
    // left out on purpose of the fourth block.
    std::ofstream(prefix.touch(c / "P3D5/Modules/lib64.dll"), std::ios::binary) << programBytes(MachineAmd64, true);
    std::ofstream(prefix.touch(c / "Addons/lib32.dll"), std::ios::binary) << programBytes(MachineI386, true);
    std::ofstream(prefix.touch(c / "Addons/tool.exe"), std::ios::binary) << programBytes(MachineAmd64, false);
    const std::string blocks = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                               "  <Launch.Addon><Name>Fine</Name><Path>Modules\\lib64.dll</Path></Launch.Addon>\n"
                               "  <Launch.Addon><Name>Old</Name><Path>C:\\Addons\\lib32.dll</Path></Launch.Addon>\n"
                               "  <Launch.Addon><Name>Tool</Name><Path>C:\\Addons\\tool.exe</Path></Launch.Addon>\n"
                               "  <Launch.Addon><Name>Gone</Name><Path>Modules\\gone.dll</Path></Launch.Addon>\n"
                               "</SimBase.Document>\n";
    // The name dll.xml is enough to have the blocks judged as libraries: the first run below gives
    // no -d.
    const fs::path list = c / "users/pilot/AppData/Roaming/Lockheed Martin/Prepar3D v5/dll.xml";
    std::ofstream(prefix.touch(list), std::ios::binary) << blocks;
    const std::string file = list.string();
    // Nothing is expected for block 1: its relative path has to be found under the simulator's
    // folder, and its library has to fit a 64-bit program.
    const std::string expected =
        "FILE:3:3: warning: C:\\Addons\\lib32.dll is a library for 32-bit Windows (x86); Prepar3D v5 is a "
        "64-bit program and cannot load it\n"
        "FILE:4:3: warning: C:\\Addons\\tool.exe is a program, not a library (DLL): dll.xml loads libraries; "
        "a program belongs in exe.xml\n"
        "FILE:5:3: warning: the file C:\\P3D5\\Modules\\gone.dll does not exist\n";

    const CliRun text = runCliWith(prefix.environment(), {"check", file});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, replaced(expected, "FILE", file));
    EXPECT_EQ(text.err, "");
    // --sim names the same list and the same simulator.
    const CliRun sim = runCliWith(prefix.environment(), {"-d", "check", "--sim", "p3d5"});
    // Equal output also means that --sim arrives at the same spelling of the path, since the path
    // starts every line.
    EXPECT_EQ(sim.status, 1);
    EXPECT_EQ(sim.out, text.out);

    const CliRun json = runCliWith(prefix.environment(), {"check", "--json", file});
    EXPECT_EQ(json.status, 1);
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    std::vector<std::tuple<std::string, int, std::string>> findings;
    // at() throws on a missing key, so a finding without one of these fields fails the test rather
    // than being read as something else.
    for (const nlohmann::json &finding : parsed.at("findings"))
        findings.emplace_back(finding.at("rule"), finding.at("block"), finding.at("name"));
    EXPECT_EQ(findings, (std::vector<std::tuple<std::string, int, std::string>>{
                            {"wrong-architecture", 2, "Old"},
                            {"program-in-dll-list", 3, "Tool"},
                            {"program-missing", 4, "Gone"},
                        }));

    // The same list elsewhere, under another name: no simulator is known,
    // and -d alone makes it a dll.xml.
    const fs::path elsewhere = prefix.root() / "work/libraries.xml";
    // The bytes are the same as before, so what differs in the next two runs comes from the place,
    // the name and -d.
    std::ofstream(elsewhere, std::ios::binary) << blocks;
    const CliRun asExe = runCliWith(prefix.environment(), {"check", elsewhere.string()});
    const CliRun asDll = runCliWith(prefix.environment(), {"-d", "check", elsewhere.string()});
    // Read as an exe.xml, the list has the opposite fault: now the library is out of place.
    EXPECT_NE(asExe.out.find("C:\\Addons\\lib32.dll is a library (DLL), not a program"), std::string::npos)
        << asExe.out;
    EXPECT_EQ(asDll.out.find("is a library (DLL), not a program"), std::string::npos) << asDll.out;
    EXPECT_NE(asDll.out.find("C:\\Addons\\tool.exe is a program, not a library"), std::string::npos) << asDll.out;
    // Whether a library is a program or a DLL can be told from the file alone, but a wrong
    // architecture needs a simulator to compare it with, so the 32-bit library draws no such
    // warning here.
    EXPECT_EQ(asDll.out.find("32-bit"), std::string::npos) << asDll.out;
}

// Without FILE, check takes the list the editor would open, as list does:
// the settings folder's exe.xml, with -d its dll.xml.
TEST(CheckFile, NotGivenIsTheListTheEditorWouldOpen)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    const fs::path settings = prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX";
    std::ofstream(prefix.touch(settings / "exe.xml"), std::ios::binary)
        << "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
           "  <Launch.Addon><Name>Gone</Name><Path>C:\\Tools\\gone.exe</Path></Launch.Addon>\n"
           "</SimBase.Document>\n";
    // Left empty, which is an error and exits with 2, while the exe.xml above has a missing
    // program and exits with 1: the status alone tells which list was read.
    std::ofstream(prefix.touch(settings / "dll.xml"), std::ios::binary) << "";
    const struct {
        std::vector<std::string> alone;
        const char *list;
        int status;
    } rows[] = {{{"check"}, "exe.xml", 1}, {{"-d", "check"}, "dll.xml", 2}};
    // Each command runs twice, with the list's path and without it, and both runs must print the
    // same.
    for (const auto &row : rows) {
        std::vector<std::string> named = row.alone;
        named.push_back((settings / row.list).string());
        const CliRun given = runCliWith(prefix.environment(), named);
        const CliRun alone = runCliWith(prefix.environment(), row.alone);
        EXPECT_EQ(alone.status, row.status) << row.list << alone.err;
        EXPECT_EQ(alone.out, given.out) << row.list;
        // Equal output would not show which list was taken, so its name must be in the text as
        // well.
        EXPECT_NE(alone.out.find(row.list), std::string::npos) << alone.out;
    }
}

// A list that cannot be opened has no findings, so standard output stays empty and the message
// goes to standard error, unlike a damaged or empty list, whose errors are findings.
TEST(CheckFile, ThatCannotBeOpenedIsExitStatusTwoAndNamed)
{
    const TempPrefix prefix;
    const std::string file = (prefix.root() / "work" / "missing.xml").string();
    TextOutput out, err;
    EXPECT_EQ(runCli({"check", file}, out, err, prefix.environment()), 2);
    EXPECT_EQ(out.text(), "");
    EXPECT_NE(err.text().find(file), std::string::npos) << err.text();
    // The failed run must not leave a new file under the name it was given.
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace pellugo
