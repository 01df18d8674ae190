#include "host/Paths.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "document/Text.h"
#include "document/Utf8.h"

namespace pellugo {

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::filesystem::path IdentityPaths::hostPathFor(std::string_view windowsPath) const
{
    return pathFromUtf8(windowsPath);
}

std::string IdentityPaths::windowsPathFor(const std::filesystem::path &hostPath) const
{
    return pathText(hostPath);
}

std::optional<std::string> IdentityPaths::reachableWindowsPathFor(const std::filesystem::path &hostPath) const
{
    return windowsPathFor(hostPath);
}

std::optional<ForbiddenName> IdentityPaths::forbiddenNameIn(const std::filesystem::path &) const
{
    return std::nullopt;
}

std::optional<char> forbiddenWindowsCharacter(std::string_view name)
{
    const std::size_t at = name.find_first_of(R"(\:*?"<>|)");
    if (at == std::string_view::npos)
        return std::nullopt;
    return name[at];
}

namespace {

namespace fs = std::filesystem;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names of a Windows path below its root, split at "\" or "/".
std::vector<std::string> splitWindows(std::string_view path)
{
    std::vector<std::string> names;
    std::string name;
    for (const char c : path) {
        if (c == '\\' || c == '/') {
            if (!name.empty())
                names.push_back(std::move(name));
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty())
        names.push_back(std::move(name));
    return names;
}

// Drops "." and resolves "..", never climbing above the root.
std::vector<std::string> normalized(const std::vector<std::string> &names)
{
    std::vector<std::string> kept;
    for (const std::string &name : names) {
        if (name == ".")
            continue;
        if (name == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(name);
    }
    return kept;
}

// The names of an absolute host path below "/", without an empty last one.
std::vector<std::string> hostNames(const fs::path &path)
{
    std::vector<std::string> names;
    for (const fs::path &part : path.relative_path()) {
        if (!part.empty())
            names.push_back(pathText(part));
    }
    return names;
}

std::optional<std::string> findIgnoringCase(const fs::path &folder, std::string_view name)
{
    const std::string wanted = lowerAZ(name);
    std::optional<std::string> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string candidate = pathText(entry->path().filename());
        // Several names may differ only in case; take the first in order so
        // that the choice does not depend on the directory's order.
        if (lowerAZ(candidate) == wanted && (!found || candidate < *found))
            found = std::move(candidate);
    }
    return found;
}

// Appends `names` to `base`, each in the letter case that exists. From the
// first name that does not exist on, the names are taken as given.
fs::path resolve(fs::path base, const std::vector<std::string> &names)
{
    bool scanning = true;
    for (const std::string &name : names) {
        if (name == ".")
            continue;
        if (name == "..") {
            if (base.has_relative_path())
                base = base.parent_path();
            continue;
        }
        if (scanning) {
            std::error_code error;
            if (fs::exists(fs::symlink_status(base / pathFromUtf8(name), error))) {
                base /= pathFromUtf8(name);
                continue;
            }
            if (const std::optional<std::string> match = findIgnoringCase(base, name)) {
                base /= pathFromUtf8(*match);
                continue;
            }
            scanning = false;
        }
        base /= pathFromUtf8(name);
    }
    return base;
}

struct DriveRoot {
    char letter;
    std::vector<std::string> names;  // of the linked folder, below "/"
};

// Each drive link counts twice: as the link itself and as the folder it
// leads to, so that paths through either form find their drive.
std::vector<DriveRoot> driveRoots(const fs::path &prefix)
{
    std::vector<DriveRoot> roots;
    std::error_code error;
    for (fs::directory_iterator entry(prefix / "dosdevices", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = pathText(entry->path().filename());
        if (name.size() != 2 || !isLetter(name[0]) || name[1] != ':')
            continue;
        const char letter = lowerLetter(name[0]);
        roots.push_back({letter, hostNames(entry->path().lexically_normal())});
        std::error_code unresolved;
        const fs::path target = fs::canonical(entry->path(), unresolved);
        if (!unresolved)
            roots.push_back({letter, hostNames(target)});
    }
    std::sort(roots.begin(), roots.end(), [](const DriveRoot &a, const DriveRoot &b) { return a.letter < b.letter; });
    return roots;
}

// A host path as seen through a drive: the names below "/" and how many
// of them lead to the drive's folder.
struct DrivePath {
    char letter;
    std::vector<std::string> names;
    std::size_t skip;
};

// The drive of `prefix` whose linked folder holds `hostPath` most closely,
// compared by the path as given and as it resolves; nothing without one.
std::optional<DrivePath> closestDrive(const fs::path &prefix, const fs::path &currentFolder,
                                      const fs::path &hostPath)
{
    const fs::path absolute = hostPath.is_absolute() ? hostPath : currentFolder / hostPath;
    std::vector<std::string> lexical = hostNames(absolute.lexically_normal());
    std::error_code error;
    const fs::path canonicalPath = fs::weakly_canonical(absolute, error);
    std::vector<std::string> canonical = error ? lexical : hostNames(canonicalPath);

    const DriveRoot *bestRoot = nullptr;
    std::vector<std::string> *bestNames = nullptr;
    const std::vector<DriveRoot> roots = driveRoots(prefix);
    for (std::vector<std::string> *names : {&lexical, &canonical}) {
        for (const DriveRoot &root : roots) {
            const bool below = root.names.size() <= names->size()
                && std::equal(root.names.begin(), root.names.end(), names->begin());
            if (below && (!bestRoot || root.names.size() > bestRoot->names.size())) {
                bestRoot = &root;
                bestNames = names;
            }
        }
    }
    if (!bestRoot)
        return std::nullopt;
    return DrivePath{bestRoot->letter, std::move(*bestNames), bestRoot->names.size()};
}

// How windowsPathFor names a path that no drive reaches: the whole path
// below "Z:\".
DrivePath fallbackDrive(const fs::path &currentFolder, const fs::path &hostPath)
{
    const fs::path absolute = hostPath.is_absolute() ? hostPath : currentFolder / hostPath;
    return {'z', hostNames(absolute.lexically_normal()), 0};
}

std::string driveText(char letter, const std::vector<std::string> &names, std::size_t skip)
{
    std::string text{static_cast<char>(letter - 'a' + 'A'), ':', '\\'};
    for (std::size_t i = skip; i < names.size(); ++i) {
        if (i > skip)
            text += '\\';
        text += names[i];
    }
    return text;
}

} // namespace

WinePaths::WinePaths(std::filesystem::path prefix, std::filesystem::path currentFolder)
    : m_prefix(std::move(prefix)), m_currentFolder(std::move(currentFolder))
{
}

std::filesystem::path WinePaths::hostPathFor(std::string_view windowsPath) const
{
    const auto driveFolder = [this](char letter) {
        const fs::path link = m_prefix / "dosdevices" / std::string{lowerLetter(letter), ':'};
        std::error_code error;
        const fs::path target = fs::canonical(link, error);
        return error ? link : target;
    };
    // The drive and folder a Windows program started here has as current;
    // looked up only for a path that depends on it, since that takes
    // every drive link of the prefix.
    std::string current;
    const auto currentLetter = [&] {
        if (current.empty())
            current = windowsPathFor(m_currentFolder);
        return lowerLetter(current[0]);
    };

    const bool separatorFirst = !windowsPath.empty() && (windowsPath[0] == '\\' || windowsPath[0] == '/');
    if (separatorFirst && windowsPath.size() > 1 && (windowsPath[1] == '\\' || windowsPath[1] == '/'))
        return resolve(m_prefix / "dosdevices" / "unc", normalized(splitWindows(windowsPath)));

    if (separatorFirst)
        return resolve(driveFolder(currentLetter()), normalized(splitWindows(windowsPath)));

    if (windowsPath.size() >= 2 && isLetter(windowsPath[0]) && windowsPath[1] == ':') {
        const char letter = lowerLetter(windowsPath[0]);
        const std::string_view rest = windowsPath.substr(2);
        std::vector<std::string> names;
        // "C:name" is relative to the drive's current folder: the current
        // folder on the current drive, the root on any other.
        if ((rest.empty() || (rest[0] != '\\' && rest[0] != '/')) && letter == currentLetter())
            names = splitWindows(std::string_view(current).substr(2));
        for (std::string &name : splitWindows(rest))
            names.push_back(std::move(name));
        return resolve(driveFolder(letter), normalized(names));
    }

    return resolve(m_currentFolder, splitWindows(windowsPath));
}

std::string WinePaths::windowsPathFor(const std::filesystem::path &hostPath) const
{
    if (std::optional<std::string> reached = reachableWindowsPathFor(hostPath))
        return std::move(*reached);
    const DrivePath z = fallbackDrive(m_currentFolder, hostPath);
    return driveText(z.letter, z.names, z.skip);
}

std::optional<std::string> WinePaths::reachableWindowsPathFor(const std::filesystem::path &hostPath) const
{
    const std::optional<DrivePath> drive = closestDrive(m_prefix, m_currentFolder, hostPath);
    if (!drive)
        return std::nullopt;
    return driveText(drive->letter, drive->names, drive->skip);
}

std::optional<ForbiddenName> WinePaths::forbiddenNameIn(const std::filesystem::path &hostPath) const
{
    const DrivePath drive =
        closestDrive(m_prefix, m_currentFolder, hostPath).value_or(fallbackDrive(m_currentFolder, hostPath));
    for (std::size_t i = drive.skip; i < drive.names.size(); ++i) {
        if (const std::optional<char> character = forbiddenWindowsCharacter(drive.names[i]))
            return ForbiddenName{drive.names[i], *character};
    }
    return std::nullopt;
}

} // namespace pellugo
