#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#ifndef _WIN32
#include "document/tests/support/NonRegularFiles.h"
#endif
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"
#include "startup/LaunchListPolicy.h"
#include "document/ListLock.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

constexpr const char *NotFound = "File exe.xml not found or empty, new structure is created!";
constexpr const char *HeaderBlock = "Descr=Launch\nFilename=exe.xml\nDisabled=False\nLaunch.ManualLoad=False\n";

// A prefix whose settings folder holds `bytes` as exe.xml (none when
// `bytes` is null), and the start-up state that finds it.
struct Opening {
    TempPrefix prefix;
    fs::path folder;
    StartupState state;
    EntryTree tree;

    explicit Opening(const char *bytes)
    {
        prefix.writeReg("user.reg", PilotAppData);
        folder = prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX";
        fs::create_directories(folder);
        if (bytes)
            std::ofstream(folder / "exe.xml", std::ios::binary) << bytes;
        state = runStartup({}, prefix.environment());
    }

    OpenedList open() { return openLaunchList(tree, state); }
};

TEST(OpeningPolicy, AMissingListStartsFromTheHeaderBlock)
{
    Opening opening(nullptr);
    const OpenedList opened = opening.open();
    EXPECT_EQ(opened.state, OpenedList::State::Missing);
    EXPECT_EQ(opened.fault, ReadFault::Missing);
    EXPECT_EQ(opened.label1, "File exe.xml not found or empty, new structure is created!");
    EXPECT_EQ(opened.message, "");
    EXPECT_EQ(dump(opening.tree), HeaderBlock);
    EXPECT_EQ(opening.state.values.LaunchFileName.str(), "exe.xml");
}

// Something other than a file at the list's name is no missing list: the
// user is told what is there, and nothing is copied.
struct NotAFileCase : TableRow {
    void (*make)(const fs::path &);
};

class NotAFile : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, IsNamedAsSuchAndKeptNoCopyOf)
{
    Opening opening(nullptr);
    GetParam().make(opening.folder / "exe.xml");
    const OpenedList opened = opening.open();
    EXPECT_EQ(opened.state, OpenedList::State::Unreadable);
    EXPECT_EQ(opened.fault, ReadFault::NotRegular);
    EXPECT_EQ(opened.label1, "exe.xml is a folder or a device, not a file, new structure is created!");
    EXPECT_EQ(opened.message, "This is not a file!\n" + (opening.folder / "exe.xml").string() + ": not a regular file.");
    EXPECT_EQ(opened.keptCopy, std::nullopt);
    EXPECT_EQ(dump(opening.tree), HeaderBlock);
    // Nothing changed meanwhile: a save is tried, and refused by the file system.
    EXPECT_EQ(diskChange(opened, opening.state), DiskChange::None);
}

const NotAFileCase NotAFileCases[] = {
    {{"Folder"}, [](const fs::path &at) { fs::create_directory(at); }},
#ifndef _WIN32
    {{"Pipe"}, [](const fs::path &at) { ASSERT_TRUE(makePipe(at)); }},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, NotAFile, testing::ValuesIn(NotAFileCases), RowLabel());

TEST(OpeningPolicy, AReadableListLoadsWithItsBackupAndTheSimulatorsName)
{
    const char *bytes = "<?xml version=\"1.0\"?>\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">"
                        "<Launch.Addon><Name>Tool</Name></Launch.Addon></SimBase.Document>";
    Opening opening(bytes);
    const OpenedList opened = opening.open();
    EXPECT_EQ(opened.state, OpenedList::State::Loaded);
    EXPECT_EQ(opened.label1, "SimBase.Document  Type=Launch  Version=1,0");
    EXPECT_EQ(opened.message, "");
    EXPECT_EQ(opened.backupError, "");
    EXPECT_EQ(dump(opening.tree), "Launch.Addon=\n  Name=Tool\n");
    EXPECT_EQ(readBytes(opening.folder / "exe.bak"), bytes);
    EXPECT_EQ(opening.state.values.LaunchFileName.str(), R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX\exe.xml)");
}

TEST(OpeningPolicy, AFailedBackupIsReportedAndTheListStillLoads)
{
    Opening opening("<SimBase.Document><A>1</A></SimBase.Document>");
    // A folder where the backup should go makes its write fail, even for root.
    fs::create_directory(opening.folder / "exe.bak");
    const OpenedList opened = opening.open();
    EXPECT_EQ(opened.state, OpenedList::State::Loaded);
    EXPECT_NE(opened.backupError.find("exe.bak"), std::string::npos) << opened.backupError;
    EXPECT_EQ(dump(opening.tree), "A=1\n");
}

// The backup is written under the writers' lock, as every writer of the
// copies beside a list writes them: while another writer holds it past the
// short wait, the list loads and the backup is said to be not written.
TEST(OpeningPolicy, TheBackupIsKeptUnderTheWritersLock)
{
    Opening opening("<SimBase.Document><A>1</A></SimBase.Document>");
    std::optional<ListLock> other(std::in_place, opening.folder / "exe.xml", WriterPatience);
    const OpenedList held = opening.open();
    EXPECT_EQ(held.state, OpenedList::State::Loaded);
    EXPECT_NE(held.backupError.find("cannot take the writers' lock"), std::string::npos) << held.backupError;
    EXPECT_FALSE(fs::exists(opening.folder / "exe.bak"));
    other.reset();
    EXPECT_EQ(opening.open().backupError, "");
    EXPECT_TRUE(fs::exists(opening.folder / "exe.bak"));
}

struct UnreadableCase : TableRow {
    const char *bytes;
    ReadFault fault;
    const char *label1;
    const char *problem;    // the second line of the message
    const char *recovered;  // the offer that ends the message; empty: none
};

class UnreadableLists : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableLists, AreKeptByteForByteAndReplacedByTheHeaderBlock)
{
    const UnreadableCase &row = GetParam();
    const std::string bytes = row.bytes;
    Opening opening(row.bytes);
    std::ofstream(opening.folder / "exe.bak", std::ios::binary) << "earlier backup";
    const OpenedList opened = opening.open();

    EXPECT_EQ(opened.state, OpenedList::State::Unreadable);
    EXPECT_EQ(opened.loadError.rfind((opening.folder / "exe.xml").string() + ":", 0), 0u) << opened.loadError;
    EXPECT_EQ(opened.fault, row.fault);
    EXPECT_EQ(opened.label1, row.label1);
    EXPECT_EQ(dump(opening.tree), HeaderBlock);
    EXPECT_EQ(opening.state.values.LaunchFileName.str(), "exe.xml");
    EXPECT_EQ(readBytes(opening.folder / "exe.bak"), "earlier backup");
    EXPECT_EQ(readBytes(opening.folder / "exe.xml"), bytes);
    std::string message = "File is empty or incorrect!\n" + std::string(row.problem);
    if (bytes.empty()) {
        // An empty file holds nothing to keep.
        EXPECT_EQ(opened.keptCopy, std::nullopt);
    } else {
        const fs::path kept = opening.folder / "exe.xml.unreadable";
        EXPECT_EQ(opened.keptCopy, kept);
        EXPECT_EQ(readBytes(kept), bytes);
        message += "\nA copy of the file was kept in " + kept.string();
    }
    if (*row.recovered)
        message += "\n\n" + std::string(row.recovered);
    EXPECT_EQ(opened.message, message);
    EXPECT_EQ(opened.recovered != nullptr, *row.recovered != '\0');
    // Saving replaces the damaged file, whose entries stay in the copy.
    const SaveQuestions questions = saveQuestions(opened, opening.state);
    EXPECT_EQ(questions.question, bytes.empty() ? "Save tree items to exe.xml file?"
                                                : "Save tree items to exe.xml file?\nSaving replaces the damaged file; "
                                                  "its entries stay in "
                                                      + (opening.folder / "exe.xml.unreadable").string() + ".");
    EXPECT_EQ(questions.confirmation, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableLists,
    testing::Values(UnreadableCase{{"Empty"}, "", ReadFault::NotALaunchList, NotFound, "The file is empty.", ""},
                    UnreadableCase{{"DeclarationOnly"},
                                   "<?xml version=\"1.0\"?>\r\n",
                                   ReadFault::NotALaunchList,
                                   "File exe.xml holds no launch list, new structure is created!",
                                   "The file holds no launch list.",
                                   ""},
                    UnreadableCase{{"Binary"},
                                   "\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x3e\x00",
                                   ReadFault::Binary,
                                   "File exe.xml holds binary data, not a launch list, new structure is created!",
                                   "The file holds binary data, not a launch list.",
                                   ""},
                    UnreadableCase{{"NeverClosed"},
                                   "<SimBase.Document><Launch.Addon><Name>x</Name>",
                                   ReadFault::Damaged,
                                   "File exe.xml is damaged, new structure is created!",
                                   "Line 1: the file ends before the add-on block \"x\" opened on line 1 was closed.",
                                   "Pellugo recovered 1 add-on block: x. Load it?"},
                    UnreadableCase{{"TwoRoots"},
                                   "<A/><B/>",
                                   ReadFault::NotALaunchList,
                                   "File exe.xml holds no launch list, new structure is created!",
                                   "The file holds another kind of XML document (<A>), not a launch list.",
                                   ""},
                    UnreadableCase{{"InternalEntity"},
                                   "<!DOCTYPE R [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><R><A>&b;</A></R>",
                                   ReadFault::NotALaunchList,
                                   "File exe.xml holds no launch list, new structure is created!",
                                   "The entity \"&a;\" is not supported in a launch list.",
                                   ""}),
    RowLabel());

TEST(OpeningPolicy, TakingTheRecoveredEntriesLoadsThemAsTheList)
{
    Opening opening("<?xml version=\"1.0\"?><!-- mine -->\n<SimBase.Document Type=\"Launch\" version=\"2\">"
                    "<Launch.Addon><Name>A</Name><Path>a.exe<\\Path></Launch.Addon>");
    OpenedList opened = opening.open();
    ASSERT_NE(opened.recovered, nullptr);
    EXPECT_EQ(opened.recovered->addonNames, std::vector<std::string>{"A"});
    EXPECT_EQ(opened.recovered->repairs.size(), 2u);  // the backslash, the list never closed

    acceptRecovery(opening.tree, opening.state, opened);
    EXPECT_EQ(opened.state, OpenedList::State::Recovered);
    EXPECT_EQ(opened.label1, "Recovered from a damaged file: exe.xml");
    EXPECT_EQ(dump(opening.tree), "Launch.Addon=\n  Name=A\n  Path=a.exe\n");
    EXPECT_EQ(opening.state.values.DocVersionValue.str(), "2");
    EXPECT_EQ(opening.state.values.beforeRoot, (std::vector<OutsideNode>{{NodeKind::Comment, "#comment", " mine "}}));
    EXPECT_EQ(opening.state.values.LaunchFileName.str(), R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX\exe.xml)");
    // The damaged original stays as the kept copy: the usual question.
    const SaveQuestions questions = saveQuestions(opened, opening.state);
    EXPECT_EQ(questions.question, "Save tree items to exe.xml file?");
    EXPECT_EQ(questions.confirmation, "");
}

// --- A file picked in the browse dialog -------------------------------------

TEST(ChoosingPolicy, AFileNoDriveReachesIsRefusedInTheInterfaceLanguage)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    fs::remove(prefix.prefix() / "dosdevices" / "z:");
    FixedEnvironment env = prefix.environment();
    const StartupState english = runStartup({}, env);
    env.variables["LANG"] = "de_DE.UTF-8";
    const StartupState german = runStartup({}, env);

    const ChosenPath taken = chosenPath(english, prefix.driveC() / "Tools" / "a.exe");
    EXPECT_EQ(taken.windowsPath, std::optional<std::string>(R"(C:\Tools\a.exe)"));
    EXPECT_EQ(taken.refusal, "");

    const std::string outside = (prefix.root() / "home" / "a.exe").string();
    const ChosenPath refused = chosenPath(english, outside);
    EXPECT_EQ(refused.windowsPath, std::nullopt);
    EXPECT_EQ(refused.refusal, "The simulator could not reach " + outside + ": no drive of the Wine prefix "
                                   + prefix.prefix().string() + " leads there. Choose a file on one of its drives.");
    EXPECT_EQ(chosenPath(german, outside).refusal,
              "Der Simulator könnte " + outside + " nicht erreichen: Kein Laufwerk des Wine-Präfixes "
                  + prefix.prefix().string() + " führt dorthin. Wählen Sie eine Datei auf einem seiner Laufwerke.");
}

TEST(ChoosingPolicy, ANameWindowsDoesNotAllowIsRefusedWithItsCharacter)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    FixedEnvironment env = prefix.environment();
    const StartupState english = runStartup({}, env);
    env.variables["LANG"] = "de_DE.UTF-8";
    const StartupState german = runStartup({}, env);

    const std::string file = (prefix.driveC() / "Tools" / "back\\slash.exe").string();
    const ChosenPath refused = chosenPath(english, file);
    EXPECT_EQ(refused.windowsPath, std::nullopt);
    EXPECT_EQ(refused.refusal, "The simulator could not reach " + file
                                   + ": the name \"back\\slash.exe\" holds the character '\\', which Windows does not "
                                     "allow in a name. Rename it or choose another file.");
    EXPECT_EQ(chosenPath(german, file).refusal,
              "Der Simulator könnte " + file
                  + " nicht erreichen: Der Name „back\\slash.exe“ enthält das Zeichen „\\“, das in Windows-Namen nicht "
                    "vorkommen darf. Benennen Sie ihn um oder wählen Sie eine andere Datei.");

    // Without a prefix the name would go below Z: as it is: refused all the same.
    env.variables["WINEPREFIX"] = (prefix.root() / "no-such-prefix").string();
    const StartupState without = runStartup({}, env);
    ASSERT_EQ(without.winePrefix, std::nullopt);
    const ChosenPath outside = chosenPath(without, "/opt/tools/a|b.exe");
    EXPECT_EQ(outside.windowsPath, std::nullopt);
    EXPECT_NE(outside.refusal.find("„a|b.exe“ enthält das Zeichen „|“"), std::string::npos) << outside.refusal;
}

TEST(ChoosingPolicy, WithoutAPrefixEveryFileIsTakenBelowZ)
{
    const TempPrefix prefix;
    FixedEnvironment env = prefix.environment();
    env.variables["WINEPREFIX"] = (prefix.root() / "no-such-prefix").string();
    const StartupState state = runStartup({}, env);
    ASSERT_EQ(state.winePrefix, std::nullopt);
    const ChosenPath taken = chosenPath(state, "/usr/share/a.exe");
    EXPECT_EQ(taken.windowsPath, std::optional<std::string>(R"(Z:\usr\share\a.exe)"));
    EXPECT_EQ(taken.refusal, "");
}

// --- A file dropped on the window ---------------------------------------------

TEST(ChoosingPolicy, ADroppedFileIsTakenOnlyWhenItIsOfTheListsKind)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    fs::remove(prefix.prefix() / "dosdevices" / "z:");
    const fs::path tools = prefix.driveC() / "Tools";
    const fs::path program = prefix.touch(tools / "a.exe");
    const fs::path library = prefix.touch(tools / "b.DLL");
    const fs::path script = prefix.touch(tools / "start.bat");
    const fs::path folder = tools / "folder.exe";
    fs::create_directories(folder);
    const fs::path outside = prefix.touch(prefix.root() / "home" / "c.exe");
    FixedEnvironment env = prefix.environment();
    const StartupState exe = runStartup({}, env);
    const StartupState dll = runStartup({"-d"}, env);
    env.variables["LANG"] = "de_DE.UTF-8";
    const StartupState germanDll = runStartup({"-d"}, env);

    struct Row {
        const char *label;
        const StartupState &state;
        fs::path file;
        const char *taken;  // null: refused for its kind
    };
    const Row rows[] = {
        {"program, exe.xml", exe, program, R"(C:\Tools\a.exe)"},
        {"library in capitals, dll.xml", dll, library, R"(C:\Tools\b.DLL)"},
        {"library, exe.xml", exe, library, nullptr},
        {"program, dll.xml", dll, program, nullptr},
        {"script", exe, script, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const ChosenPath dropped = droppedPath(row.state, row.file);
        if (row.taken) {
            EXPECT_EQ(dropped.windowsPath, std::optional<std::string>(row.taken));
            EXPECT_EQ(dropped.refusal, "");
        } else {
            EXPECT_EQ(dropped.windowsPath, std::nullopt);
            EXPECT_EQ(dropped.refusal, wrongFileKindMessage(row.state.texts, row.file.string(), row.state.mode));
        }
    }
    EXPECT_EQ(droppedPath(exe, script).refusal,
              script.string() + " was not added: exe.xml starts programs, files ending in .exe.");
    EXPECT_EQ(droppedPath(germanDll, program).refusal,
              program.string() + " wurde nicht hinzugefügt: Die dll.xml lädt Bibliotheken, Dateien mit der Endung .dll.");
    // What is no file at all is said to be that, whatever its name.
    EXPECT_EQ(droppedPath(exe, folder).refusal, folder.string() + " was not added: it is a folder, not a program.");
    EXPECT_EQ(droppedPath(exe, tools / "gone.exe").refusal,
              (tools / "gone.exe").string() + " was not added: there is no such file.");
#ifndef _WIN32
    const fs::path pipe = tools / "pipe.exe";
    ASSERT_TRUE(makePipe(pipe));
    EXPECT_EQ(droppedPath(exe, pipe).refusal, pipe.string() + " was not added: it is no file (a pipe or a device).");
#endif
    // Of the right kind, it must still be within the simulator's reach.
    EXPECT_EQ(droppedPath(exe, outside).refusal, chosenPath(exe, outside).refusal);
    EXPECT_NE(droppedPath(exe, outside).refusal, "");
    // A name with a line break or a tab would split or bend the list's
    // line: refused as pellugo-cli refuses such a --path.
    for (const char *name : {"two\nlines.exe", "tab\there.exe", "bell\x07.exe"}) {
        const fs::path odd = prefix.touch(tools / name);
        for (const ChosenPath &taken : {droppedPath(exe, odd), chosenPath(exe, odd)}) {
            EXPECT_EQ(taken.windowsPath, std::nullopt) << name;
            EXPECT_EQ(taken.refusal, "The simulator could not reach " + odd.string()
                                         + ": its name holds a line break or another control character, which "
                                           "Windows does not allow in a name. Rename it or choose another file.");
        }
    }
}

// The judge is told which simulator's folder holds the list, where that
// simulator resolves a Path that is not a full path, and the drives to look
// on; a state made without a host looks at no file, and says so once.
TEST(JudgingPolicy, TheListsFolderNamesTheSimulatorAndItsOwnFolder)
{
    Opening opening("<SimBase.Document Type=\"Launch\" version=\"1,0\">"
                    "<Launch.Addon><Name>Gone</Name><Path>C:\\Tools\\gone.exe</Path></Launch.Addon>"
                    "<Launch.Addon><Name>Local</Name><Path>Modules\\local.exe</Path></Launch.Addon>"
                    "</SimBase.Document>");
    opening.prefix.writeReg("system.reg", R"([Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1
"SetupPath"="C:\\FSX\\"
)");
    opening.state = runStartup({}, opening.prefix.environment());
    (void)opening.open();

    const JudgeContext context = judgeContextFor(opening.state);
    ASSERT_NE(context.simulator, nullptr);
    EXPECT_EQ(context.simulator->id, "fsx");
    EXPECT_EQ(context.simulatorFolder, std::optional<fs::path>(opening.prefix.driveC() / "FSX"));
    const std::vector<EntryFinding> findings = judgeList(opening.tree, opening.state.values, context);
    EXPECT_EQ(findingsText(findings, opening.tree.roots()[0].get()), "The file C:\\Tools\\gone.exe does not exist.");
    EXPECT_EQ(findingsText(findings, opening.tree.roots()[1].get()),
              "The file C:\\FSX\\Modules\\local.exe does not exist.");

    StartupState byHand = opening.state;
    byHand.host = nullptr;
    const JudgeContext blind = judgeContextFor(byHand);
    EXPECT_EQ(blind.simulator, nullptr);
    const std::vector<EntryFinding> unseen = judgeList(opening.tree, opening.state.values, blind);
    ASSERT_EQ(unseen.size(), 1u);
    EXPECT_EQ(unseen[0].rule, RuleId::NotLookedFor);
    EXPECT_EQ(unseen[0].item, nullptr);
}

TEST(JudgingPolicy, AListElsewhereBelongsToNoSimulator)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    fs::create_directories(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX");
    const fs::path list = prefix.touch(prefix.root() / "work" / "exe.xml");
    const StartupState state = runStartup({list.string()}, prefix.environment());
    EXPECT_EQ(judgeContextFor(state).simulator, nullptr);
    EXPECT_NE(judgeContextFor(state).host, nullptr);
}

// Each finding a sentence on its own line; those about the whole list apart
// from those about a block.
TEST(JudgingPolicy, FindingsReadAsSentencesOfTheirBlock)
{
    EntryTree tree;
    const Item &first = tree.appendRoot("Launch.Addon", "");
    const Item &second = tree.appendRoot("Launch.Addon", "");
    const std::vector<EntryFinding> findings{
        {RuleId::ListNotRead, Severity::Warning, 0, nullptr, "nothing here is started"},
        {RuleId::NoPath, Severity::Warning, 1, &first, "the block has no Path"},
        {RuleId::PathPadded, Severity::Warning, 1, &first, "C:\\a.exe has quotes around it."},
        {RuleId::ProgramMissing, Severity::Warning, 2, &second, "die Datei gibt es nicht"},
    };
    EXPECT_EQ(findingsText(findings, &first), "The block has no Path.\nC:\\a.exe has quotes around it.");
    EXPECT_EQ(findingsText(findings, &second), "Die Datei gibt es nicht.");
    EXPECT_EQ(findingsText(findings, nullptr), "Nothing here is started.");
    EXPECT_EQ(findingsText({}, &first), "");
}

} // namespace
} // namespace pellugo
