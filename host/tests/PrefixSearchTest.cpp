// How the Wine prefix is found on Linux: the one a variable names, else the
// choice among ~/.wine and the Proton prefixes of every Steam library.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/PrefixSearch.h"
#include "host/tests/support/SteamHome.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- The choice, over plain candidates --------------------------------------

const fs::file_time_type Noon = fs::file_time_type() + 1000h;

// The expected index counts from 0 into candidates; nullopt means that none of them qualifies.
struct ChoiceCase : TableRow {
    std::vector<PrefixCandidate> candidates;
    std::optional<std::size_t> chosen;
};

class PrefixChoice : public testing::TestWithParam<ChoiceCase> {};

// A candidate without a settings folder is out. Among the rest, one with a launch file beats one
// without, then the app id 314160 beats another id, and only then does the later write time
// decide.
TEST_P(PrefixChoice, PrefersTheLaunchFileThenTheAppIdThenTheNewest)
{
    EXPECT_EQ(choosePrefix(GetParam().candidates), GetParam().chosen);
}

PrefixCandidate settingsOnly(std::string appId)
{
    // The two flags are the settings folder and the launch file, in that order. The time stays at
    // its default because there is no file it could belong to.
    return {"/p/" + appId, appId, true, false, {}};
}

PrefixCandidate withLaunchFile(std::string appId, fs::file_time_type written)
{
    return {"/p/" + appId, appId, true, true, written};
}

// The rows pit neighbouring criteria against each other. In NewestLaunchFile the times are Noon,
// Noon + 2s and Noon + 1s, so index 1 wins. In AppIdIsTheWholeName, 3141600 and 14160 merely share
// digits with 314160, so neither matches and the earlier candidate, index 0, stays.
INSTANTIATE_TEST_SUITE_P(
    Rule, PrefixChoice,
    testing::Values(
        ChoiceCase{"NoCandidates", {}, std::nullopt},
        ChoiceCase{"NoSettingsFolderAnywhere",
                   {{"/p/a", "", false, false, {}}, {"/p/314160", "314160", false, false, {}}}, std::nullopt},
        ChoiceCase{"OnlyASettingsFolderCounts", {{"/p/314160", "314160", false, false, {}}, settingsOnly("7")}, 1},
        ChoiceCase{"LaunchFileBeforeAppId", {settingsOnly("314160"), withLaunchFile("22380", Noon)}, 1},
        ChoiceCase{"AppIdBeforeTheNewerLaunchFile",
                   {withLaunchFile("22380", Noon + 1h), withLaunchFile("314160", Noon)}, 1},
        ChoiceCase{"AppIdWithoutLaunchFiles", {settingsOnly(""), settingsOnly("22380"), settingsOnly("314160")}, 2},
        ChoiceCase{"AppIdIsTheWholeName", {settingsOnly("3141600"), settingsOnly("14160")}, 0},
        ChoiceCase{"NewestLaunchFile",
                   {withLaunchFile("1", Noon), withLaunchFile("2", Noon + 2s), withLaunchFile("3", Noon + 1s)}, 1},
        ChoiceCase{"TieGoesToTheEarlier", {withLaunchFile("", Noon), withLaunchFile("500", Noon)}, 0},
        ChoiceCase{"TimeWithoutALaunchFileDoesNotCount",
                   {settingsOnly("1"), {"/p/2", "2", true, false, Noon + 10h}}, 0}),
    RowLabel());

// --- Prefixes named by a variable -------------------------------------------

TEST(NamedPrefix, WinePrefixThenSteamCompatDataPath)
{
    // One environment is changed step by step, so the order of the blocks matters: the last checks
    // rely on values set further up.
    FixedEnvironment env;
    env.home = "/home/pilot";
    env.current = "/work";
    // The default below the home folder is a fallback, not a named prefix, so the two functions
    // must differ here.
    EXPECT_FALSE(namedPrefixOf(env));
    EXPECT_EQ(winePrefixOf(env), fs::path("/home/pilot/.wine"));

    env.variables["STEAM_COMPAT_DATA_PATH"] = "/steam/compatdata/314160";
    ASSERT_TRUE(namedPrefixOf(env));
    EXPECT_EQ(namedPrefixOf(env)->source, PrefixSource::SteamCompatData);
    EXPECT_EQ(winePrefixOf(env), fs::path("/steam/compatdata/314160/pfx"));
    // A relative value is taken from the current folder: "compat" under /work gives /work/compat,
    // and pfx is appended as before.
    env.variables["STEAM_COMPAT_DATA_PATH"] = "compat";
    EXPECT_EQ(winePrefixOf(env), fs::path("/work/compat/pfx"));

    env.variables["WINEPREFIX"] = "/opt/sim";
    EXPECT_EQ(namedPrefixOf(env)->source, PrefixSource::WinePrefix);
    EXPECT_EQ(winePrefixOf(env), fs::path("/opt/sim"));
    // An empty variable counts as unset, so the search falls through to the Steam variable, which
    // still holds "compat".
    env.variables["WINEPREFIX"] = "";
    EXPECT_EQ(winePrefixOf(env), fs::path("/work/compat/pfx"));
    env.variables["STEAM_COMPAT_DATA_PATH"] = "";
    EXPECT_FALSE(namedPrefixOf(env));
}

TEST(SteamLibraries, EveryLibraryOfEveryRootOnceThroughLinks)
{
    SteamHome steam;
    const fs::path native = steam.home() / ".local/share/Steam";
    const fs::path games = steam.root() / "mnt/games/SteamLibrary";
    const fs::path flatpak = steam.home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    const fs::path usb = steam.root() / "media/usb/Steam";
    fs::create_directories(games);
    fs::create_directories(usb);
    // Two of these four entries must drop out: the folder "gone" is not created, and
    // "relative/lib" is not an absolute path.
    steam.writeLibraryFolders(native, libraryFolders({native, games, steam.root() / "gone", "relative/lib"}));
    // The games library is listed by both roots but may appear once, at the place where it was
    // first met.
    steam.writeLibraryFolders(flatpak, libraryFolders({flatpak, usb, games}));
    fs::create_directories(steam.home() / ".steam");
    // This link leads to the native root. Unless links are resolved before comparing, the same
    // library would be listed twice.
    fs::create_directory_symlink(native, steam.home() / ".steam/steam");

    EXPECT_EQ(steamLibrariesOf(steam.env()), (std::vector<fs::path>{native, games, flatpak, usb}));

    // A snap's root counts even without a file of its own.
    const fs::path snap = steam.home() / "snap/steam/common/.local/share/Steam";
    fs::create_directories(snap);
    EXPECT_EQ(steamLibrariesOf(steam.env()), (std::vector<fs::path>{native, games, flatpak, usb, snap}));
}

TEST(SteamLibraries, BrokenFileCostsOnlyItsExtraLibraries)
{
    SteamHome steam;
    const fs::path native = steam.home() / ".local/share/Steam";
    const fs::path games = steam.root() / "mnt/games";
    const fs::path rootPrefix = steam.addSteamPrefix(native, "314160");
    const fs::path gamesPrefix = steam.addSteamPrefix(games, "22380");
    const std::string whole = libraryFolders({native, games});
    // Cutting the last three characters leaves the file without its proper end, although the entry
    // for games comes before the cut.
    steam.writeLibraryFolders(native, whole.substr(0, whole.size() - 3));

    const PrefixSearch search = findWinePrefix(steam.env(), Mode::Exe);
    // The root is a library in its own right, so its prefix is still found and chosen; games is
    // given up with the broken file.
    EXPECT_EQ(search.steamLibraries, std::vector<fs::path>{native});
    EXPECT_EQ(prefixesOf(search), std::vector<fs::path>{rootPrefix});
    EXPECT_EQ(search.chosen, 0u);

    // With the file whole again the second prefix appears, which shows that the cut alone had
    // hidden it.
    steam.writeLibraryFolders(native, whole);
    EXPECT_EQ(prefixesOf(findWinePrefix(steam.env(), Mode::Exe)), (std::vector<fs::path>{rootPrefix, gamesPrefix}));
}

TEST(ListPrefix, TheNearestFolderWithDosdevices)
{
    const test::TempPrefix prefix;
    // The list lies several folders below the prefix, so the search has to climb from the file
    // through drive C: to the prefix itself.
    const fs::path list = prefix.touch(prefix.driveC() / "users" / "pilot" / "exe.xml");
    EXPECT_EQ(prefixOfList(list), prefix.prefix());
    EXPECT_EQ(prefixOfList(prefix.root() / "work" / "exe.xml"), std::nullopt);
}

} // namespace
} // namespace pellugo
