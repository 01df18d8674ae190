#pragma once
// Which Wine prefix holds the simulator on Linux. WINEPREFIX names it; else
// STEAM_COMPAT_DATA_PATH, which Steam sets for the programs it starts, names
// the folder that holds it as "pfx"; else it is looked for in ~/.wine and in
// the prefixes Proton keeps in every Steam library
// (steamapps/compatdata/<app id>/pfx). Windows has no prefixes.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Vocabulary.h"
#include "host/Environment.h"
#include "host/WineRegistry.h"

namespace pellugo {

// The simulator's Steam app id, the name of its folder below compatdata.
inline constexpr std::string_view SimulatorAppId = "314160";

// What named the prefix in use: a variable, the search, or the list opened,
// which lies in it.
enum class PrefixSource { WinePrefix, SteamCompatData, Search, List };

// Why a folder is not a Wine prefix.
enum class PrefixFault { None, Missing, NotAFolder, NoDriveC, NoRegistryFile };

// None for a folder that holds drive_c and user.reg or system.reg.
[[nodiscard]] PrefixFault prefixFaultOf(const std::filesystem::path &folder);

// "WINEPREFIX", "STEAM_COMPAT_DATA_PATH", "search" or "list".
[[nodiscard]] std::string_view sourceName(PrefixSource source);

// A prefix the search found, and what it holds for the mode searched.
struct PrefixCandidate {
    std::filesystem::path prefix;
    std::string appId;                          // the compatdata folder's name; empty for ~/.wine
    bool settingsFolder = false;                // Microsoft\FSX below the prefix's AppData exists
    bool launchFile = false;                    // exe.xml (dll.xml in dll mode) exists in it
    std::filesystem::file_time_type launchFileTime{};  // when the launch file was last written
    // Its user.reg as read to inspect it, kept for the prefix used only, so
    // that start-up does not read it a second time; null otherwise.
    std::shared_ptr<const RegistryHive> currentUser = nullptr;
};

// The candidate start-up uses: of those whose settings folder exists, the
// one with a launch file, then the one in the simulator's app id, then the
// one whose launch file was written last; the earlier one in the list when
// all of that ties. Nothing when no settings folder exists.
[[nodiscard]] std::optional<std::size_t> choosePrefix(const std::vector<PrefixCandidate> &candidates);

// The Steam installations looked in, in this order: ~/.steam/steam,
// ~/.local/share/Steam, the Flatpak's and the Snap's.
[[nodiscard]] std::vector<std::filesystem::path> steamRootsOf(const Environment &env);

// Every Steam library that exists, by its canonical path and each once: a
// root, then the libraries its steamapps/libraryfolders.vdf lists (absolute
// paths only), root by root. A broken file adds nothing beyond its root.
[[nodiscard]] std::vector<std::filesystem::path> steamLibrariesOf(const Environment &env);

// The prefix a variable names, with the variable: WINEPREFIX, else
// STEAM_COMPAT_DATA_PATH's "pfx". Relative ones start in the current folder;
// empty variables count as unset. Nothing when neither is set.
struct NamedPrefix {
    PrefixSource source;
    std::filesystem::path prefix;
};
[[nodiscard]] std::optional<NamedPrefix> namedPrefixOf(const Environment &env);

// The Wine prefix a variable names (WINEPREFIX, else STEAM_COMPAT_DATA_PATH's
// "pfx"), else ".wine" in the home folder; findWinePrefix also searches.
[[nodiscard]] std::filesystem::path winePrefixOf(const Environment &env);

// How the prefix in use was found.
struct PrefixSearch {
    PrefixSource source = PrefixSource::Search;
    std::filesystem::path prefix;                    // the named one, the chosen candidate, else ~/.wine
    PrefixFault fault = PrefixFault::None;           // of `prefix`
    std::vector<std::filesystem::path> steamLibraries;  // the libraries searched
    std::vector<PrefixCandidate> candidates;         // ~/.wine, then each library's prefixes by name
    std::optional<std::size_t> chosen;               // index into candidates
};

// Whether the search looks into each candidate: always, for what it says of
// them, or only when it has a choice to make, for the prefix alone.
enum class PrefixInspection { Always, WhenChoosing };

// The prefix start-up uses for `mode`: the named one, else the choice among
// the folders that exist of ~/.wine and every Steam library's
// compatdata/*/pfx. A candidate's settings folder is found through its own
// user.reg and dosdevices, as start-up finds it; a folder that is not a Wine
// prefix has none. WhenChoosing leaves a lone ~/.wine uninspected (and
// nothing chosen): it is the prefix used in any case.
[[nodiscard]] PrefixSearch findWinePrefix(const Environment &env, Mode mode,
                                          PrefixInspection inspection = PrefixInspection::Always);

// The Wine prefix a list at the host path `list` lies in: the nearest
// folder above it with a dosdevices folder; nothing when there is none.
[[nodiscard]] std::optional<std::filesystem::path> prefixOfList(const std::filesystem::path &list);

} // namespace pellugo
