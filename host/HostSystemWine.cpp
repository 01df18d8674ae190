// The host system on Linux: a Wine prefix's registry files and drives.

#include "host/HostSystem.h"

#include <algorithm>
#include <system_error>

#include "document/Utf8.h"
#include "host/WineRegistry.h"

namespace pellugo {

namespace fs = std::filesystem;

namespace {

// The environment with no prefix named, so that the search runs.
class SearchingEnvironment final : public Environment {
public:
    explicit SearchingEnvironment(const Environment &env) : m_env(env) {}
    std::optional<std::string> variable(std::string_view name) const override
    {
        if (name == "WINEPREFIX" || name == "STEAM_COMPAT_DATA_PATH")
            return std::nullopt;
        return m_env.variable(name);
    }
    fs::path homeFolder() const override { return m_env.homeFolder(); }
    fs::path currentFolder() const override { return m_env.currentFolder(); }
    fs::path programFile() const override { return m_env.programFile(); }
    std::uint32_t systemLangId() const override { return m_env.systemLangId(); }

private:
    const Environment &m_env;
};

// The system of the prefix `search` settled on.
HostSystem hostOf(PrefixSearch search, const Environment &env)
{
    HostSystem host;
    host.prefixSearch = std::move(search);
    const fs::path &prefix = host.prefixSearch.prefix;
    std::error_code ignored;
    if (fs::is_directory(prefix, ignored)) {
        host.winePrefix = prefix;
        for (const char *folder : {"drive_c/Program Files (x86)", "drive_c/Program Files", "drive_c"})
            host.programFolders.push_back(prefix / folder);
    }
    // A folder that is not a Wine prefix could name an AppData that maps
    // nowhere; without its registry the list is the working folder's.
    if (host.prefixSearch.fault == PrefixFault::None) {
        // Its user.reg as the search read it, if it did.
        std::shared_ptr<const RegistryHive> currentUser;
        for (const PrefixCandidate &candidate : host.prefixSearch.candidates) {
            if (candidate.prefix == prefix && candidate.currentUser)
                currentUser = candidate.currentUser;
        }
        host.registry = std::make_shared<WineRegistry>(prefix, currentUser);
    }
    else
        host.registry = std::make_shared<WineRegistry>(RegistryHive(), RegistryHive());
    host.paths = std::make_shared<WinePaths>(prefix, env.currentFolder());
    return host;
}

} // namespace

HostSystem openHostSystem(const Environment &env, Mode mode)
{
    // WINEPREFIX wins over STEAM_COMPAT_DATA_PATH, which wins over the
    // search: a variable names the prefix the user or Steam means.
    return hostOf(findWinePrefix(env, mode), env);
}

HostSystem openHostSystemOfList(const fs::path &list, const Environment &env, Mode mode)
{
    if (!namedPrefixOf(env)) {
        // The search reads every candidate's registry and follows its
        // folders; a list in a prefix says which one it is.
        const std::optional<fs::path> prefix = prefixOfList(list);
        if (prefix && prefixFaultOf(*prefix) == PrefixFault::None) {
            PrefixSearch search;
            search.source = PrefixSource::List;
            search.prefix = *prefix;
            return hostOf(std::move(search), env);
        }
    }
    // Only the prefix matters here, not what the search says of the others.
    return hostOf(findWinePrefix(env, mode, PrefixInspection::WhenChoosing), env);
}

bool HostSystem::findsPrograms() const
{
    return winePrefix.has_value();
}

std::vector<ListedSystem> listedSystemsOf(const Environment &env, std::vector<std::string> &errors)
{
    std::vector<ListedSystem> systems;
    std::vector<fs::path> seen;
    const auto add = [&](const fs::path &prefix) {
        std::error_code error;
        fs::path canonical = fs::canonical(prefix, error);
        if (error)
            canonical = prefix;
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
            return;
        seen.push_back(canonical);
        HostSystem host;
        host.registry = std::make_shared<WineRegistry>(prefix);
        host.paths = std::make_shared<WinePaths>(prefix, env.currentFolder());
        host.winePrefix = prefix;
        systems.push_back({pathText(prefix), std::move(host)});
    };
    if (const std::optional<NamedPrefix> named = namedPrefixOf(env)) {
        const PrefixFault fault = prefixFaultOf(named->prefix);
        if (fault == PrefixFault::None)
            add(named->prefix);
        else
            errors.push_back(std::string(sourceName(named->source)) + " names " + pathText(named->prefix)
                             + ", which is no Wine prefix");
    }
    const PrefixSearch search = findWinePrefix(SearchingEnvironment(env), Mode::Exe);
    for (const PrefixCandidate &candidate : search.candidates) {
        // ~/.wine may exist without being a prefix; such a folder has no locations.
        if (prefixFaultOf(candidate.prefix) == PrefixFault::None)
            add(candidate.prefix);
    }
    return systems;
}

std::optional<ProgramsPlace> programsPlaceOf(const fs::path &list, const std::optional<fs::path> &prefix,
                                             std::shared_ptr<const PathMapper> paths)
{
    (void)paths;
    // The programs a list starts run in the prefix that holds it.
    std::optional<fs::path> place = prefixOfList(list);
    if (!place)
        place = prefix;
    if (!place)
        return std::nullopt;
    return ProgramsPlace{place, std::make_shared<WinePaths>(*place, "/")};
}

bool usesWinePrefixes()
{
    return true;
}

} // namespace pellugo
