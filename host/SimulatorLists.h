#pragma once
// What a system holds at each known simulator location: the settings folder,
// whether it exists and which of its launch lists exist; and the systems to
// look at, Windows itself or every Wine prefix this user has.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/Vocabulary.h"
#include "host/Environment.h"
#include "host/Paths.h"
#include "host/Registry.h"
#include "host/Simulators.h"
#include "host/HostSystem.h"
#include "host/ShellFolders.h"

namespace pellugo {

// One known location on one system.
struct LocationFacts {
    const SimulatorLocation *location = nullptr;
    std::string settingsFolder;        // Windows form with a trailing "\"; empty when the registry names no user folder
    std::filesystem::path hostFolder;  // the same folder on the host; empty with it
    bool folderExists = false;
    std::optional<bool> exeList;       // whether exe.xml exists there; nothing when the location reads none
    std::optional<bool> dllList;       // whether dll.xml exists there; nothing when the location reads none
    // Whether the simulator's own settings file lies in the current user's
    // folder of this version (the location's own, or for one shared by all
    // users the same version's per-user folder): installed, not left over.
    bool installed = false;
};

// The facts of every known location in the table's order, the user folders
// read from `registry`; values of another type are reported in `errors`.
[[nodiscard]] std::vector<LocationFacts> locationFactsOf(const Registry &registry, const PathMapper &paths,
                                                         std::vector<std::string> &errors);

// The host path of `location`'s exe.xml (dll.xml in dll mode) on `host`;
// nothing when the registry names no user folder for it.
[[nodiscard]] std::optional<std::filesystem::path> simulatorListOf(const HostSystem &host,
                                                                   const SimulatorLocation &location, Mode mode,
                                                                   std::vector<std::string> &errors);

// The known location whose settings folder holds the list `list` (a host
// path) on `host`; null when it lies in none of them.
[[nodiscard]] const SimulatorLocation *simulatorOfList(const HostSystem &host, const std::filesystem::path &list,
                                                       std::vector<std::string> &errors);

// The simulator's own folder on `host`, where it resolves a Path that is not
// a full path, as the registry names it; nothing when it names none, or for
// a simulator whose folder is not looked up. Values of another type are
// reported in `errors`.
[[nodiscard]] std::optional<std::filesystem::path> simulatorFolderOf(const HostSystem &host,
                                                                     const SimulatorLocation &location,
                                                                     std::vector<std::string> &errors);

} // namespace pellugo
