/*
 * Checks what `where` reports and which list --sim picks, against Wine prefixes and Steam folders
 * laid out for each test. A test first writes registry files, settings folders and launch files,
 * then runs runWhere or runCli with the fixture's environment and compares the exit status and
 * both outputs. Expected paths are put together from the fixture's own folders, so the checks hold
 * wherever the temporary folder lies. Where one test runs the command several times, the fixture
 * is changed in between, so its steps depend on their order and an output used again is cleared
 * first.
 */
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/Where.h"
#include "cli/tests/support/CliRun.h"
#include "host/Simulators.h"
#include "host/tests/support/SteamHome.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

TEST(Where, PrintsWhatStartupSettles)
{
    const TempPrefix prefix;
    // The raw string puts the doubled backslashes into the file as they stand, which is how
    // registry text escapes them. The printed settings folder has single ones again.
    prefix.writeReg("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
)");
    // This Path becomes the browse folder below, turned from its Windows form into the folder
    // under drive_c.
    prefix.writeReg("system.reg", R"([Software\\Wow6432Node\\Brossel] 1
"Path"="C:\\Program Files (x86)\\Brossel"
)");
    const auto fsx = prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX";
    prefix.touch(fsx / "exe.xml");
    FixedEnvironment env = prefix.environment();
    // Swiss German is language 7 with sublanguage 2, and a Windows language id is the sublanguage
    // times 1024 plus the language: 2048 + 7 = 0x0807. Plain German would be 0x0407.
    env.variables["LC_ALL"] = "de_CH.UTF-8";

    TextOutput out;
    TextOutput err;
    EXPECT_EQ(runWhere(false, env, out, err), 0);
    // The whole text is compared, so the order of the lines counts too. The settings folder is
    // printed as a Windows path with a closing backslash, the launch file as a path of the host.
    EXPECT_EQ(out.text(), "mode: exe\n"
                         "wine prefix: " + prefix.prefix().string() + "\n"
                         "settings folder: C:\\users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\\n"
                         "launch file: " + (fsx / "exe.xml").string() + "\n"
                         "exists: yes\n"
                         "browse folder: " + (prefix.driveC() / "Program Files (x86)/Brossel").string() + "\n"
                         "language: German (0x0807)\n"
                         "prefix from: WINEPREFIX\n");
    EXPECT_EQ(err.text(), "");
}

TEST(Where, DllModeWithoutPrefixReportsItAndUnreadableValues)
{
    const TempPrefix prefix;
    FixedEnvironment env = prefix.environment();
    env.variables["WINEPREFIX"] = (prefix.root() / "missing").string();

    TextOutput out;
    TextOutput err;
    // A variable that names an unusable prefix gives status 1, yet the report on standard output
    // is complete and shows the fallback: dll.xml in the working folder and the program's folder
    // for browsing.
    EXPECT_EQ(runWhere(true, env, out, err), 1);
    EXPECT_EQ(out.text(), "mode: dll\n"
                         "wine prefix: none\n"
                         "settings folder: none\n"
                         "launch file: " + (prefix.root() / "work/dll.xml").string() + "\n"
                         "exists: no\n"
                         "browse folder: " + (prefix.root() / "bin").string() + "\n"
                         "language: English (0x0409)\n"
                         "prefix from: WINEPREFIX\n");
    EXPECT_EQ(err.text(), "pellugo-cli: " + (prefix.root() / "missing").string()
                             + " (from WINEPREFIX) is not a Wine prefix: the folder does not exist. Pellugo uses "
                             + (prefix.root() / "work/dll.xml").string() + " instead.\n");
    // err serves the second run as well, while that run gets an output of its own in out2.
    err.clear();

    // AppData is there but holds a number, not a text, so it cannot be a path. The prefix itself
    // is valid now: the status is 0 and the value is only named on err.
    prefix.writeReg("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"=dword:00000001
)");
    env.variables["WINEPREFIX"] = prefix.prefix().string();
    TextOutput out2;
    EXPECT_EQ(runWhere(true, env, out2, err), 0);
    EXPECT_NE(err.text().find("'AppData'"), std::string::npos) << err.text();
}

TEST(Where, ListsTheSteamLibrariesAndEveryCandidatePrefixAfterTheFirstLines)
{
    SteamHome steam;
    const fs::path native = steam.home() / ".local/share/Steam";
    const fs::path games = steam.root() / "games";
    // The file names native itself as well as games, and the report still prints each library
    // once.
    steam.writeLibraryFolders(native, libraryFolders({native, games}));
    // With false the prefix is made without the settings folder, as "settings folder no" in its
    // candidate line shows.
    steam.addPrefix(steam.home() / ".wine", false);
    steam.addSteamPrefix(native, "22380", false);
    const fs::path simulator = steam.addSteamPrefix(games, "314160");
    // Two candidates have the settings folder, 314160 and 1250410. Only this one also has a launch
    // file, and it is the one chosen.
    const fs::path exe = steam.writeLaunchFile(simulator, fs::file_time_type::clock::now());
    steam.addSteamPrefix(games, "1250410");

    TextOutput out;
    TextOutput err;
    EXPECT_EQ(runWhere(false, steam.env(), out, err), 0);
    // Candidates come as ~/.wine first, then library by library. Within games, 314160 stands
    // before 1250410, which an ordering of the ids as texts would turn round.
    EXPECT_EQ(out.text(), "mode: exe\n"
                         "wine prefix: " + simulator.string() + "\n"
                         "settings folder: C:\\users\\steamuser\\AppData\\Roaming\\Microsoft\\FSX\\\n"
                         "launch file: " + exe.string() + "\n"
                         "exists: yes\n"
                         "browse folder: " + (simulator / "drive_c").string() + "\n"
                         "language: English (0x0409)\n"
                         "prefix from: search\n"
                         "steam library: " + native.string() + "\n"
                         "steam library: " + games.string() + "\n"
                         "candidate: app none, settings folder no, launch file no, "
                             + (steam.home() / ".wine").string() + "\n"
                         "candidate: app 22380, settings folder no, launch file no, "
                             + (native / "steamapps/compatdata/22380/pfx").string() + "\n"
                         "candidate: app 314160, settings folder yes, launch file yes, " + simulator.string() + "\n"
                         "candidate: app 1250410, settings folder yes, launch file no, "
                             + (games / "steamapps/compatdata/1250410/pfx").string() + "\n"
                         "chosen: " + simulator.string() + "\n");
    EXPECT_EQ(err.text(), "");
}

TEST(Where, SaysWhenNoPrefixIsFoundAndWhenAVariableNamesNone)
{
    SteamHome steam;
    const std::string work = (steam.root() / "work").string();
    TextOutput out;
    TextOutput err;
    // Finding nothing is no failure when no variable named a prefix: the status is 0 and err says
    // where the search looked.
    EXPECT_EQ(runWhere(false, steam.env(), out, err), 0);
    // The two lines stand side by side, so this also checks that no library and no candidate was
    // listed between them.
    EXPECT_TRUE(out.text().ends_with("prefix from: search\nchosen: none\n")) << out.text();
    EXPECT_EQ(err.text(), "pellugo-cli: no Wine prefix found in " + (steam.home() / ".wine").string()
                             + " or in the compatdata folders of the Steam libraries; Pellugo uses " + work
                             + "/exe.xml\n");

    // A ~/.wine without the settings folder is still the prefix in use.
    steam.addPrefix(steam.home() / ".wine", false);
    out.clear();
    err.clear();
    EXPECT_EQ(runWhere(false, steam.env(), out, err), 0);
    EXPECT_NE(out.text().find("wine prefix: " + (steam.home() / ".wine").string() + "\n"), std::string::npos);
    EXPECT_EQ(err.text(), "");

    // The variable names the folder above the prefix; the prefix itself is its pfx folder, as the
    // message below shows.
    steam.env().variables["STEAM_COMPAT_DATA_PATH"] = (steam.root() / "compat").string();
    // drive_c exists but no registry file does, so the folder is refused for another reason than
    // one that is missing.
    fs::create_directories(steam.root() / "compat/pfx/drive_c");
    out.clear();
    err.clear();
    // The ~/.wine made above is still there but is not taken instead: a prefix named by a variable
    // is not replaced by a search.
    EXPECT_EQ(runWhere(true, steam.env(), out, err), 1);
    // Nothing follows "prefix from", since the library, candidate and chosen lines belong to a
    // search.
    EXPECT_TRUE(out.text().ends_with("exists: no\nbrowse folder: " + (steam.root() / "compat/pfx/drive_c").string()
                                    + "\nlanguage: English (0x0409)\nprefix from: STEAM_COMPAT_DATA_PATH\n"))
        << out.text();
    EXPECT_EQ(err.text(), "pellugo-cli: " + (steam.root() / "compat/pfx").string()
                             + " (from STEAM_COMPAT_DATA_PATH) is not a Wine prefix: it holds no registry file "
                               "(user.reg or system.reg). Pellugo uses " + work + "/dll.xml instead.\n");
}

TEST(WhereAll, ListsEveryLocationOfTheNamedPrefixDotWineAndEveryProtonPrefix)
{
    SteamHome steam;
    const fs::path native = steam.home() / ".local/share/Steam";
    steam.writeLibraryFolders(native, libraryFolders({native}));
    const fs::path named = steam.addPrefix(steam.root() / "named");
    steam.writeLaunchFile(named, fs::file_time_type::clock::now());
    const fs::path dotWine = steam.addPrefix(steam.home() / ".wine", false);
    const fs::path proton = steam.addSteamPrefix(native, "1250410", false);
    const fs::path msfs = proton / "drive_c/users/steamuser/AppData/Roaming/Microsoft Flight Simulator";
    fs::create_directories(msfs);
    std::ofstream(msfs / "exe.xml") << "";
    // The prefix `named` has an exe.xml too and still reads "installed no" for fsx, so a launch
    // file alone does not count as an installation.
    std::ofstream(msfs / "UserCfg.opt") << "";
    steam.env().variables["WINEPREFIX"] = named.string();

    TextOutput out;
    TextOutput err;
    EXPECT_EQ(runCli({"where", "--all"}, out, err, steam.env()), 0);
    EXPECT_EQ(err.text(), "");
    const std::vector<std::string> lines = linesOf(out.text());
    const std::size_t perSystem = knownSimulators().size();
    // An ASSERT, because the checks below index into lines and would read past its end if some
    // were missing.
    ASSERT_EQ(lines.size(), 3 * perSystem);
    // Each system's block in the table's order, named prefix first.
    const fs::path systems[] = {named, dotWine, proton};
    for (std::size_t at = 0; at < lines.size(); ++at)
        EXPECT_TRUE(lines[at].starts_with(systems[at / perSystem].string() + "\t" +
                                          std::string(knownSimulators()[at % perSystem].id) + "\t"))
            << lines[at];
    EXPECT_EQ(lines[0], named.string() + "\tfsx\tfolder yes\texe.xml yes\tdll.xml no\t"
                        "C:\\users\\steamuser\\AppData\\Roaming\\Microsoft\\FSX\\\t" +
                        SteamHome::settingsFolder(named).string() + "\tinstalled no");
    // The folder does not exist, yet both its paths are printed: they say where the list would be.
    EXPECT_EQ(lines[perSystem], dotWine.string() + "\tfsx\tfolder no\texe.xml no\tdll.xml no\t"
                                "C:\\users\\steamuser\\AppData\\Roaming\\Microsoft\\FSX\\\t" +
                                SteamHome::settingsFolder(dotWine).string() + "\tinstalled no");
    // These prefixes name no Local AppData and no Common AppData.
    EXPECT_EQ(lines[2 * perSystem + 8],
              proton.string() + "\tmsfs2020-store\tfolder no\texe.xml no\tdll.xml -\t-\t-\tinstalled no");
    EXPECT_EQ(lines[2 * perSystem + 9], proton.string() + "\tmsfs2020\tfolder yes\texe.xml yes\tdll.xml -\t"
                                        "C:\\users\\steamuser\\AppData\\Roaming\\Microsoft Flight Simulator\\\t" +
                                        msfs.string() + "\tinstalled yes");
}

TEST(WhereAll, ReportsANamedFolderThatIsNoPrefixAndListsTheOthers)
{
    SteamHome steam;
    const fs::path dotWine = steam.addPrefix(steam.home() / ".wine", false);
    steam.env().variables["WINEPREFIX"] = (steam.root() / "missing").string();

    TextOutput out;
    TextOutput err;
    // Unlike the plain report, which returns 1 for an unusable named prefix, --all returns 0 and
    // goes on with the others.
    EXPECT_EQ(runCli({"where", "--all"}, out, err, steam.env()), 0);
    // One block of lines only, that of ~/.wine: the missing folder gets a message but no lines.
    EXPECT_EQ(linesOf(out.text()).size(), knownSimulators().size());
    EXPECT_TRUE(out.text().starts_with(dotWine.string() + "\tfsx\t"));
    EXPECT_EQ(err.text(), "pellugo-cli: WINEPREFIX names " + (steam.root() / "missing").string() +
                             ", which is no Wine prefix\n");
}

TEST(Sim, NamesTheListOfAKnownLocationInThePrefixInUse)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
"Local AppData"="C:\\users\\pilot\\AppData\\Local"
)");
    const fs::path roaming = prefix.driveC() / "users/pilot/AppData/Roaming";
    const char *list = "<SimBase.Document Type=\"Launch\" version=\"1,0\"></SimBase.Document>";
    // touch returns the path it made, so the stream opens a file whose folders exist already. FSX
    // gets only an exe.xml and Prepar3D v5 only a dll.xml, which lets the cases below tell the two
    // modes apart by success and failure.
    std::ofstream(prefix.touch(roaming / "Microsoft/FSX/exe.xml")) << list;
    std::ofstream(prefix.touch(roaming / "Lockheed Martin/Prepar3D v5/dll.xml")) << list;
    prefix.writeReg("system.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"Common AppData"="C:\\ProgramData"
)");
    // The name Shared is in this list alone, so a dump that shows it has read the all-users list.
    std::ofstream(prefix.touch(prefix.driveC() / "ProgramData/Lockheed Martin/Prepar3D v5/exe.xml"))
        << "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon><Name>Shared</Name></Launch.Addon>"
           "</SimBase.Document>";
    // This location hangs on the Local AppData value written above.
    const fs::path store = prefix.driveC() / "users/pilot/AppData/Local/Packages/"
                                             "Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/exe.xml";
    std::ofstream(prefix.touch(store)) << list;

    struct Case {
        std::vector<std::string> args;
        int status;
        // An empty text is found in any output, so "" here or in inErr checks nothing by itself.
        // Cases with status 0 must leave standard error empty all the same.
        std::string inOut;  // expected in standard output
        std::string inErr;  // expected in standard error
    };
    const std::string header = "SimBase.Document  Type=Launch  Version=1,0\n";
    // The option stands before and after the verb in turn, as its place must not matter. -d
    // selects dll.xml; without it the id leads to exe.xml.
    const Case cases[] = {
        {{"dump", "--sim", "fsx"}, 0, header, ""},
        {{"--sim", "msfs2024-store", "dump"}, 0, header, ""},
        {{"-d", "dump", "--sim", "p3d5"}, 0, header, ""},
        {{"-d", "check", "--sim", "p3d5"}, 0, "", ""},
        {{"check", "--sim", "fsx"}, 0, "", ""},
        // The all-users list is its own, not the current user's.
        {{"dump", "--sim", "p3d5-all"}, 0, "Name\tShared", ""},
        {{"-d", "dump", "--sim", "p3d5-all"}, 2, "", "ProgramData/Lockheed Martin/Prepar3D v5/dll.xml"},
        // The list that is not there is the usual unreadable FILE.
        {{"-d", "dump", "--sim", "fsx"}, 2, "", (roaming / "Microsoft/FSX/dll.xml").string()},
        {{"check", "--sim", "p3d5"}, 2, "", "exe.xml"},
        {{"dump", "--sim", "fs2004"}, 2, "", "unknown simulator \"fs2004\"; known ids: fsx, fsx-se, p3d4"},
        {{"-d", "check", "--sim", "msfs2020"}, 2, "",
         "msfs2020 (Microsoft Flight Simulator (2020), Steam) reads no dll.xml"},
        {{"dump", "--sim"}, 2, "", "--sim takes an ID"},
        {{"where", "--sim", "fsx"}, 2, "",
         "--sim is for dump, rewrite, check, repair, list, status, add, remove, enable, disable, set, start-options, "
         "backups, diff and restore only"},
        {{"dump", "--sim", "fsx", "extra"}, 2, "", "dump takes one FILE"},
        // After --, --sim is a FILE.
        {{"--", "dump", "--sim"}, 2, "", "--sim"},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &arg : c.args)
            line += arg + " ";
        // A failure inside the loop then shows the command line of its case.
        SCOPED_TRACE(line);
        TextOutput out;
        TextOutput err;
        EXPECT_EQ(runCli(c.args, out, err, prefix.environment()), c.status);
        EXPECT_NE(out.text().find(c.inOut), std::string::npos) << out.text();
        EXPECT_NE(err.text().find(c.inErr), std::string::npos) << err.text();
        if (c.status == 0) {
            EXPECT_EQ(err.text(), "");
        }
    }
}

} // namespace
} // namespace pellugo
