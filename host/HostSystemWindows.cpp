// The host system on Windows: the system registry, paths as they are.

#include "host/HostSystem.h"

namespace pellugo {

HostSystem openHostSystem(const Environment &env, Mode mode)
{
    (void)mode;
    // winePrefix and prefixSearch keep their defaults, as no prefix is searched for here.
    HostSystem host;
    host.registry = openWindowsRegistry();
    host.paths = std::make_shared<IdentityPaths>();
    // ProgramW6432 is the 64-bit Program Files, which a 32-bit program's
    // ProgramFiles is not.
    for (const char *variable : {"ProgramFiles(x86)", "ProgramW6432", "ProgramFiles"}) {
        // An unset or empty variable adds no folder, so 32-bit Windows, which sets only
        // ProgramFiles, gives one entry.
        if (const std::optional<std::string> folder = env.variable(variable); folder && !folder->empty())
            host.programFolders.push_back(pathFromUtf8(*folder));
    }
    return host;
}

HostSystem openHostSystemOfList(const std::filesystem::path &list, const Environment &env, Mode mode)
{
    (void)list;
    // The system registry is the same wherever the list lies, so its path does not matter.
    return openHostSystem(env, mode);
}

bool HostSystem::findsPrograms() const
{
    return true;
}

std::optional<ProgramsPlace> programsPlaceOf(const std::filesystem::path &list,
                                             const std::optional<std::filesystem::path> &prefix,
                                             std::shared_ptr<const PathMapper> paths)
{
    (void)list;
    (void)prefix;
    // The result always holds a value here, with no prefix, and a null `paths` is replaced so that
    // the place still has a mapper.
    return ProgramsPlace{std::nullopt, paths ? std::move(paths) : std::make_shared<IdentityPaths>()};
}

std::vector<ListedSystem> listedSystemsOf(const Environment &env, std::vector<std::string> &errors)
{
    (void)errors;
    // One entry, opened with the default mode; `errors` stays as it was passed in.
    return {{"windows", openHostSystem(env)}};
}

bool usesWinePrefixes()
{
    return false;
}

} // namespace pellugo
