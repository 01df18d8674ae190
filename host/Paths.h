#pragma once
// Windows paths and the paths of this host. The registry and the launch
// files speak Windows paths; on Linux they live inside a Wine prefix, whose
// dosdevices folder links each drive letter to a host folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellugo {

// A UTF-8 text as a path (pathText in document/Utf8.h goes back).
[[nodiscard]] std::filesystem::path pathFromUtf8(std::string_view utf8);

// The first character of the file or folder name `name` that a Windows name
// cannot hold: Linux allows \ : * ? " < > | in a name, Windows reads them as
// separators, a drive, wildcards, quotes and redirections. Nothing when
// `name` holds none of them.
[[nodiscard]] std::optional<char> forbiddenWindowsCharacter(std::string_view name);

// A name part of a host path that its Windows form cannot hold as it is.
struct ForbiddenName {
    std::string name;  // the file or folder name, UTF-8
    char character;    // its first character a Windows name cannot hold

    friend bool operator==(const ForbiddenName &, const ForbiddenName &) = default;
};

class PathMapper {
public:
    virtual ~PathMapper() = default;

    // The host path a Windows program opens for `windowsPath`.
    [[nodiscard]] virtual std::filesystem::path hostPathFor(std::string_view windowsPath) const = 0;

    // The Windows form of `hostPath`, as the simulator reads it.
    [[nodiscard]] virtual std::string windowsPathFor(const std::filesystem::path &hostPath) const = 0;

    // The Windows form of `hostPath` through a drive the simulator has;
    // nothing when no drive reaches it.
    [[nodiscard]] virtual std::optional<std::string>
    reachableWindowsPathFor(const std::filesystem::path &hostPath) const = 0;

    // The first name of `hostPath` that windowsPathFor writes into its
    // Windows form and that holds a character Windows does not allow; such
    // a path names another file there, or none. Nothing when every name
    // is one Windows can hold.
    [[nodiscard]] virtual std::optional<ForbiddenName>
    forbiddenNameIn(const std::filesystem::path &hostPath) const = 0;
};

// On Windows a path is already what the simulator reads.
class IdentityPaths final : public PathMapper {
public:
    [[nodiscard]] std::filesystem::path hostPathFor(std::string_view windowsPath) const override;
    [[nodiscard]] std::string windowsPathFor(const std::filesystem::path &hostPath) const override;
    // Always the path as it is: Windows reaches every path it has.
    [[nodiscard]] std::optional<std::string>
    reachableWindowsPathFor(const std::filesystem::path &hostPath) const override;
    // Always nothing: a Windows path holds no name Windows forbids.
    [[nodiscard]] std::optional<ForbiddenName>
    forbiddenNameIn(const std::filesystem::path &hostPath) const override;
};

// Paths inside the Wine prefix `prefix`, for a program started in
// `currentFolder`. Drive letters go through the prefix's dosdevices links.
class WinePaths final : public PathMapper {
public:
    WinePaths(std::filesystem::path prefix, std::filesystem::path currentFolder);

    // Drive paths ("C:\..."), paths rooted at the current drive ("\...")
    // and UNC paths go through dosdevices; relative paths start in the
    // current folder. A folder or file name that does not exist in this
    // letter case matches one that differs only in case, as Wine does;
    // "." and ".." are resolved as Windows does.
    [[nodiscard]] std::filesystem::path hostPathFor(std::string_view windowsPath) const override;

    // The drive whose linked folder holds `hostPath` most closely gives
    // its letter; without any, "Z:\" and the whole path.
    [[nodiscard]] std::string windowsPathFor(const std::filesystem::path &hostPath) const override;

    // As windowsPathFor, but nothing where no drive link of the prefix
    // leads to `hostPath`, also no "Z:" the prefix lacks.
    [[nodiscard]] std::optional<std::string>
    reachableWindowsPathFor(const std::filesystem::path &hostPath) const override;

    // Only the names below the root of the drive that windowsPathFor goes
    // through count (all of them through the fallback "Z:\"): the folders
    // that hold the drive's own folder, the prefix among them, never show
    // in the Windows form, and Wine follows the drive link whatever they
    // are called.
    [[nodiscard]] std::optional<ForbiddenName>
    forbiddenNameIn(const std::filesystem::path &hostPath) const override;

private:
    std::filesystem::path m_prefix;
    std::filesystem::path m_currentFolder;
};

} // namespace pellugo
