/*
 * Checks what is learned about flight simulators from a Wine prefix: their settings folders,
 * launch lists, installed state and program folders. Each test writes registry files and empty
 * files into a temporary prefix, then builds a WineRegistry and WinePaths on it and compares the
 * answers. The registry names the Windows folders and the paths turn them into host folders, so
 * both must describe the same prefix. Problems are collected in a list of errors, which lets the
 * tests tell a value that is merely absent from one that is wrong.
 */
#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/SimulatorLists.h"
#include "host/WineRegistry.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// A raw string, so the doubled backslashes are the registry file's own escapes and stand for
// single ones.
constexpr const char *BothUserFolders = R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
"Local AppData"="C:\\users\\pilot\\AppData\\Local"
)";

struct Expected {
    const char *id;
    bool folder;
    // True or false says whether the list file is there.
    std::optional<bool> exeList;
    // Empty means that the simulator reads no dll.xml at all, which differs from false, where one
    // could lie there but does not.
    std::optional<bool> dllList;
};

TEST(SimulatorLists, FactsOfEveryLocationInAWinePrefix)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", BothUserFolders);
    const fs::path roaming = prefix.driveC() / "users/pilot/AppData/Roaming";
    const fs::path local = prefix.driveC() / "users/pilot/AppData/Local";
    // Creating a file also creates the folders above it, and the expected folder column follows
    // from that.
    prefix.touch(roaming / "Microsoft/FSX/exe.xml");
    prefix.touch(roaming / "Microsoft/FSX/dll.xml");
    prefix.touch(roaming / "Lockheed Martin/Prepar3D v5/dll.xml");
    prefix.touch(local / "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/exe.xml");
    // A dll.xml where the simulator reads none is not reported.
    prefix.touch(roaming / "Microsoft Flight Simulator/dll.xml");
    // The lists for all users lie in the machine's folder, named in system.reg.
    prefix.writeReg("system.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"Common AppData"="C:\\ProgramData"
)");
    // Version 4 gets a list in the machine's folder and none in the user's, so p3d4 and p3d4-all
    // must give different answers.
    prefix.touch(prefix.driveC() / "ProgramData/Lockheed Martin/Prepar3D v4/exe.xml");

    const WineRegistry registry(prefix.prefix());
    const WinePaths paths(prefix.prefix(), prefix.root() / "work");
    std::vector<std::string> errors;
    const std::vector<LocationFacts> facts = locationFactsOf(registry, paths, errors);
    EXPECT_TRUE(errors.empty());

    // The order of the rows is part of the check, because they are compared by position. The row
    // msfs2020 shows a folder that exists merely because of the stray dll.xml: exeList is false
    // and dllList stays empty.
    const Expected table[] = {
        {"fsx", true, true, true},
        {"fsx-se", false, false, false},
        {"p3d4", false, false, false},
        {"p3d5", true, false, true},
        {"p3d6", false, false, false},
        {"p3d4-all", true, true, false},
        {"p3d5-all", false, false, false},
        {"p3d6-all", false, false, false},
        {"msfs2020-store", true, true, std::nullopt},
        {"msfs2020", true, false, std::nullopt},
        {"msfs2024-store", false, false, std::nullopt},
        {"msfs2024", false, false, std::nullopt},
    };
    // The loop indexes the table by the position in facts, so a different count must stop the test
    // before it reads past the end.
    ASSERT_EQ(facts.size(), std::size(table));
    for (std::size_t at = 0; at < facts.size(); ++at) {
        SCOPED_TRACE(table[at].id);
        EXPECT_EQ(facts[at].location->id, table[at].id);
        EXPECT_EQ(facts[at].folderExists, table[at].folder);
        EXPECT_EQ(facts[at].exeList, table[at].exeList);
        EXPECT_EQ(facts[at].dllList, table[at].dllList);
    }
    // Rows 0, 5 and 8 cover the three base folders: roaming, ProgramData and local. The settings
    // folder is spelled the Windows way and ends in a backslash; the host folder names the same
    // place on this system without one.
    EXPECT_EQ(facts[0].settingsFolder, "C:\\users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\");
    EXPECT_EQ(facts[0].hostFolder, roaming / "Microsoft/FSX");
    EXPECT_EQ(facts[5].settingsFolder, "C:\\ProgramData\\Lockheed Martin\\Prepar3D v4\\");
    EXPECT_EQ(facts[5].hostFolder, prefix.driveC() / "ProgramData/Lockheed Martin/Prepar3D v4");
    EXPECT_EQ(facts[8].settingsFolder,
              "C:\\users\\pilot\\AppData\\Local\\Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\LocalCache\\");
    EXPECT_EQ(facts[8].hostFolder, local / "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache");
}

TEST(SimulatorLists, InstalledWhenTheSimulatorsSettingsFileLiesInTheUsersFolder)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", BothUserFolders);
    prefix.writeReg("system.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"Common AppData"="C:\\ProgramData"
)");
    const fs::path roaming = prefix.driveC() / "users/pilot/AppData/Roaming";
    const fs::path local = prefix.driveC() / "users/pilot/AppData/Local";
    const fs::path common = prefix.driveC() / "ProgramData";
    prefix.touch(roaming / "Microsoft/FSX/fsx.cfg");
    prefix.touch(roaming / "Microsoft/FSX-SE/fsx.cfg");  // the boxed edition's name: not this edition's
    prefix.touch(roaming / "Lockheed Martin/Prepar3D v5/Prepar3D.cfg");
    // Only the user's own folder says whether a version is installed.
    prefix.touch(common / "Lockheed Martin/Prepar3D v4/Prepar3D.cfg");
    prefix.touch(common / "Lockheed Martin/Prepar3D v4/exe.xml");
    // For the store edition the settings file lies in the package's folder below Local AppData.
    prefix.touch(local / "Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/UserCfg.opt");
    prefix.touch(roaming / "Microsoft Flight Simulator 2024/exe.xml");  // left over
    fs::create_directories(roaming / "Microsoft Flight Simulator/UserCfg.opt");  // a folder is no settings file

    const WineRegistry registry(prefix.prefix());
    const WinePaths paths(prefix.prefix(), prefix.root() / "work");
    std::vector<std::string> errors;
    // The set keeps views and not copies, so the text of the ids has to outlive the facts the loop
    // runs over.
    std::set<std::string_view> installed;
    for (const LocationFacts &facts : locationFactsOf(registry, paths, errors)) {
        if (facts.installed)
            installed.insert(facts.location->id);
    }
    // The entry p3d5-all counts as installed though nothing lies in its ProgramData folder,
    // because the user's folder for version 5 holds the settings file. For version 4 it is the
    // other way round, so both of its entries are missing.
    EXPECT_EQ(installed, (std::set<std::string_view>{"fsx", "p3d5", "p3d5-all", "msfs2024-store"}));
    EXPECT_TRUE(errors.empty());
}

TEST(SimulatorLists, AUserFolderTheRegistryDoesNotNameGivesNoFolder)
{
    const TempPrefix prefix;
    // Local AppData of the wrong type: reported and taken as absent.
    prefix.writeReg("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
"Local AppData"=dword:00000001
)");
    // The one list file lies below the roaming folder, which is named properly and must not suffer
    // from the bad value beside it.
    prefix.touch(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft Flight Simulator 2024/exe.xml");
    const WineRegistry registry(prefix.prefix());
    const WinePaths paths(prefix.prefix(), prefix.root() / "work");
    std::vector<std::string> errors;
    for (const LocationFacts &facts : locationFactsOf(registry, paths, errors)) {
        SCOPED_TRACE(facts.location->id);
        // With no Common AppData written and Local AppData of the wrong type, the roaming folder
        // is the one base that can be resolved.
        const bool unnamed = facts.location->base != UserFolder::AppData;
        EXPECT_EQ(facts.settingsFolder.empty(), unnamed);
        EXPECT_EQ(facts.hostFolder.empty(), unnamed);
        // Comparing with a plain bool also demands that the optional is filled: where no folder is
        // known the answer is false, not nothing.
        EXPECT_EQ(facts.exeList, facts.location->id == "msfs2024");
    }
    // Both store editions lie below Local AppData, yet its wrong type is reported once. The absent
    // Common AppData is no error.
    EXPECT_EQ(errors.size(), 1u);
}

TEST(SimulatorLists, SimulatorListOfFollowsModeAndUserFolder)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", BothUserFolders);
    HostSystem host;
    host.registry = std::make_shared<WineRegistry>(prefix.prefix());
    host.paths = std::make_shared<WinePaths>(prefix.prefix(), prefix.root() / "work");
    std::vector<std::string> errors;
    // Neither of the two lists is created in this test, so the function answers where a list
    // belongs, not whether it exists.
    EXPECT_EQ(simulatorListOf(host, *simulatorById("p3d6"), Mode::Dll, errors),
              prefix.driveC() / "users/pilot/AppData/Roaming/Lockheed Martin/Prepar3D v6/dll.xml");
    EXPECT_EQ(simulatorListOf(host, *simulatorById("msfs2024-store"), Mode::Exe, errors),
              prefix.driveC() /
                  "users/pilot/AppData/Local/Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/exe.xml");
    prefix.writeReg("user.reg", "");
    // A new registry object is built after the file was rewritten, so the check does not depend on
    // when an existing one reads its files.
    host.registry = std::make_shared<WineRegistry>(prefix.prefix());
    // A folder that the registry does not name gives no list and, as the last line checks, no
    // error either.
    EXPECT_EQ(simulatorListOf(host, *simulatorById("fsx"), Mode::Exe, errors), std::nullopt);
    EXPECT_TRUE(errors.empty());
}

TEST(SimulatorLists, AListInASettingsFolderBelongsToThatSimulator)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", BothUserFolders);
    const fs::path roaming = prefix.driveC() / "users/pilot/AppData/Roaming";
    prefix.touch(roaming / "Microsoft/FSX-SE/dll.xml");
    prefix.touch(roaming / "Lockheed Martin/Prepar3D v5/dll.xml");
    prefix.touch(prefix.root() / "work/dll.xml");
    HostSystem host;
    host.registry = std::make_shared<WineRegistry>(prefix.prefix());
    host.paths = std::make_shared<WinePaths>(prefix.prefix(), prefix.root() / "work");
    std::vector<std::string> errors;
    // Both sides are pointers, so the same entry is demanded and not merely an equal one.
    EXPECT_EQ(simulatorOfList(host, roaming / "Microsoft/FSX-SE/dll.xml", errors), simulatorById("fsx-se"));
    // Another spelling of the same folder.
    EXPECT_EQ(simulatorOfList(host, roaming / "Lockheed Martin/../Lockheed Martin/Prepar3D v5/dll.xml", errors),
              simulatorById("p3d5"));
    // The file exists and has the right name, but its folder is no simulator's settings folder.
    EXPECT_EQ(simulatorOfList(host, prefix.root() / "work/dll.xml", errors), nullptr);
    // A bare file name has no folder part to compare, and this must end in null as well, without
    // an error.
    EXPECT_EQ(simulatorOfList(host, "dll.xml", errors), nullptr);
    EXPECT_TRUE(errors.empty());
}

// The registry's HKEY_LOCAL_MACHINE (system.reg of a 64-bit prefix unless
// the row says otherwise) and the simulator's own folder found in it, below
// drive C:; null: none.
struct FolderCase : TableRow {
    // Has to be an id that simulatorById knows, because the test dereferences the result.
    const char *id;
    const char *systemReg;
    // Decides whether the prefix has a separate 32-bit view, and with it where a 32-bit program's
    // keys are looked for.
    bool win64;
    const char *folder;
    // The number of problems reported: a value of the wrong type counts, an absent or empty one
    // does not.
    std::size_t errors;
};

class SimulatorFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(SimulatorFolders, AreWhereTheInstallersWroteThem)
{
    const FolderCase &row = GetParam();
    const TempPrefix prefix;
    prefix.writeReg("system.reg", row.systemReg, row.win64);
    HostSystem host;
    host.registry = std::make_shared<WineRegistry>(prefix.prefix());
    host.paths = std::make_shared<WinePaths>(prefix.prefix(), prefix.root() / "work");
    std::vector<std::string> errors;
    const std::optional<fs::path> folder = simulatorFolderOf(host, *simulatorById(row.id), errors);
    // The expected path has no trailing separator even where the registry value ends in a
    // backslash, so the function has to drop it.
    if (row.folder)
        EXPECT_EQ(folder, prefix.driveC() / row.folder);
    else
        EXPECT_EQ(folder, std::nullopt);
    EXPECT_EQ(errors.size(), row.errors);
}

// FsxBoxedBeforeSteam and FsxSteamBesideBoxed use the same registry text: fsx gets C:\FSX and
// fsx-se the Steam folder, so the id decides. With the Steam key alone, fsx falls back to it. The
// 32-bit view is tried for FSX but not for Prepar3D v6, whose value under Wow6432Node must stay
// unused. An empty SetupPath counts as none, since joining it would name a folder that nobody
// wrote.
INSTANTIATE_TEST_SUITE_P(
    Registry, SimulatorFolders,
    testing::Values(
        FolderCase{{"Fsx"}, "fsx", R"([Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1
"SetupPath"="C:\\Program Files (x86)\\Microsoft Games\\Microsoft Flight Simulator X\\"
)", true, "Program Files (x86)/Microsoft Games/Microsoft Flight Simulator X", 0},
        FolderCase{{"FsxIn32BitPrefix"}, "fsx", R"([Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1
"SetupPath"="C:\\FSX"
)", false, "FSX", 0},
        // A 32-bit program's view first, its own when that has none.
        FolderCase{{"FsxNativeViewAfter32BitView"}, "fsx", R"([Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1
"SetupPath"="C:\\FSX64"
)", true, "FSX64", 0},
        FolderCase{{"FsxSteamAlone"}, "fsx", R"([Software\\Wow6432Node\\DovetailGames\\FSX] 1
"install_path"="C:\\Steam\\steamapps\\common\\FSX"
)", true, "Steam/steamapps/common/FSX", 0},
        FolderCase{{"FsxBoxedBeforeSteam"}, "fsx", R"([Software\\Wow6432Node\\DovetailGames\\FSX] 1
"install_path"="C:\\Steam\\steamapps\\common\\FSX"
[Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1
"SetupPath"="C:\\FSX"
)", true, "FSX", 0},
        FolderCase{{"FsxSteamBesideBoxed"}, "fsx-se", R"([Software\\Wow6432Node\\DovetailGames\\FSX] 1
"install_path"="C:\\Steam\\steamapps\\common\\FSX"
[Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1
"SetupPath"="C:\\FSX"
)", true, "Steam/steamapps/common/FSX", 0},
        FolderCase{{"Prepar3D5"}, "p3d5", R"([Software\\Lockheed Martin\\Prepar3D v5] 1
"SetupPath"="C:\\Program Files\\Lockheed Martin\\Prepar3D v5\\"
)", true, "Program Files/Lockheed Martin/Prepar3D v5", 0},
        // A 64-bit simulator's installer writes no Wow6432Node value.
        FolderCase{{"Prepar3D6Not32BitView"}, "p3d6", R"([Software\\Wow6432Node\\Lockheed Martin\\Prepar3D v6] 1
"SetupPath"="C:\\P3D6"
)", true, nullptr, 0},
        // A key that is not there is not read from its parent.
        FolderCase{{"Prepar3D4KeyMissing"}, "p3d4", R"([Software\\Lockheed Martin] 1
"SetupPath"="C:\\Elsewhere"
)", true, nullptr, 0},
        FolderCase{{"Prepar3D5WrongType"}, "p3d5", R"([Software\\Lockheed Martin\\Prepar3D v5] 1
"SetupPath"=dword:00000001
)", true, nullptr, 1},
        FolderCase{{"Prepar3D5Empty"}, "p3d5", R"([Software\\Lockheed Martin\\Prepar3D v5] 1
"SetupPath"=""
)", true, nullptr, 0},
        FolderCase{{"FlightSimulator2024NotLookedUp"}, "msfs2024", "", true, nullptr, 0}),
    RowLabel());

} // namespace
} // namespace pellugo
