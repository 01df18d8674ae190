#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "document/Recover.h"
#include "document/tests/support/TableTest.h"
#include "addons/EntryRules.h"
#include "addons/ProgramHeader.h"
#include "addons/tests/support/ProgramBytes.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

TEST(EntryRuleTable, HoldsEveryRuleInOrderWithItsOwnKeyAndTheSameWordsInBothLanguages)
{
    const std::vector<EntryRule> &rules = entryRules();
    ASSERT_EQ(rules.size(), static_cast<std::size_t>(RuleId::CmdStart) + 1);
    std::set<std::string_view> keys;
    for (std::size_t at = 0; at < rules.size(); ++at) {
        const EntryRule &rule = rules[at];
        EXPECT_EQ(static_cast<std::size_t>(rule.id), at) << rule.key;
        EXPECT_EQ(&entryRule(rule.id), &rule);
        EXPECT_TRUE(keys.insert(rule.key).second) << rule.key;
        EXPECT_EQ(rule.key.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos) << rule.key;
        // A German text that lost a field would show the reader less.
        for (const char *field : {"{path}", "{name}", "{other}", "{simulator}", "{bits}"})
            EXPECT_EQ(rule.english.find(field) == std::string_view::npos,
                      rule.german.find(field) == std::string_view::npos)
                << rule.key << ' ' << field;
    }
}

// Every rule's row: a list judged in a Wine prefix whose C: holds
//   C:\Addons\ program32.exe, program64.exe, lib32.dll, lib64.dll,
//              libarm.dll (made-up PE headers), tool.py, readme.exe (text),
//              dos.exe (MZ without PE), pipe.exe (a named pipe), loop.exe (a
//              link to itself), Sub\ (a folder)
//   C:\Sim\    Modules\lib64.dll: the simulator's own folder, when the row
//              says the registry names it.
// and the findings as rule and block position.
struct JudgeCase : TableRow {
    Mode mode;
    const char *simulator;  // an id, or null: not known
    bool simulatorFolder;
    std::string list;
    std::vector<std::pair<RuleId, std::size_t>> findings;
    bool lookedFor = true;  // false: judged without a Wine prefix, as no host finds programs
};

std::string block(std::string_view path, bool disabled = false, std::string_view name = "Add-on")
{
    return "<Launch.Addon><Disabled>" + std::string(disabled ? "True" : "False") + "</Disabled><Name>"
        + std::string(name) + "</Name><Path>" + std::string(path) + "</Path></Launch.Addon>\n";
}

// A block that starts its program through `path`, the starter or cmd.exe.
std::string startingBlock(std::string_view commandLine, std::string_view path = R"(C:\Pellugo\pellugo-start.exe)")
{
    return "<Launch.Addon><Name>Add-on</Name><Path>" + std::string(path) + "</Path><CommandLine>"
        + std::string(commandLine) + "</CommandLine></Launch.Addon>\n";
}

std::string launchList(const std::string &blocks)
{
    return "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
        + blocks + "</SimBase.Document>\n";
}

class JudgedList : public testing::TestWithParam<JudgeCase> {
protected:
    void SetUp() override
    {
        const fs::path addons = m_prefix.driveC() / "Addons";
        fs::create_directories(addons / "Sub");
        write(addons / "program32.exe", programBytes(MachineI386, false));
        write(addons / "program64.exe", programBytes(MachineAmd64, false));
        write(addons / "lib32.dll", programBytes(MachineI386, true));
        write(addons / "lib64.dll", programBytes(MachineAmd64, true));
        write(addons / "libarm.dll", programBytes(MachineArm64, true));
        write(addons / "tool.py", "print('hello')\n");
        write(addons / "readme.exe", "Start the tool from the menu.\n");
        std::string dos(0x80, '\0');
        dos.replace(0, 2, "MZ");
        dos[0x3C] = 0x40;
        write(addons / "dos.exe", dos);
        ASSERT_EQ(mkfifo((addons / "pipe.exe").c_str(), 0600), 0);
        fs::create_symlink("loop.exe", addons / "loop.exe");
        write(m_prefix.driveC() / "Sim/Modules/lib64.dll", programBytes(MachineAmd64, true));
        write(m_prefix.driveC() / "Pellugo/pellugo-start.exe", programBytes(MachineAmd64, false));
    }

    static void write(const fs::path &file, const std::string &bytes)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    [[nodiscard]] HostSystem host() const
    {
        HostSystem host;
        host.paths = std::make_shared<WinePaths>(m_prefix.prefix(), m_prefix.root() / "work");
        host.winePrefix = m_prefix.prefix();
        return host;
    }

    TempPrefix m_prefix;
};

TEST_P(JudgedList, FindsWhyAnAddonDoesNotStart)
{
    const JudgeCase &row = GetParam();
    EntryTree tree;
    DocumentValues values;
    ASSERT_TRUE(recoverTree(tree, values, row.list).recovered || row.list.find("SimConnect") != std::string::npos);
    const HostSystem system = host();
    JudgeContext context;
    context.mode = row.mode;
    context.host = row.lookedFor ? &system : nullptr;
    context.simulator = row.simulator ? simulatorById(row.simulator) : nullptr;
    if (row.simulatorFolder)
        context.simulatorFolder = m_prefix.driveC() / "Sim";

    const std::vector<EntryFinding> findings = judgeList(tree, values, context);
    std::vector<std::pair<RuleId, std::size_t>> found;
    for (const EntryFinding &finding : findings) {
        found.emplace_back(finding.rule, finding.block);
        EXPECT_EQ(finding.severity, entryRule(finding.rule).severity);
        // The block's item, so that a place can be found for it.
        if (finding.block > 0) {
            ASSERT_NE(finding.item, nullptr);
            EXPECT_TRUE(isAddonBlock(*finding.item));
        } else {
            EXPECT_EQ(finding.item, nullptr);
        }
        EXPECT_EQ(finding.text.find('{'), std::string::npos) << finding.text;
    }
    EXPECT_EQ(found, row.findings);
}

const JudgeCase Rows[] = {
    {{"Fine"}, Mode::Exe, "fsx", false,
     launchList(block(R"(C:\Addons\program32.exe)") + block(R"(c:/addons/PROGRAM64.EXE)")), {}},
    {{"FineLibraries"}, Mode::Dll, "p3d5", true,
     launchList(block(R"(C:\Addons\lib64.dll)") + block(R"(Modules\lib64.dll)")), {}},
    {{"ProgramMissing"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\program32.exe)") + block(R"(C:\Addons\gone.exe)") + block(R"(D:\Tools\deck.exe)")),
     {{RuleId::ProgramMissing, 2}, {RuleId::ProgramMissing, 3}}},
    {{"PathIsFolder"}, Mode::Exe, nullptr, false, launchList(block(R"(C:\Addons\Sub\)") + block(R"(C:\Addons)")),
     {{RuleId::PathIsFolder, 1}, {RuleId::PathIsFolder, 2}}},
    // Named by their extension, there or not; a script is not also said to
    // lack a program header.
    {{"ScriptNotProgram"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\tool.py)") + block(R"(C:\Addons\Start.BAT)") + block(R"(C:\Addons\tool.py.exe)")),
     {{RuleId::ScriptNotProgram, 1}, {RuleId::ScriptNotProgram, 2}, {RuleId::ProgramMissing, 2},
      {RuleId::ProgramMissing, 3}}},
    // A pipe named like a program is no file to read, not a file of the
    // wrong kind.
    {{"NotAWindowsProgram"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\readme.exe)") + block(R"(C:\Addons\dos.exe)") + block(R"(C:\Addons\pipe.exe)")),
     {{RuleId::NotAWindowsProgram, 1}, {RuleId::NotAWindowsProgram, 2}, {RuleId::ProgramUnreadable, 3}}},
    {{"LibraryInExeList"}, Mode::Exe, "p3d5", false, launchList(block(R"(C:\Addons\lib64.dll)")),
     {{RuleId::LibraryInExeList, 1}}},
    {{"ProgramInDllList"}, Mode::Dll, "p3d5", false, launchList(block(R"(C:\Addons\program64.exe)")),
     {{RuleId::ProgramInDllList, 1}}},
    // Each simulator loads libraries of its own bits only; for one not known
    // nothing is said.
    {{"WrongArchitectureIn64BitSimulator"}, Mode::Dll, "p3d4", false,
     launchList(block(R"(C:\Addons\lib32.dll)") + block(R"(C:\Addons\lib64.dll)") + block(R"(C:\Addons\libarm.dll)")),
     {{RuleId::WrongArchitecture, 1}, {RuleId::WrongArchitecture, 3}}},
    {{"WrongArchitectureIn32BitSimulator"}, Mode::Dll, "fsx-se", false,
     launchList(block(R"(C:\Addons\lib32.dll)") + block(R"(C:\Addons\lib64.dll)")),
     {{RuleId::WrongArchitecture, 2}}},
    {{"ArchitectureOfAnUnknownSimulator"}, Mode::Dll, nullptr, false,
     launchList(block(R"(C:\Addons\lib32.dll)") + block(R"(C:\Addons\lib64.dll)")), {}},
    // Any letter case and either slash; the later block is the one named.
    {{"SameProgramTwice"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\program32.exe)", false, "A") + block(R"(C:\Addons\program64.exe)", false, "B")
                + block(R"(c:/ADDONS\Program32.exe)", false, "C")),
     {{RuleId::SameProgramTwice, 3}}},
    {{"SameProgramTwiceBothOff"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\program32.exe)", true) + block(R"(C:\Addons\program32.exe)", true)),
     {{RuleId::SameProgramTwice, 2}}},
    // The disabled copy is named, before or after the block that is on,
    // and the blocks that are on among themselves.
    {{"DisabledCopy"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\program32.exe)", true) + block(R"(C:\Addons\program32.exe)")
                + block(R"(C:\Addons\program32.exe)", true) + block(R"(C:\Addons\program32.exe)")),
     {{RuleId::DisabledCopy, 1}, {RuleId::DisabledCopy, 3}, {RuleId::SameProgramTwice, 4}}},
    // The Path within them is judged as well, and is the same program as
    // without them.
    {{"PathPadded"}, Mode::Exe, nullptr, false,
     launchList(block(R"("C:\Addons\program32.exe")") + block(" C:\\Addons\\gone.exe\t")
                + block(R"(C:\Addons\program32.exe)")),
     {{RuleId::PathPadded, 1}, {RuleId::PathPadded, 2}, {RuleId::ProgramMissing, 2}, {RuleId::SameProgramTwice, 3}}},
    // Typographic quotes, as a word processor puts them around a copied
    // path (“ ” « » „ in the list's Windows-1252).
    {{"PathPaddedTypographically"}, Mode::Exe, nullptr, false,
     launchList(block("\x93" R"(C:\Addons\program32.exe)" "\x94") + block("\xAB" R"(C:\Addons\gone.exe)" "\xBB")
                + block("\x84" R"(C:\Addons\program32.exe)" "\x93")),
     {{RuleId::PathPadded, 1}, {RuleId::PathPadded, 2}, {RuleId::ProgramMissing, 2}, {RuleId::PathPadded, 3},
      {RuleId::SameProgramTwice, 3}}},
    {{"RelativePathNotLookedFor"}, Mode::Dll, "p3d5", false,
     launchList(block(R"(Modules\lib64.dll)")), {{RuleId::RelativePath, 1}}},
    {{"RelativePathInTheSimulatorsFolder"}, Mode::Dll, "p3d5", true,
     launchList(block(R"(modules\LIB64.dll)") + block(R"(Modules\gone.dll)") + block(R"(..\Addons\lib32.dll)")),
     {{RuleId::ProgramMissing, 2}, {RuleId::WrongArchitecture, 3}}},
    {{"OtherSimulatorFile"}, Mode::Exe, nullptr, false,
     "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
     "<SimBase.Document Type=\"SimConnect\" version=\"1,0\">\n"
     "  <Descr>SimConnect</Descr>\n  <Filename>SimConnect.xml</Filename>\n"
     "  <SimConnect.Comm><Protocol>IPv4</Protocol><Scope>local</Scope><Port>500</Port></SimConnect.Comm>\n"
     "</SimBase.Document>\n",
     {{RuleId::OtherSimulatorFile, 0}}},
    // Blocks of another file under the launch list's root, or blocks
    // under another file's root.
    {{"OtherSimulatorFileWithoutItsType"}, Mode::Exe, nullptr, false,
     launchList("<SimConnect.Comm><Protocol>Auto</Protocol></SimConnect.Comm>\n"), {{RuleId::OtherSimulatorFile, 0}}},
    {{"AnotherTypeAboveAddonBlocks"}, Mode::Exe, nullptr, false,
     "<SimBase.Document Type=\"SimConnect\" version=\"1,0\">" + block(R"(C:\Addons\program32.exe)")
         + "</SimBase.Document>",
     {}},
    {{"ListNotRead"}, Mode::Dll, "msfs2024", false, launchList(block(R"(C:\Addons\lib64.dll)")),
     {{RuleId::ListNotRead, 0}}},
    {{"NoPath"}, Mode::Exe, nullptr, false,
     launchList("<Launch.Addon><Name>A</Name></Launch.Addon>\n" + block("  ") + block("\"\"")),
     {{RuleId::NoPath, 1}, {RuleId::NoPath, 2}, {RuleId::NoPath, 3}}},
    {{"ProgramUnreadable"}, Mode::Exe, nullptr, false, launchList(block(R"(C:\Addons\loop.exe)")),
     {{RuleId::ProgramUnreadable, 1}}},
    // Without a prefix nothing is called missing: the list says it did not
    // look, once, and only when some block names a program.
    {{"NotLookedFor"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\missing.exe)") + block(R"(C:\Addons\program32.exe)")),
     {{RuleId::NotLookedFor, 0}}, false},
    {{"NotLookedForWithoutPaths"}, Mode::Exe, nullptr, false, launchList(block("")), {{RuleId::NoPath, 1}}, false},
    // A block's name in other letter case is one the simulator skips,
    // whatever it holds.
    {{"BlockLetterCase"}, Mode::Exe, nullptr, false,
     launchList("<launch.addon><Name>A</Name><Path>C:\\Addons\\gone.exe</Path></launch.addon>\n"
                + block(R"(C:\Addons\program32.exe)")),
     {{RuleId::BlockLetterCase, 1}}},
    // A starter block is judged, and counted, as the program it starts.
    {{"StarterBlocksAreTheirPrograms"}, Mode::Exe, nullptr, false,
     launchList(block(R"(C:\Addons\program32.exe)") + startingBlock(R"(--wait 5 -- "c:\addons\Program32.exe" /x)")
                + startingBlock(R"(-- C:\Addons\gone.exe)") + startingBlock(R"(--once -- "C:\Addons\Sub")")
                + startingBlock(R"(-- "C:\Addons\lib64.dll")") + startingBlock(R"(-- "C:\Addons\program64.exe")")),
     {{RuleId::SameProgramTwice, 2}, {RuleId::ProgramMissing, 3}, {RuleId::PathIsFolder, 4},
      {RuleId::LibraryInExeList, 5}}},
    {{"StarterMissing"}, Mode::Exe, nullptr, false,
     launchList(startingBlock(R"(-- "C:\Addons\program32.exe")", R"(C:\Gone\pellugo-start.exe)")
                + startingBlock(R"(-- "C:\Addons\gone.exe")", R"(C:\Gone\pellugo-start.exe)")),
     {{RuleId::StarterMissing, 1}, {RuleId::StarterMissing, 2}, {RuleId::ProgramMissing, 2}}},
    {{"StarterCommandLine"}, Mode::Exe, nullptr, false,
     launchList(startingBlock(R"(--wait soon -- "C:\Addons\program32.exe")")
                + startingBlock(R"(/C START "" /D C:\Addons)", "cmd.exe") + startingBlock(R"(C:\Addons\program32.exe)")),
     {{RuleId::StarterCommandLine, 1}, {RuleId::StarterCommandLine, 2}, {RuleId::StarterCommandLine, 3}}},
    // Offered for conversion only when the starter starts it alike.
    {{"CmdStart"}, Mode::Exe, nullptr, false,
     launchList(startingBlock(R"(/C START "" /D "C:\Addons" "C:\Addons\program32.exe" -x)", R"(C:\Windows\cmd.exe)")
                + startingBlock(R"(/C START "" /D "C:\Data" "C:\Addons\gone.exe")", "cmd.exe")),
     {{RuleId::CmdStart, 1}, {RuleId::ProgramMissing, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Rules, JudgedList, testing::ValuesIn(Rows), RowLabel());

TEST(JudgedListRows, NameEveryRule)
{
    std::set<RuleId> named;
    for (const JudgeCase &row : Rows) {
        for (const auto &[rule, position] : row.findings)
            named.insert(rule);
    }
    for (const EntryRule &rule : entryRules())
        EXPECT_TRUE(named.count(rule.id)) << rule.key << " has no row";
}

// The words as a reader sees them, in both languages.
struct WordsCase : TableRow {
    bool german;
    Mode mode;
    std::string list;
    const char *text;
};

class FindingWords : public testing::TestWithParam<WordsCase> {};

TEST_P(FindingWords, FillTheRulesTextWithTheBlocksWords)
{
    const WordsCase &row = GetParam();
    const TempPrefix prefix;
    std::ofstream(prefix.driveC() / "lib32.dll", std::ios::binary) << programBytes(MachineI386, true);
    std::ofstream(prefix.driveC() / "lib64.dll", std::ios::binary) << programBytes(MachineAmd64, true);
    HostSystem host;
    host.paths = std::make_shared<WinePaths>(prefix.prefix(), prefix.root() / "work");
    host.winePrefix = prefix.prefix();
    EntryTree tree;
    DocumentValues values;
    (void)recoverTree(tree, values, row.list);
    JudgeContext context;
    context.mode = row.mode;
    context.host = &host;
    context.simulator = simulatorById("p3d6");
    context.german = row.german;
    const std::vector<EntryFinding> findings = judgeList(tree, values, context);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].text, row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Words, FindingWords,
    testing::Values(
        WordsCase{{"WrongArchitecture"}, false, Mode::Dll, launchList(block(R"(C:\lib32.dll)")),
                  R"(C:\lib32.dll is a library for 32-bit Windows (x86); Prepar3D v6 is a 64-bit program and cannot load it)"},
        WordsCase{{"WrongArchitectureGerman"}, true, Mode::Dll, launchList(block(R"(C:\lib32.dll)")),
                  R"(C:\lib32.dll ist eine Bibliothek für 32-Bit-Windows (x86); Prepar3D v6 ist ein 64-Bit-Programm und kann sie nicht laden)"},
        WordsCase{{"NoPathNamesTheBlock"}, false, Mode::Exe, launchList(block("", false, "Radio Deck")),
                  "the add-on block \"Radio Deck\" has no Path: the simulator has nothing to start"},
        WordsCase{{"NoPathWithoutAName"}, true, Mode::Exe, launchList("<Launch.Addon/>\n"),
                  "der AddOn-Block ohne Namen hat keinen Path: Der Simulator hat nichts zu starten"},
        WordsCase{{"PathPaddedSaysWhatToWrite"}, false, Mode::Dll, launchList(block(R"( "C:\lib64.dll")", true)),
                  R"(the Path has quotes or blanks around it, which the simulator takes as part of the name: write C:\lib64.dll)"}),
    RowLabel());

} // namespace
} // namespace pellugo
