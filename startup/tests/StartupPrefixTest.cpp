// Which Wine prefix start-up uses on Linux, and which list it opens there:
// the search's choice carried into the start-up state, and a named folder
// that is not a prefix said once.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/PrefixSearch.h"
#include "startup/Startup.h"
#include "host/tests/support/SteamHome.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PrefixSearch, FindsEveryProtonPrefixAndSaysWhatEachHolds)
{
    SteamHome steam;
    const fs::path native = steam.home() / ".local/share/Steam";
    const fs::path games = steam.root() / "mnt/games";
    const fs::path flatpak = steam.home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    steam.writeLibraryFolders(native, libraryFolders({native, games}));
    const fs::path dotWine = steam.addPrefix(steam.home() / ".wine", false);
    const fs::path other = steam.addSteamPrefix(native, "22380");
    const fs::path noSettings = steam.addSteamPrefix(native, "1250410", false);
    const fs::path simulator = steam.addSteamPrefix(games, "314160");
    const fs::path shortcut = steam.addSteamPrefix(flatpak, "shortcut");
    fs::create_directories(native / "steamapps/compatdata/400");  // no pfx: never started
    fs::create_directories(steam.home() / ".steam");
    fs::create_directory_symlink(native, steam.home() / ".steam/steam");
    const fs::path launchFile = steam.writeLaunchFile(simulator, fs::file_time_type::clock::now());

    const PrefixSearch search = findWinePrefix(steam.env(), Mode::Exe);
    EXPECT_EQ(search.source, PrefixSource::Search);
    ASSERT_EQ(prefixesOf(search), (std::vector<fs::path>{dotWine, other, noSettings, simulator, shortcut}));
    const auto holds = [&](std::size_t at) {
        const PrefixCandidate &candidate = search.candidates[at];
        return candidate.appId + (candidate.settingsFolder ? " settings" : "")
            + (candidate.launchFile ? " launch" : "");
    };
    EXPECT_EQ(holds(0), "");
    EXPECT_EQ(holds(1), "22380 settings");
    EXPECT_EQ(holds(2), "1250410");
    EXPECT_EQ(holds(3), "314160 settings launch");
    EXPECT_EQ(holds(4), " settings");
    EXPECT_EQ(search.chosen, 3u);
    EXPECT_EQ(search.prefix, simulator);

    const StartupState state = runStartup({}, steam.env());
    EXPECT_EQ(state.winePrefix, simulator);
    EXPECT_EQ(state.launchFile, launchFile);
    EXPECT_EQ(launchFileWindowsName(state), R"(C:\users\steamuser\AppData\Roaming\Microsoft\FSX\exe.xml)");
    EXPECT_EQ(state.prefixMessage, "");
}

TEST(PrefixSearch, LaunchFileThenAppIdThenTheNewestInTheMode)
{
    SteamHome steam;
    const fs::path library = steam.home() / ".local/share/Steam";
    const fs::path first = steam.addSteamPrefix(library, "100");
    const fs::path second = steam.addSteamPrefix(library, "200");
    const fs::path simulator = steam.addSteamPrefix(library, "314160");
    const auto chosen = [&](Mode mode) { return findWinePrefix(steam.env(), mode).prefix; };
    const fs::file_time_type now = fs::file_time_type::clock::now();

    EXPECT_EQ(chosen(Mode::Exe), simulator);
    steam.writeLaunchFile(first, now - 2h);
    EXPECT_EQ(chosen(Mode::Exe), first);
    steam.writeLaunchFile(second, now - 1h);
    EXPECT_EQ(chosen(Mode::Exe), second);
    steam.writeLaunchFile(first, now);
    EXPECT_EQ(chosen(Mode::Exe), first);
    steam.writeLaunchFile(simulator, now - 3h);
    EXPECT_EQ(chosen(Mode::Exe), simulator);
    // dll mode looks at dll.xml only.
    steam.writeLaunchFile(second, now - 5h, "dll.xml");
    EXPECT_EQ(chosen(Mode::Dll), second);
    EXPECT_EQ(runStartup({"-d"}, steam.env()).launchFile, SteamHome::settingsFolder(second) / "dll.xml");
}

TEST(PrefixSearch, DotWineFirstWinsTiesAndIsUsedWhenNothingCounts)
{
    SteamHome steam;
    const fs::path library = steam.home() / ".local/share/Steam";
    const fs::path dotWine = steam.home() / ".wine";
    const fs::path proton = steam.addSteamPrefix(library, "500", false);

    // Nothing holds a settings folder: ~/.wine as ever, even when missing.
    PrefixSearch search = findWinePrefix(steam.env(), Mode::Exe);
    EXPECT_EQ(search.chosen, std::nullopt);
    EXPECT_EQ(search.prefix, dotWine);
    EXPECT_EQ(search.fault, PrefixFault::Missing);
    EXPECT_EQ(runStartup({}, steam.env()).launchFile, steam.root() / "work/exe.xml");

    steam.addPrefix(dotWine, false);
    fs::create_directories(SteamHome::settingsFolder(proton));
    EXPECT_EQ(findWinePrefix(steam.env(), Mode::Exe).prefix, proton);

    fs::create_directories(SteamHome::settingsFolder(dotWine));
    const fs::file_time_type now = fs::file_time_type::clock::now();
    steam.writeLaunchFile(dotWine, now);
    steam.writeLaunchFile(proton, now);
    search = findWinePrefix(steam.env(), Mode::Exe);
    EXPECT_EQ(search.chosen, 0u);
    EXPECT_EQ(search.prefix, dotWine);
}

TEST(PrefixSearch, AVariableNamesThePrefixAndNothingIsSearched)
{
    SteamHome steam;
    const fs::path library = steam.home() / ".local/share/Steam";
    const fs::path searched = steam.addSteamPrefix(library, "314160");
    steam.writeLaunchFile(searched, fs::file_time_type::clock::now());
    const fs::path named = steam.addPrefix(steam.root() / "steam/compatdata/314160/pfx");

    steam.env().variables["STEAM_COMPAT_DATA_PATH"] = (steam.root() / "steam/compatdata/314160").string();
    PrefixSearch search = findWinePrefix(steam.env(), Mode::Exe);
    EXPECT_EQ(search.source, PrefixSource::SteamCompatData);
    EXPECT_EQ(search.prefix, named);
    EXPECT_EQ(search.fault, PrefixFault::None);
    EXPECT_TRUE(search.candidates.empty());
    EXPECT_TRUE(search.steamLibraries.empty());
    StartupState state = runStartup({}, steam.env());
    EXPECT_EQ(state.launchFile, SteamHome::settingsFolder(named) / "exe.xml");
    EXPECT_EQ(state.prefixMessage, "");

    steam.env().variables["WINEPREFIX"] = (steam.root() / "prefix").string();
    search = findWinePrefix(steam.env(), Mode::Exe);
    EXPECT_EQ(search.source, PrefixSource::WinePrefix);
    EXPECT_EQ(search.prefix, steam.root() / "prefix");
}

// --- A named folder that is not a Wine prefix -------------------------------

struct FaultCase : TableRow {
    const char *variable;
    void (*make)(const fs::path &folder);  // builds the named folder
    PrefixFault fault;
    const char *english;  // the message's middle; nullptr: no message
    const char *german;
};

class NamedFolder : public testing::TestWithParam<FaultCase> {};

void writeShellFolders(const fs::path &folder)
{
    fs::create_directories(folder);
    std::ofstream(folder / "user.reg", std::ios::binary) << "WINE REGISTRY Version 2\n\n" << SteamUserShellFolders;
}

TEST_P(NamedFolder, IsReportedAndTheWorkingFoldersListIsUsed)
{
    const FaultCase &row = GetParam();
    SteamHome steam;
    const fs::path folder = steam.root() / "named";
    row.make(folder);
    // A prefix without drive_c can still map C: elsewhere; its registry is
    // not read all the same.
    fs::create_directories(steam.root() / "elsewhere/users/steamuser/AppData/Roaming/Microsoft/FSX");
    steam.env().variables[row.variable] = folder.string();
    const bool compat = std::string_view(row.variable) == "STEAM_COMPAT_DATA_PATH";
    const fs::path prefix = compat ? folder / "pfx" : folder;

    const PrefixSearch search = findWinePrefix(steam.env(), Mode::Exe);
    EXPECT_EQ(search.prefix, prefix);
    EXPECT_EQ(search.fault, row.fault);
    EXPECT_EQ(prefixFaultOf(prefix), row.fault);

    const StartupState state = runStartup({}, steam.env());
    EXPECT_TRUE(state.errors.empty());
    if (!row.english) {
        EXPECT_EQ(state.prefixMessage, "");
        return;
    }
    const fs::path workFile = steam.root() / "work/exe.xml";
    EXPECT_EQ(state.launchFile, workFile);
    EXPECT_EQ(state.prefixMessage, prefix.string() + " (from " + row.variable + ") is not a Wine prefix: "
                                       + row.english + ". Pellugo uses " + workFile.string() + " instead.");
    steam.env().variables["LANG"] = "de_DE.UTF-8";
    EXPECT_EQ(runStartup({}, steam.env()).prefixMessage,
              prefix.string() + " (aus " + row.variable + ") ist kein Wine-Präfix: " + row.german
                  + ". Pellugo verwendet stattdessen " + workFile.string() + ".");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NamedFolder,
    testing::Values(
        FaultCase{"Missing", "WINEPREFIX", [](const fs::path &) {}, PrefixFault::Missing,
                  "the folder does not exist", "den Ordner gibt es nicht"},
        FaultCase{"AFile", "WINEPREFIX",
                  [](const fs::path &folder) { std::ofstream(folder, std::ios::binary) << "x"; },
                  PrefixFault::NotAFolder, "it is not a folder", "das ist kein Ordner"},
        FaultCase{"NoDriveC", "WINEPREFIX",
                  [](const fs::path &folder) {
                      writeShellFolders(folder);
                      fs::create_directories(folder / "dosdevices");
                      fs::create_directory_symlink("../../elsewhere", folder / "dosdevices/c:");
                  },
                  PrefixFault::NoDriveC, "it has no drive_c folder", "ihm fehlt der Ordner drive_c"},
        FaultCase{"NoRegistryFile", "WINEPREFIX",
                  [](const fs::path &folder) { fs::create_directories(folder / "drive_c"); },
                  PrefixFault::NoRegistryFile, "it holds no registry file (user.reg or system.reg)",
                  "ihm fehlt eine Registry-Datei (user.reg oder system.reg)"},
        FaultCase{"OnlySystemReg", "WINEPREFIX",
                  [](const fs::path &folder) {
                      fs::create_directories(folder / "drive_c");
                      std::ofstream(folder / "system.reg") << "WINE REGISTRY Version 2\n";
                  },
                  PrefixFault::None, nullptr, nullptr},
        FaultCase{"CompatDataWithoutPfx", "STEAM_COMPAT_DATA_PATH",
                  [](const fs::path &folder) { fs::create_directories(folder); }, PrefixFault::Missing,
                  "the folder does not exist", "den Ordner gibt es nicht"},
        FaultCase{"CompatDataPfxWithoutDriveC", "STEAM_COMPAT_DATA_PATH",
                  [](const fs::path &folder) { writeShellFolders(folder / "pfx"); }, PrefixFault::NoDriveC,
                  "it has no drive_c folder", "ihm fehlt der Ordner drive_c"}),
    RowLabel());

} // namespace
} // namespace pellugo
