#pragma once
// Where each simulator that reads SimBase.Document launch lists keeps them:
// one table, below the user's folders as the registry names them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellugo {

// The folder a simulator's settings folder lies below, as the registry's
// Shell Folders key names it.
enum class UserFolder {
    AppData,        // the current user's "AppData": the roaming application data
    LocalAppData,   // the current user's "Local AppData"
    CommonAppData,  // the machine's "Common AppData" (%PROGRAMDATA%), shared by all users
};

// The name of `folder`'s value in the Shell Folders key: "AppData", "Local
// AppData", "Common AppData".
[[nodiscard]] std::string_view shellFolderName(UserFolder folder);

struct SimulatorLocation {
    std::string_view id;           // the short id for --sim: "fsx", "p3d5", "p3d5-all", "msfs2020", "msfs2020-store", ...
    std::string_view displayName;  // "Microsoft Flight Simulator X", ...
    UserFolder base;
    std::string_view folder;       // below the base, with a trailing "\"
    bool exeList = true;           // it reads exe.xml
    bool dllList = true;           // it reads dll.xml
    unsigned steamAppId = 0;       // for Proton prefixes; 0: not a Steam program
    unsigned bits = 0;             // 32 or 64: the simulator's own program, so the libraries it loads; 0: unknown
    // The simulator's own settings file, which it writes into the folder of
    // the current user's lists when it runs: the sign that it is installed
    // there and its lists are not left over from another edition.
    std::string_view settingsFile;
    // For a location shared by all users: the id of the same version's
    // current-user location, whose settings file says whether that version
    // is installed for this user. Empty for the others.
    std::string_view userId;
    // The file name of the simulator's own program, as its process shows
    // it: what `status` looks for to tell whether the simulator runs.
    std::string_view program;
};

// Every known location, the designed one first.
[[nodiscard]] std::span<const SimulatorLocation> knownSimulators();

// The location with the short id `id`, or null.
[[nodiscard]] const SimulatorLocation *simulatorById(std::string_view id);

// The settings folder of `location` in Windows form, given the user folder
// it lies below ("C:\users\pilot\AppData\Roaming"), with a trailing "\".
[[nodiscard]] std::string settingsFolderOf(const SimulatorLocation &location, std::string_view userFolder);

} // namespace pellugo
