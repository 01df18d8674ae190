#include "startup/SimulatorLists.h"

#include <algorithm>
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


} // namespace

std::vector<LocationFacts> locationFactsOf(const Registry &registry, const PathMapper &paths,
                                           std::vector<std::string> &errors)
{
    // Each user folder is read once, so that a bad value is reported once.
    const std::string appData = userFolderTextOf(registry, UserFolder::AppData, errors);
    const std::string localAppData = userFolderTextOf(registry, UserFolder::LocalAppData, errors);
    std::vector<LocationFacts> facts;
    for (const SimulatorLocation &location : knownSimulators()) {
        LocationFacts fact;
        fact.location = &location;
        const std::string &userFolder = location.base == UserFolder::AppData ? appData : localAppData;
        if (!userFolder.empty()) {
            fact.settingsFolder = settingsFolderOf(location, userFolder);
            // Without the trailing "\", so that the host path ends in the folder's name.
            const std::string_view folder(fact.settingsFolder);
            fact.hostFolder = paths.hostPathFor(folder.substr(0, folder.size() - 1));
            std::error_code ignored;
            fact.folderExists = fs::is_directory(fact.hostFolder, ignored);
            if (location.exeList)
                fact.exeList = isFile(paths.hostPathFor(fact.settingsFolder + "exe.xml"));
            if (location.dllList)
                fact.dllList = isFile(paths.hostPathFor(fact.settingsFolder + "dll.xml"));
        } else {
            if (location.exeList)
                fact.exeList = false;
            if (location.dllList)
                fact.dllList = false;
        }
        facts.push_back(std::move(fact));
    }
    return facts;
}

std::optional<fs::path> simulatorListOf(const HostSystem &host, const SimulatorLocation &location, Mode mode,
                                        std::vector<std::string> &errors)
{
    const std::string userFolder = userFolderTextOf(*host.registry, location.base, errors);
    if (userFolder.empty())
        return std::nullopt;
    return host.paths->hostPathFor(settingsFolderOf(location, userFolder) + startValues(mode).LaunchFileName.str());
}

} // namespace pellugo
