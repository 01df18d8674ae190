/*
 * Settles which Wine prefix start-up works in. A prefix named by a variable ends the matter at
 * once; otherwise findWinePrefix collects the folders that exist, first ~/.wine and then those
 * below each Steam library, has inspect fill in what each one holds, and lets choosePrefix rank
 * them. The order of collection matters, since it breaks ties. Nothing is kept between calls, and
 * file system queries take an error code, so a folder that cannot be looked at counts as absent
 * instead of throwing.
 */
#include "host/PrefixSearch.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <tuple>

#include "document/Utf8.h"
#include "host/Paths.h"
#include "host/ShellFolders.h"
#include "host/Vdf.h"
#include "host/WineRegistry.h"

namespace pellugo {
namespace {

namespace fs = std::filesystem;

// libraryfolders.vdf holds a few lines per library; anything far larger is
// not one.
constexpr std::uintmax_t MaxLibraryFoldersSize = 1 << 20;

bool isNumber(std::string_view text)
{
    // all_of is true for an empty range, so the empty text has to be turned away first.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> readLibraryFolders(const fs::path &file)
{
    // A pipe or a device at that name would block the start.
    std::error_code error;
    // file_size returns the largest uintmax_t on failure, so an unknown size fails the limit too.
    // A file of exactly 1048576 bytes still passes.
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > MaxLibraryFoldersSize || error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works from the folder inwards: each early return leaves the remaining fields at their defaults,
// so settingsFolder stays false and choosePrefix passes the candidate over.
PrefixCandidate inspect(fs::path prefix, std::string appId, const Environment &env,
                        const std::string &launchFileName)
{
    PrefixCandidate candidate{std::move(prefix), std::move(appId)};
    if (prefixFaultOf(candidate.prefix) != PrefixFault::None)
        return candidate;
    // AppData lies in the current user's file; the machine's, many times
    // larger in a Proton prefix, is not read for each candidate.
    std::error_code error;
    const fs::path userReg = candidate.prefix / "user.reg";
    // A prefix with only system.reg passes the fault check as well, so a missing user.reg gives an
    // empty hive here, not a null pointer.
    candidate.currentUser = std::make_shared<const RegistryHive>(
        fs::is_regular_file(userReg, error) ? RegistryHive::load(userReg) : RegistryHive());
    const WineRegistry registry(candidate.currentUser, std::make_shared<const RegistryHive>());
    // Values that cannot be read are reported when start-up reads the
    // chosen prefix.
    std::vector<std::string> unread;
    const std::string folderText = settingsFolderTextOf(registry, unread);
    if (folderText.empty())
        return candidate;
    const WinePaths paths(candidate.prefix, env.currentFolder());
    candidate.settingsFolder = fs::is_directory(paths.hostPathFor(folderText), error);
    // The name is appended without a separator, so folderText has to end in one.
    const fs::path launchFile = paths.hostPathFor(folderText + launchFileName);
    candidate.launchFile = candidate.settingsFolder && fs::is_regular_file(launchFile, error);
    if (candidate.launchFile) {
        const fs::file_time_type written = fs::last_write_time(launchFile, error);
        if (!error)
            candidate.launchFileTime = written;
    }
    return candidate;
}

// compatdata's folders in the order of their app ids, other names after them.
std::vector<std::string> compatDataNames(const fs::path &compatData)
{
    std::vector<std::string> names;
    std::error_code error;
    // A missing compatdata sets the error on construction and the loop never runs; an error while
    // stepping ends it with the names read so far.
    for (fs::directory_iterator entry(compatData, error), end; !error && entry != end; entry.increment(error))
        names.push_back(pathText(entry->path().filename()));
    // The key puts numbers first (false sorts before true), then shorter ones, then compares the
    // text. "620" thus comes before "314160", which plain text order would reverse, and no digits
    // are converted, so a long name cannot overflow. The view points into the name passed in and
    // must not outlive it.
    const auto order = [](const std::string &name) {
        const bool number = isNumber(name);
        return std::make_tuple(!number, number ? name.size() : 0, std::string_view(name));
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string &a, const std::string &b) { return order(a) < order(b); });
    return names;
}

} // namespace

// Tests go from the folder itself to its contents, so the first fault met is the most basic one.
// Links are followed: a link to a prefix is accepted, a dangling one is Missing.
PrefixFault prefixFaultOf(const fs::path &folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status))
        return PrefixFault::Missing;
    if (!fs::is_directory(status))
        return PrefixFault::NotAFolder;
    if (!fs::is_directory(folder / "drive_c", error))
        return PrefixFault::NoDriveC;
    if (!fs::is_regular_file(folder / "user.reg", error) && !fs::is_regular_file(folder / "system.reg", error))
        return PrefixFault::NoRegistryFile;
    return PrefixFault::None;
}

std::string_view sourceName(PrefixSource source)
{
    switch (source) {
    case PrefixSource::WinePrefix:
        return "WINEPREFIX";
    case PrefixSource::SteamCompatData:
        return "STEAM_COMPAT_DATA_PATH";
    case PrefixSource::List:
        return "list";
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case PrefixSource::Search:
        break;
    }
    return "search";
}

std::optional<std::size_t> choosePrefix(const std::vector<PrefixCandidate> &candidates)
{
    // Tuples compare from left to right, so a prefix of another app id with a launch file beats
    // the simulator's own without one. Candidates without a launch file all get the same time,
    // which leaves their tie to the list order.
    const auto rank = [](const PrefixCandidate &candidate) {
        return std::make_tuple(candidate.launchFile, candidate.appId == SimulatorAppId,
                               candidate.launchFile ? candidate.launchFileTime : fs::file_time_type::min());
    };
    std::optional<std::size_t> chosen;
    for (std::size_t at = 0; at < candidates.size(); ++at) {
        if (!candidates[at].settingsFolder)
            continue;
        // Strictly better only, so that the earlier one wins a tie.
        if (!chosen || rank(candidates[*chosen]) < rank(candidates[at]))
            chosen = at;
    }
    return chosen;
}

std::vector<fs::path> steamRootsOf(const Environment &env)
{
    const fs::path home = env.homeFolder();
    // Without a home folder the paths below would be relative and be looked up in the current
    // folder.
    if (home.empty())
        return {};
    return {home / ".steam/steam", home / ".local/share/Steam",
            home / ".var/app/com.valvesoftware.Steam/.local/share/Steam",
            home / "snap/steam/common/.local/share/Steam"};
}

std::vector<fs::path> steamLibrariesOf(const Environment &env)
{
    std::vector<fs::path> libraries;
    // ~/.steam/steam is mostly a link to another root, and every root lists
    // itself again in its file: each library counts once by where it is.
    const auto add = [&](const fs::path &folder) {
        std::error_code error;
        // canonical fails for a path that does not exist, so a listed library on a drive that is
        // not mounted drops out here.
        const fs::path canonical = fs::canonical(folder, error);
        if (error || !fs::is_directory(canonical, error))
            return;
        if (std::find(libraries.begin(), libraries.end(), canonical) == libraries.end())
            libraries.push_back(canonical);
    };
    for (const fs::path &root : steamRootsOf(env)) {
        std::error_code error;
        if (!fs::is_directory(root, error))
            continue;
        // The root goes in before the libraries it lists, and even when its file cannot be read.
        add(root);
        const std::optional<std::string> text = readLibraryFolders(root / "steamapps" / "libraryfolders.vdf");
        const std::optional<std::vector<std::string>> paths = text ? steamLibraryPaths(*text) : std::nullopt;
        if (!paths)
            continue;
        for (const std::string &path : *paths) {
            const fs::path library = pathFromUtf8(path);
            // canonical would resolve a relative path against the current folder, which has
            // nothing to do with Steam's file.
            if (library.is_absolute())
                add(library);
        }
    }
    return libraries;
}

std::optional<NamedPrefix> namedPrefixOf(const Environment &env)
{
    const auto absolute = [&](const fs::path &path) { return path.is_absolute() ? path : env.currentFolder() / path; };
    if (const std::optional<std::string> named = env.variable("WINEPREFIX"); named && !named->empty())
        return NamedPrefix{PrefixSource::WinePrefix, absolute(pathFromUtf8(*named))};
    // With the variable set to "compat" and /home/u as the current folder, the prefix is
    // /home/u/compat/pfx.
    if (const std::optional<std::string> compat = env.variable("STEAM_COMPAT_DATA_PATH"); compat && !compat->empty())
        return NamedPrefix{PrefixSource::SteamCompatData, absolute(pathFromUtf8(*compat)) / "pfx"};
    return std::nullopt;
}

PrefixSearch findWinePrefix(const Environment &env, Mode mode, PrefixInspection inspection)
{
    PrefixSearch search;
    // A named prefix is returned even when it is faulty, with the fault telling why; the search
    // does not fall back to other folders, and the candidates and libraries stay empty.
    if (const std::optional<NamedPrefix> named = namedPrefixOf(env)) {
        search.source = named->source;
        search.prefix = named->prefix;
        search.fault = prefixFaultOf(search.prefix);
        return search;
    }

    const std::string launchFileName = std::string(launchFileNameOf(mode));
    std::vector<fs::path> seen;
    // Duplicates are recognised by canonical path, but the path is stored as given, because the
    // comparisons with dotWine further down rely on that spelling. If canonical fails, the folder
    // is still added, only without the duplicate test.
    const auto consider = [&](const fs::path &prefix, std::string appId) {
        std::error_code error;
        if (!fs::is_directory(prefix, error))
            return;
        const fs::path canonical = fs::canonical(prefix, error);
        if (!error) {
            if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
                return;
            seen.push_back(canonical);
        }
        search.candidates.push_back({prefix, std::move(appId)});
    };

    const fs::path dotWine = env.homeFolder() / ".wine";
    // Being first, ~/.wine wins a full tie against any Steam prefix.
    consider(dotWine, {});
    search.steamLibraries = steamLibrariesOf(env);
    for (const fs::path &library : search.steamLibraries) {
        const fs::path compatData = library / "steamapps" / "compatdata";
        for (const std::string &name : compatDataNames(compatData))
            consider(compatData / pathFromUtf8(name) / "pfx", isNumber(name) ? name : std::string());
    }

    // ~/.wine is used when no candidate holds a settings folder, so a lone
    // ~/.wine is the one used whatever it holds.
    const bool lone = search.candidates.size() == 1 && search.candidates.front().prefix == dotWine;
    if (inspection == PrefixInspection::WhenChoosing && lone) {
        search.prefix = dotWine;
    } else {
        // Each candidate is moved out and its inspected form put back in the same slot, so the
        // order stays and the chosen index fits the list.
        for (PrefixCandidate &candidate : search.candidates)
            candidate = inspect(std::move(candidate.prefix), std::move(candidate.appId), env, launchFileName);
        search.chosen = choosePrefix(search.candidates);
        // With nothing chosen, ~/.wine is the answer even if it does not exist; the fault set at
        // the end then says Missing.
        search.prefix = search.chosen ? search.candidates[*search.chosen].prefix : dotWine;
        // Only the registry of the prefix used is read again.
        for (PrefixCandidate &candidate : search.candidates) {
            if (candidate.prefix != search.prefix)
                candidate.currentUser.reset();
        }
    }
    search.fault = prefixFaultOf(search.prefix);
    return search;
}

std::filesystem::path winePrefixOf(const Environment &env)
{
    const std::optional<NamedPrefix> named = namedPrefixOf(env);
    return named ? named->prefix : env.homeFolder() / ".wine";
}

std::optional<fs::path> prefixOfList(const fs::path &list)
{
    std::error_code error;
    // For /p/drive_c/x/list.xml this tries /p/drive_c/x, /p/drive_c and then /p. A relative path
    // ends the loop when its parent becomes empty.
    for (fs::path folder = list.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::is_directory(folder / "dosdevices", error))
            return folder;
        // The root is its own parent, so without this stop the loop would never end.
        if (folder == folder.root_path())
            break;
    }
    return std::nullopt;
}

} // namespace pellugo
