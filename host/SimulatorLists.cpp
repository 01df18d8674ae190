#include "host/SimulatorLists.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "document/Utf8.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path &path)
{
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// Something at a list's name: a file, or something a reader must be told it
// cannot read (a folder, a pipe, a file it may not look at), never left out.
bool somethingAt(const fs::path &path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return fs::exists(status) || error.value() == EACCES;
}

// Where the registry names a simulator's own folder: a value below
// HKEY_LOCAL_MACHINE, read in the registry a program of the simulator's bits
// sees. No maker documents these; they are the values the installers are
// known to write and add-on installers and tools read:
// - FSX: "Flight Simulator\10.0", "SetupPath", below Wow6432Node on a
//   64-bit system, where its 32-bit installer writes. The Steam Edition
//   installed alone keeps its lists where the boxed one does, so its value
//   comes second: "DovetailGames\FSX", "install_path" (tools also read
//   "Flight Simulator - Steam Edition\10.0"'s "AppPath", below
//   HKEY_CURRENT_USER; not read here).
// - The Steam Edition beside the boxed one: "DovetailGames\FSX" only.
// - Prepar3D v4 and v5: "Lockheed Martin\Prepar3D vN", "SetupPath", in the
//   64-bit registry; v6 is taken to follow them, which is less certain.
//   The all-users lists belong to the same installation.
// Microsoft Flight Simulator 2020 and 2024 are not looked up: where they
// resolve a Path that is not a full path is not known.
struct FolderValue {
    std::string_view id;
    std::string_view key;
    std::string_view value;
};

constexpr FolderValue FolderValues[] = {
    {"fsx", "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", "SetupPath"},
    {"fsx", "SOFTWARE\\DovetailGames\\FSX", "install_path"},
    {"fsx-se", "SOFTWARE\\DovetailGames\\FSX", "install_path"},
    {"p3d4", "SOFTWARE\\Lockheed Martin\\Prepar3D v4", "SetupPath"},
    {"p3d5", "SOFTWARE\\Lockheed Martin\\Prepar3D v5", "SetupPath"},
    {"p3d6", "SOFTWARE\\Lockheed Martin\\Prepar3D v6", "SetupPath"},
    {"p3d4-all", "SOFTWARE\\Lockheed Martin\\Prepar3D v4", "SetupPath"},
    {"p3d5-all", "SOFTWARE\\Lockheed Martin\\Prepar3D v5", "SetupPath"},
    {"p3d6-all", "SOFTWARE\\Lockheed Martin\\Prepar3D v6", "SetupPath"},
};

// The text of `value` in `key` below HKEY_LOCAL_MACHINE, in `view`;
// nothing when it is not there.
std::optional<std::string> machineText(const Registry &registry, RegistryView view, std::string_view key,
                                       std::string_view value, std::vector<std::string> &errors)
{
    const std::unique_ptr<RegistryKeyChain> chain = registry.chain(RootKey::LocalMachine, view);
    // One open for the whole key: a key that is not there opens nothing.
    chain->openKey(key);
    if (!chain->hasValue(value))
        return std::nullopt;
    try {
        return chain->readText(value);
    } catch (const RegistryError &error) {
        errors.emplace_back(error.what());
        return std::nullopt;
    }
}


} // namespace

std::vector<LocationFacts> locationFactsOf(const Registry &registry, const PathMapper &paths,
                                           std::vector<std::string> &errors)
{
    // Each user folder is read once, so that a bad value is reported once.
    const std::string userFolders[] = {userFolderTextOf(registry, UserFolder::AppData, errors),
                                       userFolderTextOf(registry, UserFolder::LocalAppData, errors),
                                       userFolderTextOf(registry, UserFolder::CommonAppData, errors)};
    std::vector<LocationFacts> facts;
    for (const SimulatorLocation &location : knownSimulators()) {
        LocationFacts fact;
        fact.location = &location;
        const std::string &userFolder = userFolders[static_cast<std::size_t>(location.base)];
        if (!userFolder.empty()) {
            fact.settingsFolder = settingsFolderOf(location, userFolder);
            // Without the trailing "\", so that the host path ends in the folder's name.
            const std::string_view folder(fact.settingsFolder);
            fact.hostFolder = paths.hostPathFor(folder.substr(0, folder.size() - 1));
            std::error_code ignored;
            fact.folderExists = fs::is_directory(fact.hostFolder, ignored);
            // No folder, no lists: the files are not looked up, which the
            // choice at start counts on to show quickly.
            if (location.exeList)
                fact.exeList = fact.folderExists
                               && somethingAt(paths.hostPathFor(fact.settingsFolder
                                                                + std::string(launchFileNameOf(Mode::Exe))));
            if (location.dllList)
                fact.dllList = fact.folderExists
                               && somethingAt(paths.hostPathFor(fact.settingsFolder
                                                                + std::string(launchFileNameOf(Mode::Dll))));
        } else {
            if (location.exeList)
                fact.exeList = false;
            if (location.dllList)
                fact.dllList = false;
        }
        facts.push_back(std::move(fact));
    }
    // A location shared by all users takes the installation of its user's
    // location, so that one settings file decides for both.
    for (LocationFacts &fact : facts) {
        const SimulatorLocation &location = *fact.location;
        const std::string_view owner = location.userId.empty() ? location.id : location.userId;
        const auto own = std::find_if(facts.begin(), facts.end(),
                                      [&](const LocationFacts &each) { return each.location->id == owner; });
        if (own != facts.end() && own->folderExists && !location.settingsFile.empty())
            fact.installed = isFile(paths.hostPathFor(own->settingsFolder + std::string(location.settingsFile)));
    }
    return facts;
}

std::optional<fs::path> simulatorListOf(const HostSystem &host, const SimulatorLocation &location, Mode mode,
                                        std::vector<std::string> &errors)
{
    const std::string userFolder = userFolderTextOf(*host.registry, location.base, errors);
    if (userFolder.empty())
        return std::nullopt;
    return host.paths->hostPathFor(settingsFolderOf(location, userFolder) + std::string(launchFileNameOf(mode)));
}

const SimulatorLocation *simulatorOfList(const HostSystem &host, const fs::path &list, std::vector<std::string> &errors)
{
    if (!host.registry || !host.paths)
        return nullptr;
    const fs::path folder = list.parent_path().empty() ? fs::path(".") : list.parent_path();
    for (const LocationFacts &fact : locationFactsOf(*host.registry, *host.paths, errors)) {
        std::error_code ignored;
        if (fact.folderExists && fs::equivalent(folder, fact.hostFolder, ignored))
            return fact.location;
    }
    return nullptr;
}

std::optional<fs::path> simulatorFolderOf(const HostSystem &host, const SimulatorLocation &location,
                                          std::vector<std::string> &errors)
{
    if (!host.registry || !host.paths)
        return std::nullopt;
    // A 32-bit simulator's installer writes where a 32-bit program looks.
    std::vector<RegistryView> views{location.bits == 32 ? RegistryView::Bits32 : RegistryView::Native};
    if (location.bits == 32 && host.registry->hasSeparate32BitView())
        views.push_back(RegistryView::Native);
    for (const FolderValue &each : FolderValues) {
        if (each.id != location.id)
            continue;
        for (const RegistryView view : views) {
            std::optional<std::string> text = machineText(*host.registry, view, each.key, each.value, errors);
            if (!text || text->empty())
                continue;
            // "C:\...\Microsoft Flight Simulator X\": the folder, without the last "\".
            while (text->size() > 3 && (text->back() == '\\' || text->back() == '/'))
                text->pop_back();
            return host.paths->hostPathFor(*text);
        }
    }
    return std::nullopt;
}

} // namespace pellugo
