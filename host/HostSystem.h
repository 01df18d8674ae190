#pragma once
// The system the simulator runs on, as one unit: on Windows the system
// registry and paths as they are; on Linux a Wine prefix's registry files
// and drives. Each system's half is its own file (HostSystemWindows.cpp,
// HostSystemWine.cpp), chosen by the build; nothing else asks which system
// this is.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Vocabulary.h"
#include "host/Environment.h"
#include "host/Paths.h"
#include "host/PrefixSearch.h"
#include "host/Registry.h"

namespace pellugo {

// The registry and the path mapping of the system the simulator runs on.
struct HostSystem {
    std::shared_ptr<const Registry> registry;
    std::shared_ptr<const PathMapper> paths;
    std::optional<std::filesystem::path> winePrefix;  // Linux: the prefix in use, when it exists
    PrefixSearch prefixSearch;                        // Linux: how the prefix in use was found
    // Where programs are installed, the likeliest first: Windows' Program
    // Files (x86) and Program Files, from the environment; the prefix's
    // drive_c/Program Files (x86), drive_c/Program Files and drive_c. None
    // without a prefix. They need not exist.
    std::vector<std::filesystem::path> programFolders;

    // True when a Path in a list can be looked for on this host: always on
    // Windows, through the prefix's drives when there is a prefix.
    [[nodiscard]] bool findsPrograms() const;
};

// Windows: the system registry, paths as they are. Elsewhere: the registry
// and drives of the Wine prefix findWinePrefix finds for `mode`; no keys
// when that folder is not a Wine prefix.
[[nodiscard]] HostSystem openHostSystem(const Environment &env, Mode mode = Mode::Exe);

// The system of the list at the host path `list`. Linux: when no variable
// names a prefix and the list lies in a Wine prefix (prefixOfList), that
// prefix, found without a search: its lists and programs are that prefix's,
// whichever prefix a search would choose. Else openHostSystem(env, mode).
[[nodiscard]] HostSystem openHostSystemOfList(const std::filesystem::path &list, const Environment &env,
                                              Mode mode = Mode::Exe);

// A system to list and its name: "windows", or the Wine prefix's host path.
struct ListedSystem {
    std::string name;
    HostSystem host;
};

// Windows: the system itself. Elsewhere: the prefix WINEPREFIX (else
// STEAM_COMPAT_DATA_PATH) names, ~/.wine and every Proton prefix of every
// Steam library, each once and only when it is a Wine prefix; a named
// folder that is not one is reported in `errors`.
[[nodiscard]] std::vector<ListedSystem> listedSystemsOf(const Environment &env, std::vector<std::string> &errors);

// Where the programs of the list at the host path `list` run, and how their
// Windows paths lead to the host.
struct ProgramsPlace {
    std::optional<std::filesystem::path> prefix;  // Linux: the Wine prefix; nothing on Windows
    std::shared_ptr<const PathMapper> paths;      // that prefix's drives
};

// Linux: the Wine prefix that holds `list` (prefixOfList), else `prefix`,
// with its drives; nothing when there is neither. Windows: the system
// itself, through `paths` (paths as they are when null).
[[nodiscard]] std::optional<ProgramsPlace> programsPlaceOf(const std::filesystem::path &list,
                                                           const std::optional<std::filesystem::path> &prefix,
                                                           std::shared_ptr<const PathMapper> paths);

// True where the simulator runs under Wine or Proton, so that its lists are
// found through a Wine prefix (Linux); false on Windows, where they are the
// system's own.
[[nodiscard]] bool usesWinePrefixes();

} // namespace pellugo
