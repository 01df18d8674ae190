#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/Utf8.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "startup/Startup.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// --- Mode ---------------------------------------------------------------

struct ArgsCase : TableRow {
    std::vector<std::string> args;
    Mode mode;
};

class ModeTest : public testing::TestWithParam<ArgsCase> {};

TEST_P(ModeTest, OnlyAnExactFirstDashDSelectsDllMode)
{
    EXPECT_EQ(modeOf(startParamOf(GetParam().args)), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ModeTest,
                         testing::Values(ArgsCase{"None", {}, Mode::Exe},
                                         ArgsCase{"DashD", {"-d"}, Mode::Dll},
                                         ArgsCase{"DashDThenMore", {"-d", "x"}, Mode::Dll},
                                         ArgsCase{"UpperCase", {"-D"}, Mode::Exe},
                                         ArgsCase{"Slash", {"/d"}, Mode::Exe},
                                         ArgsCase{"Bare", {"d"}, Mode::Exe},
                                         ArgsCase{"Longer", {"-dx"}, Mode::Exe},
                                         ArgsCase{"QuotedWithBlank", {" -d"}, Mode::Exe},
                                         ArgsCase{"Empty", {""}, Mode::Exe},
                                         ArgsCase{"SecondArgument", {"x", "-d"}, Mode::Exe}),
                         RowLabel());

// --- A list named on the command line -------------------------------------

struct RequestCase : TableRow {
    std::vector<std::string> args;
    Mode mode;
    const char *namedFile;  // "": none
    const char *simulator = "";
};

class LaunchRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(LaunchRequestTest, FirstArgumentNotDashDNamesTheList)
{
    const RequestCase &row = GetParam();
    const LaunchRequest request = launchRequestOf(row.args);
    EXPECT_EQ(request.mode, row.mode);
    EXPECT_EQ(request.namedFile, row.namedFile);
    EXPECT_EQ(request.simulator, row.simulator);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LaunchRequestTest,
    testing::Values(RequestCase{"None", {}, Mode::Exe, ""},
                    RequestCase{"DashDOnly", {"-d"}, Mode::Dll, ""},
                    RequestCase{"DashDTwice", {"-d", "-d"}, Mode::Dll, ""},
                    RequestCase{"EmptyIsNoFile", {""}, Mode::Exe, ""},
                    RequestCase{"EmptyFirstKeepsExeMode", {"", "-d"}, Mode::Exe, ""},
                    RequestCase{"ExeXml", {"exe.xml"}, Mode::Exe, "exe.xml"},
                    RequestCase{"DllXmlByName", {"/sim/dll.xml"}, Mode::Dll, "/sim/dll.xml"},
                    RequestCase{"DllXmlAnyCase", {"lists/DLL.Xml"}, Mode::Dll, "lists/DLL.Xml"},
                    RequestCase{"DllXmlInFolderName", {"dll.xml/exe.xml"}, Mode::Exe, "dll.xml/exe.xml"},
                    RequestCase{"DllXmlLonger", {"my-dll.xml"}, Mode::Exe, "my-dll.xml"},
                    RequestCase{"DashDThenOtherName", {"-d", "addons.xml"}, Mode::Dll, "addons.xml"},
                    RequestCase{"DashDThenExeXml", {"-d", "exe.xml"}, Mode::Dll, "exe.xml"},
                    RequestCase{"DashDAfterFileIgnored", {"x.xml", "-d"}, Mode::Exe, "x.xml"},
                    RequestCase{"SecondFileIgnored", {"a.xml", "dll.xml"}, Mode::Exe, "a.xml"},
                    RequestCase{"UpperDashDIsAFile", {"-D"}, Mode::Exe, "-D"},
                    RequestCase{"DashDInPathIsAFile", {"./-d"}, Mode::Exe, "./-d"},
                    RequestCase{"Simulator", {"--sim", "p3d5"}, Mode::Exe, "", "p3d5"},
                    RequestCase{"DashDThenSimulator", {"-d", "--sim", "fsx", "x.xml"}, Mode::Dll, "", "fsx"},
                    RequestCase{"SimulatorWithoutId", {"--sim"}, Mode::Exe, "", "--sim"},
                    RequestCase{"FileBeforeSimulator", {"a.xml", "--sim", "fsx"}, Mode::Exe, "a.xml", ""}),
    RowLabel());

// --- Where the browse dialog starts ----------------------------------------

// The folder of the file picked last while it exists; the start-up folder
// before anything was picked and after that folder went.
TEST(BrowseStartFolderTest, IsTheLastPickedFilesFolderWhileItExists)
{
    const TempFolder folder;
    fs::create_directories(folder / "Tools");
    StartupState state;
    state.browseFolder = folder / "Start";
    const struct {
        const char *label;
        fs::path picked;
        fs::path start;
    } rows[] = {
        {"NothingPickedYet", {}, folder / "Start"},
        {"PickedInAFolderThatExists", folder / "Tools/radar.exe", folder / "Tools"},
        // The dialog takes a file that is not there yet, but not its folder.
        {"PickedInAFolderThatIsGone", folder / "Gone/radar.exe", folder / "Start"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(browseStartFolder(state, row.picked), row.start) << row.label;
}

#ifdef _WIN32
// On Windows, without the companion programs' registry value: Program Files
// (x86), else Program Files, as the environment names them, else the
// program's own folder.
TEST(BrowseStartFolderTest, OnWindowsIsTheProgramFolderThatExists)
{
    const TempFolder folder;
    fs::create_directories(folder / "x86");
    fs::create_directories(folder / "x64");
    const struct {
        const char *label;
        const char *x86;
        const char *x64;
        fs::path browse;
    } rows[] = {
        {"ProgramFilesX86First", "x86", "x64", folder / "x86"},
        {"ProgramFilesWithoutX86", "missing", "x64", folder / "x64"},
        {"NeitherTheProgramsOwnFolder", "missing", "gone", folder / "bin"},
    };
    for (const auto &row : rows) {
        FixedEnvironment env;
        env.program = folder / "bin/pellugo.exe";
        env.variables["ProgramFiles(x86)"] = pathText(folder / row.x86);
        env.variables["ProgramW6432"] = pathText(folder / row.x64);
        env.variables["ProgramFiles"] = pathText(folder / row.x64);
        const HostSystem host = openHostSystem(env);
        const auto companions = host.registry->chain(RootKey::LocalMachine, RegistryView::Bits32);
        companions->openKey("Software");
        companions->openKey("Brossel");
        if (companions->hasValue("Path"))
            GTEST_SKIP() << "this Windows names the companion programs' folder";
        EXPECT_EQ(runStartup({}, env, host).browseFolder, row.browse) << row.label;
    }
}
#endif

// Everything below runs start-up in a Wine prefix, which only exists beside a
// POSIX host; on Windows start-up reads the real registry instead.
#ifndef _WIN32

// --- Settings folder: the HKEY_CURRENT_USER chain -------------------------

struct AppDataCase : TableRow {
    const char *userReg;  // nullptr: no user.reg at all
    const char *settingsFolder;
    bool reported;
};

class SettingsFolderTest : public testing::TestWithParam<AppDataCase> {};

TEST_P(SettingsFolderTest, FollowsTheKeyChain)
{
    const AppDataCase &row = GetParam();
    const TempPrefix prefix;
    if (row.userReg)
        prefix.writeReg("user.reg", row.userReg);
    const StartupState state = runStartup({}, prefix.environment());
    EXPECT_EQ(state.settingsFolderText, row.settingsFolder);
    ASSERT_EQ(state.errors.size(), row.reported ? 1u : 0u);
    if (row.reported) {
        EXPECT_NE(state.errors[0].find("'AppData'"), std::string::npos) << state.errors[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registry, SettingsFolderTest,
    testing::Values(
        AppDataCase{"FullChain",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1700000000
#time=1d9f1a2b3c4d5e6
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
"Personal"="C:\\users\\pilot\\Documents"
)",
                    R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX\)", false},
        AppDataCase{"NamesInOtherCase",
                    R"([SOFTWARE\\microsoft\\WINDOWS\\currentversion\\EXPLORER\\shell folders] 1
"APPDATA"="C:\\a"
)",
                    R"(C:\a\Microsoft\FSX\)", false},
        AppDataCase{"MissingExplorerTriesShellFoldersBelowCurrentVersion",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Shell Folders] 1
"AppData"="D:\\data"
)",
                    R"(D:\data\Microsoft\FSX\)", false},
        AppDataCase{"MissingShellFoldersReadsExplorer",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer] 1
"AppData"="E:\\x"
)",
                    R"(E:\x\Microsoft\FSX\)", false},
        AppDataCase{"MissingSoftwareOpensTheRestBelowTheRoot",
                    R"([Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="F:\\y"
)",
                    R"(F:\y\Microsoft\FSX\)", false},
        AppDataCase{"NothingOpenedIsAbsent",
                    R"([Elsewhere\\Shell Folders] 1
"AppData"="C:\\never"
)",
                    "", false},
        AppDataCase{"ValueMissing",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"Personal"="C:\\users\\pilot\\Documents"
)",
                    "", false},
        AppDataCase{"EmptyValue",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"=""
)",
                    R"(\Microsoft\FSX\)", false},
        AppDataCase{"ExpandableNotExpanded",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"=str(2):"%USERPROFILE%\\AppData\\Roaming"
)",
                    R"(%USERPROFILE%\AppData\Roaming\Microsoft\FSX\)", false},
        AppDataCase{"WrongTypeReportedAndAbsent",
                    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"=dword:00000001
)",
                    "", true},
        AppDataCase{"NoRegistryFile", nullptr, "", false}),
    RowLabel());

// --- Browse folder: the HKEY_LOCAL_MACHINE chain ---------------------------

struct BrowseCase : TableRow {
    const char *systemReg;
    bool win64;
    const char *folder;  // Windows form; C:\ is the prefix's drive_c when no value names one
    bool reported;
};

class BrowseFolderTest : public testing::TestWithParam<BrowseCase> {};

TEST_P(BrowseFolderTest, FindsTheCompanionPrograms)
{
    const BrowseCase &row = GetParam();
    const TempPrefix prefix;
    prefix.writeReg("system.reg", row.systemReg, row.win64);
    const FixedEnvironment env = prefix.environment();
    const StartupState state = runStartup({}, env);
    EXPECT_EQ(windowsPathFor(state, state.browseFolder), row.folder);
    ASSERT_EQ(state.errors.size(), row.reported ? 1u : 0u);
    if (row.reported) {
        EXPECT_NE(state.errors[0].find("'Path'"), std::string::npos) << state.errors[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registry, BrowseFolderTest,
    testing::Values(
        BrowseCase{"ThirtyTwoBitViewFirst",
                   R"([Software\\Wow6432Node\\Brossel] 1
"Path"="C:\\B32"
[Software\\Brossel] 1
"Path"="C:\\B64"
)",
                   true, R"(C:\B32)", false},
        BrowseCase{"NativeViewWhenAbsentIn32BitView",
                   R"([Software\\Wow6432Node\\Other] 1
[Software\\Brossel] 1
"Path"="C:\\B64"
)",
                   true, R"(C:\B64)", false},
        BrowseCase{"Win32PrefixHasOneView",
                   R"([Software\\Wow6432Node\\Brossel] 1
"Path"="C:\\B32"
[Software\\Brossel] 1
"Path"="C:\\B64"
)",
                   false, R"(C:\B64)", false},
        BrowseCase{"NoBrosselLooksInSoftware",
                   R"([Software] 1
"Path"="C:\\Soft"
)",
                   false, R"(C:\Soft)", false},
        BrowseCase{"NoBrosselLooksInThe32BitSoftware",
                   R"([Software\\Wow6432Node] 1
"Path"="C:\\Soft32"
[Software\\Brossel] 1
"Other"="x"
)",
                   true, R"(C:\Soft32)", false},
        BrowseCase{"BrosselWithoutPath",
                   R"([Software\\Brossel] 1
"Other"="x"
)",
                   false, R"(C:\)", false},
        BrowseCase{"NothingInstalled", "", true, R"(C:\)", false},
        BrowseCase{"WrongTypeIn32BitViewDecides",
                   R"([Software\\Wow6432Node\\Brossel] 1
"Path"=dword:00000001
[Software\\Brossel] 1
"Path"="C:\\B64"
)",
                   true, R"(C:\)", true},
        BrowseCase{"WrongTypeBinary",
                   R"([Software\\Brossel] 1
"Path"=hex:43,00
)",
                   false, R"(C:\)", true}),
    RowLabel());

// --- Browse folder without a companions' folder: the prefix's programs ------

struct ProgramsCase : TableRow {
    std::vector<const char *> folders;  // created below the prefix
    bool companions;                    // the registry names C:\Brossel
    const char *browse;                 // below the prefix; nullptr: the program's own folder
};

class ProgramsFolderTest : public testing::TestWithParam<ProgramsCase> {};

TEST_P(ProgramsFolderTest, StartsWhereTheAddOnsAreInstalled)
{
    const ProgramsCase &row = GetParam();
    const TempPrefix prefix;
    fs::remove_all(prefix.driveC());
    for (const char *folder : row.folders)
        fs::create_directories(prefix.prefix() / folder);
    if (row.companions)
        prefix.writeReg("system.reg", R"([Software\\Wow6432Node\\Brossel] 1
"Path"="C:\\Brossel"
)");
    const StartupState state = runStartup({}, prefix.environment());
    EXPECT_EQ(state.browseFolder, row.browse ? prefix.prefix() / row.browse : prefix.root() / "bin");
}

INSTANTIATE_TEST_SUITE_P(
    Prefix, ProgramsFolderTest,
    testing::Values(
        ProgramsCase{"ProgramFilesX86First",
                     {"drive_c/Program Files (x86)", "drive_c/Program Files"}, false,
                     "drive_c/Program Files (x86)"},
        ProgramsCase{"ProgramFilesIn32BitPrefix", {"drive_c/Program Files"}, false, "drive_c/Program Files"},
        ProgramsCase{"DriveCWithoutProgramFolders", {"drive_c"}, false, "drive_c"},
        ProgramsCase{"NoDriveCTheProgramsOwnFolder", {}, false, nullptr},
        ProgramsCase{"RegistryValueWins",
                     {"drive_c/Program Files (x86)", "drive_c/Program Files", "drive_c/Brossel"}, true,
                     "drive_c/Brossel"}),
    RowLabel());

// --- Launch file, caption, the whole start-up -------------------------------

constexpr const char *PilotShellFolders = R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\Users\\Pilot\\AppData\\Roaming"
)";

TEST(StartupTest, ExeModeFindsTheLaunchFileWhateverTheLetterCase)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotShellFolders);
    const fs::path exe = prefix.touch(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX/exe.xml");

    const StartupState state = runStartup({}, prefix.environment());
    EXPECT_EQ(state.mode, Mode::Exe);
    EXPECT_EQ(state.values.LaunchFileName.str(), "exe.xml");
    EXPECT_EQ(state.windowCaption, "Tarvamo (exe.xml)");
    EXPECT_TRUE(state.showLabel3);
    EXPECT_EQ(state.settingsFolderText, R"(C:\Users\Pilot\AppData\Roaming\Microsoft\FSX\)");
    EXPECT_EQ(state.launchFile, exe);
    EXPECT_EQ(launchFileWindowsName(state), R"(C:\Users\Pilot\AppData\Roaming\Microsoft\FSX\exe.xml)");
    EXPECT_EQ(state.winePrefix, prefix.prefix());
    EXPECT_EQ(windowsPathFor(state, state.launchFile), R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX\exe.xml)");
    EXPECT_TRUE(state.errors.empty());
}

TEST(StartupTest, DllModeLooksForDllXmlAndHidesTheHint)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotShellFolders);
    prefix.touch(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX/exe.xml");

    FixedEnvironment env = prefix.environment();
    env.variables["LANG"] = "de_DE.UTF-8";
    const StartupState state = runStartup({"-d"}, env);
    EXPECT_EQ(state.StartParam, "-d");
    EXPECT_EQ(state.mode, Mode::Dll);
    EXPECT_EQ(state.values.LaunchFileName.str(), "dll.xml");
    EXPECT_EQ(state.values.DocTypeValue.str(), "Launch");
    EXPECT_EQ(state.values.DocVersionValue.str(), "1,0");
    EXPECT_EQ(state.windowCaption, "Tarvamo (dll.xml)");
    EXPECT_FALSE(state.showLabel3);
    EXPECT_EQ(state.launchFile, prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX/dll.xml");
    EXPECT_TRUE(state.texts.german);
    EXPECT_EQ(state.texts.MsgSaveQuestion, "Struktur in Datei dll.xml speichern?");
}

TEST(StartupTest, WithoutAppDataTheFileIsLookedForInTheCurrentFolder)
{
    const TempPrefix prefix;
    const StartupState exe = runStartup({}, prefix.environment());
    EXPECT_EQ(exe.settingsFolderText, "");
    EXPECT_EQ(exe.launchFile, prefix.root() / "work" / "exe.xml");
    const StartupState dll = runStartup({"-d"}, prefix.environment());
    EXPECT_EQ(dll.launchFile, prefix.root() / "work" / "dll.xml");
}

// A named list replaces the settings folder's; the caption still follows the
// mode, while header blocks and messages name the file itself.
struct NamedListCase : TableRow {
    std::vector<std::string> args;
    const char *hostPath;  // below the temporary folder
    Mode mode;
    const char *fileName;
    const char *caption;
};

class NamedListTest : public testing::TestWithParam<NamedListCase> {};

TEST_P(NamedListTest, OpensTheNamedFileInsteadOfTheSettingsFolders)
{
    const NamedListCase &row = GetParam();
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotShellFolders);
    const fs::path list = prefix.root() / row.hostPath;

    const StartupState state = runStartup(row.args, prefix.environment());
    EXPECT_EQ(state.StartParam, row.args.front());
    EXPECT_EQ(state.mode, row.mode);
    EXPECT_EQ(state.showLabel3, row.mode == Mode::Exe);
    EXPECT_EQ(state.windowCaption, row.caption);
    // Where the designed list would lie is not looked up for another one.
    EXPECT_EQ(state.settingsFolderText, "");
    EXPECT_EQ(state.launchFile, list);
    EXPECT_EQ(launchFileWindowsName(state), windowsPathFor(state, list));
    EXPECT_EQ(launchFileWindowsName(state).substr(0, 3), "Z:\\");
    EXPECT_EQ(state.values.LaunchFileName.str(), row.fileName);
    EXPECT_EQ(state.namedListName, row.fileName);
    EXPECT_EQ(state.texts.MsgSaveQuestion, std::string("Save tree items to ") + row.fileName + " file?");
    EXPECT_TRUE(state.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, NamedListTest,
    testing::Values(NamedListCase{"ExeXmlRelative", {"lists/exe.xml"}, "work/lists/exe.xml", Mode::Exe, "exe.xml",
                                  "Tarvamo (exe.xml)"},
                    NamedListCase{"DllXmlByName", {"../home/DLL.XML"}, "home/DLL.XML", Mode::Dll, "DLL.XML",
                                  "Tarvamo (dll.xml)"},
                    NamedListCase{"DashDWithAnotherName", {"-d", "./addons.xml"}, "work/addons.xml", Mode::Dll,
                                  "addons.xml", "Tarvamo (dll.xml)"},
                    NamedListCase{"OtherNameIsExeMode", {"addons.xml"}, "work/addons.xml", Mode::Exe, "addons.xml",
                                  "Tarvamo (exe.xml)"}),
    RowLabel());

// "--sim ID" opens that simulator's list in the prefix; what cannot be had
// is reported and the designed list opens.
TEST(StartupTest, SimulatorListsOpenByTheirId)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotShellFolders);

    const StartupState p3d = runStartup({"-d", "--sim", "p3d5"}, prefix.environment());
    EXPECT_TRUE(p3d.errors.empty());
    EXPECT_EQ(p3d.mode, Mode::Dll);
    EXPECT_EQ(launchFileWindowsName(p3d), R"(C:\Users\Pilot\AppData\Roaming\Lockheed Martin\Prepar3D v5\dll.xml)");
    EXPECT_EQ(p3d.values.LaunchFileName.str(), "dll.xml");

    const StartupState unknown = runStartup({"--sim", "fs2004"}, prefix.environment());
    ASSERT_EQ(unknown.errors.size(), 1u);
    EXPECT_EQ(unknown.errors[0].rfind("unknown simulator \"fs2004\"; known ids: fsx, fsx-se, ", 0), 0u)
        << unknown.errors[0];
    EXPECT_EQ(launchFileWindowsName(unknown), R"(C:\Users\Pilot\AppData\Roaming\Microsoft\FSX\exe.xml)");

    const StartupState noDll = runStartup({"-d", "--sim", "msfs2020"}, prefix.environment());
    ASSERT_EQ(noDll.errors.size(), 1u);
    EXPECT_EQ(noDll.errors[0], "msfs2020 (Microsoft Flight Simulator (2020), Steam) reads no dll.xml");
    EXPECT_EQ(launchFileWindowsName(noDll), R"(C:\Users\Pilot\AppData\Roaming\Microsoft\FSX\dll.xml)");
}

TEST(StartupTest, NamedListMayBeAbsoluteAndInsideThePrefix)
{
    const TempPrefix prefix;
    const fs::path list = prefix.driveC() / "Sim" / "dll.xml";
    const StartupState state = runStartup({pathText(list)}, prefix.environment());
    EXPECT_EQ(state.mode, Mode::Dll);
    EXPECT_EQ(state.launchFile, list);
    EXPECT_EQ(launchFileWindowsName(state), R"(C:\Sim\dll.xml)");
}

// Without a variable naming one, a list in a prefix says which prefix is in
// use, and no other is searched; a variable still decides, and a list
// outside any prefix leaves the choice to the search.
TEST(StartupTest, ANamedListInAPrefixIsThatPrefixsUnlessAVariableNamesOne)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    const fs::path inPrefix = prefix.driveC() / "Sim" / "exe.xml";
    FixedEnvironment env = prefix.environment();
    env.variables.erase("WINEPREFIX");

    const StartupState own = runStartup({pathText(inPrefix)}, env);
    EXPECT_EQ(own.prefixSearch.source, PrefixSource::List);
    EXPECT_TRUE(own.prefixSearch.candidates.empty());
    EXPECT_EQ(own.winePrefix, prefix.prefix());
    EXPECT_EQ(launchFileWindowsName(own), R"(C:\Sim\exe.xml)");

    // Outside any prefix the search finds ~/.wine alone: the prefix used,
    // whatever it holds, so nothing in it is looked at for the choice.
    fs::create_directory_symlink(prefix.prefix(), prefix.root() / "home" / ".wine");
    const fs::path outsideList = prefix.root() / "work" / "exe.xml";
    const StartupState outside = runStartup({pathText(outsideList)}, env);
    EXPECT_EQ(outside.prefixSearch.source, PrefixSource::Search);
    EXPECT_EQ(outside.winePrefix, prefix.root() / "home" / ".wine");
    ASSERT_EQ(outside.prefixSearch.candidates.size(), 1u);
    EXPECT_FALSE(outside.prefixSearch.candidates[0].currentUser);
    EXPECT_EQ(launchFileWindowsName(outside).substr(0, 3), "Z:\\");

    env.variables["WINEPREFIX"] = pathText(prefix.root() / "other");
    const StartupState named = runStartup({pathText(inPrefix)}, env);
    EXPECT_EQ(named.prefixSearch.source, PrefixSource::WinePrefix);
    EXPECT_EQ(named.prefixSearch.prefix, prefix.root() / "other");
}

TEST(StartupTest, EmptyAppDataIsRootedAtTheCurrentDrive)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"=""
)");
    FixedEnvironment env = prefix.environment();
    env.current = prefix.driveC() / "work";
    fs::create_directories(env.current);
    const StartupState state = runStartup({}, env);
    EXPECT_EQ(state.launchFile, prefix.driveC() / "Microsoft/FSX/exe.xml");
}

TEST(StartupTest, WithoutPrefixNothingIsFoundAndNothingFails)
{
    const TempPrefix prefix;
    FixedEnvironment env = prefix.environment();
    env.variables["WINEPREFIX"] = (prefix.root() / "no-such-prefix").string();
    const StartupState state = runStartup({}, env);
    EXPECT_EQ(state.winePrefix, std::nullopt);
    EXPECT_EQ(state.settingsFolderText, "");
    EXPECT_EQ(state.launchFile, prefix.root() / "work" / "exe.xml");
    EXPECT_EQ(state.browseFolder, prefix.root() / "bin");
    EXPECT_EQ(windowsPathFor(state, "/usr/share/x"), R"(Z:\usr\share\x)");
    EXPECT_TRUE(state.errors.empty());
}

TEST(StartupTest, PrefixIsWinePrefixElseDotWineInHome)
{
    FixedEnvironment env;
    env.home = "/home/pilot";
    env.current = "/work";
    EXPECT_EQ(winePrefixOf(env), fs::path("/home/pilot/.wine"));
    env.variables["WINEPREFIX"] = "";
    EXPECT_EQ(winePrefixOf(env), fs::path("/home/pilot/.wine"));
    env.variables["WINEPREFIX"] = "/opt/sim";
    EXPECT_EQ(winePrefixOf(env), fs::path("/opt/sim"));
    env.variables["WINEPREFIX"] = "sim";
    EXPECT_EQ(winePrefixOf(env), fs::path("/work/sim"));
}

#endif

} // namespace
} // namespace pellugo
