#pragma once
// Where each simulator that reads SimBase.Document launch lists keeps them:
// one table, below the user's folders as the registry names them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellugo {

// The user's folder a simulator's settings folder lies below.
enum class UserFolder {
    AppData,       // Shell Folders "AppData": the roaming application data
    LocalAppData,  // Shell Folders "Local AppData"
};

struct SimulatorLocation {
    std::string_view id;           // the short id for --sim: "fsx", "p3d5", "msfs2020", "msfs2020-store", ...
    std::string_view displayName;  // "Microsoft Flight Simulator X", ...
    UserFolder base;
    std::string_view folder;       // below the base, with a trailing "\"
    bool exeList = true;           // it reads exe.xml
    bool dllList = true;           // it reads dll.xml
    unsigned steamAppId = 0;       // for Proton prefixes; 0: not a Steam program
    unsigned bits = 0;             // 32 or 64: the simulator's own program, so the libraries it loads; 0: unknown
};

// Every known location, the designed one first.
[[nodiscard]] std::span<const SimulatorLocation> knownSimulators();

// The location with the short id `id`, or null.
[[nodiscard]] const SimulatorLocation *simulatorById(std::string_view id);

// The settings folder of `location` in Windows form, given the user folder
// it lies below ("C:\users\pilot\AppData\Roaming"), with a trailing "\".
[[nodiscard]] std::string settingsFolderOf(const SimulatorLocation &location, std::string_view userFolder);

} // namespace pellugo
