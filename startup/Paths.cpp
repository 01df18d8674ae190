#include "startup/Paths.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "document/Text.h"

namespace pellugo {

std::filesystem::path PathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::filesystem::path IdentityPaths::HostPathFor(std::string_view windowsPath) const
{
    return PathFromUtf8(windowsPath);
}

std::string IdentityPaths::WindowsPathFor(const std::filesystem::path &hostPath) const
{
    return PathText(hostPath);
}

namespace {

namespace fs = std::filesystem;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names of a Windows path below its root, split at "\" or "/".
std::vector<std::string> SplitWindows(std::string_view path)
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
std::vector<std::string> Normalized(const std::vector<std::string> &names)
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
std::vector<std::string> HostNames(const fs::path &path)
{
    std::vector<std::string> names;
    for (const fs::path &part : path.relative_path()) {
        if (!part.empty())
            names.push_back(PathText(part));
    }
    return names;
}

std::optional<std::string> FindIgnoringCase(const fs::path &folder, std::string_view name)
{
    const std::string wanted = LowerAZ(name);
    std::optional<std::string> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string candidate = PathText(entry->path().filename());
        // Several names may differ only in case; take the first in order so
        // that the choice does not depend on the directory's order.
        if (LowerAZ(candidate) == wanted && (!found || candidate < *found))
            found = std::move(candidate);
    }
    return found;
}

// Appends `names` to `base`, each in the letter case that exists. From the
// first name that does not exist on, the names are taken as given.
fs::path Resolve(fs::path base, const std::vector<std::string> &names)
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
            if (fs::exists(fs::symlink_status(base / PathFromUtf8(name), error))) {
                base /= PathFromUtf8(name);
                continue;
            }
            if (const std::optional<std::string> match = FindIgnoringCase(base, name)) {
                base /= PathFromUtf8(*match);
                continue;
            }
            scanning = false;
        }
        base /= PathFromUtf8(name);
    }
    return base;
}

struct DriveRoot {
    char letter;
    std::vector<std::string> names;  // of the linked folder, below "/"
};

// Each drive link counts twice: as the link itself and as the folder it
// leads to, so that paths through either form find their drive.
std::vector<DriveRoot> DriveRoots(const fs::path &prefix)
{
    std::vector<DriveRoot> roots;
    std::error_code error;
    for (fs::directory_iterator entry(prefix / "dosdevices", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = PathText(entry->path().filename());
        if (name.size() != 2 || !IsLetter(name[0]) || name[1] != ':')
            continue;
        const char letter = LowerLetter(name[0]);
        roots.push_back({letter, HostNames(entry->path().lexically_normal())});
        std::error_code unresolved;
        const fs::path target = fs::canonical(entry->path(), unresolved);
        if (!unresolved)
            roots.push_back({letter, HostNames(target)});
    }
    std::sort(roots.begin(), roots.end(), [](const DriveRoot &a, const DriveRoot &b) { return a.letter < b.letter; });
    return roots;
}

std::string DriveText(char letter, const std::vector<std::string> &names, std::size_t skip)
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

std::filesystem::path WinePaths::HostPathFor(std::string_view windowsPath) const
{
    const auto driveFolder = [this](char letter) {
        const fs::path link = m_prefix / "dosdevices" / std::string{LowerLetter(letter), ':'};
        std::error_code error;
        const fs::path target = fs::canonical(link, error);
        return error ? link : target;
    };
    // The drive and folder a Windows program started here has as current.
    const std::string current = WindowsPathFor(m_currentFolder);
    const char currentLetter = LowerLetter(current[0]);

    const bool separatorFirst = !windowsPath.empty() && (windowsPath[0] == '\\' || windowsPath[0] == '/');
    if (separatorFirst && windowsPath.size() > 1 && (windowsPath[1] == '\\' || windowsPath[1] == '/'))
        return Resolve(m_prefix / "dosdevices" / "unc", Normalized(SplitWindows(windowsPath)));

    if (separatorFirst)
        return Resolve(driveFolder(currentLetter), Normalized(SplitWindows(windowsPath)));

    if (windowsPath.size() >= 2 && IsLetter(windowsPath[0]) && windowsPath[1] == ':') {
        const char letter = LowerLetter(windowsPath[0]);
        const std::string_view rest = windowsPath.substr(2);
        std::vector<std::string> names;
        // "C:name" is relative to the drive's current folder: the current
        // folder on the current drive, the root on any other.
        if ((rest.empty() || (rest[0] != '\\' && rest[0] != '/')) && letter == currentLetter)
            names = SplitWindows(std::string_view(current).substr(2));
        for (std::string &name : SplitWindows(rest))
            names.push_back(std::move(name));
        return Resolve(driveFolder(letter), Normalized(names));
    }

    return Resolve(m_currentFolder, SplitWindows(windowsPath));
}

std::string WinePaths::WindowsPathFor(const std::filesystem::path &hostPath) const
{
    const fs::path absolute = hostPath.is_absolute() ? hostPath : m_currentFolder / hostPath;
    const std::vector<std::string> lexical = HostNames(absolute.lexically_normal());
    std::error_code error;
    const fs::path canonicalPath = fs::weakly_canonical(absolute, error);
    const std::vector<std::string> canonical = error ? lexical : HostNames(canonicalPath);

    const DriveRoot *bestRoot = nullptr;
    const std::vector<std::string> *bestNames = nullptr;
    const std::vector<DriveRoot> roots = DriveRoots(m_prefix);
    for (const std::vector<std::string> *names : {&lexical, &canonical}) {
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
        return DriveText('z', lexical, 0);
    return DriveText(bestRoot->letter, *bestNames, bestRoot->names.size());
}

} // namespace pellugo
