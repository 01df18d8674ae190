#pragma once
// A throwaway home folder with Steam installations and Wine prefixes in it,
// as Proton makes them. Its environment names no Wine prefix, so start-up
// searches.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Environment.h"
#include "host/PrefixSearch.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo::test {

// The shell folders of a Proton prefix's user.
inline constexpr const char *SteamUserShellFolders =
    R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\steamuser\\AppData\\Roaming"
)";

class SteamHome {
public:
    SteamHome()
    {
        m_env = m_temp.environment();
        m_env.variables.erase("WINEPREFIX");
    }

    // The temporary folder; the home folder is "home" in it, the current
    // folder "work".
    [[nodiscard]] const std::filesystem::path &root() const { return m_temp.root(); }
    [[nodiscard]] std::filesystem::path home() const { return m_temp.root() / "home"; }
    [[nodiscard]] FixedEnvironment &env() { return m_env; }

    // A Wine prefix at `prefix` as Proton makes it, for the user steamuser;
    // with the simulator's settings folder when `settings`.
    std::filesystem::path addPrefix(const std::filesystem::path &prefix, bool settings = true) const
    {
        std::filesystem::create_directories(prefix / "drive_c/users/steamuser/AppData/Roaming");
        std::filesystem::create_directories(prefix / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
        std::ofstream(prefix / "user.reg", std::ios::binary)
            << "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
            << SteamUserShellFolders;
        if (settings)
            std::filesystem::create_directories(settingsFolder(prefix));
        return prefix;
    }

    // The prefix of `appId` in a Steam library.
    std::filesystem::path addSteamPrefix(const std::filesystem::path &library, const std::string &appId,
                                         bool settings = true) const
    {
        return addPrefix(library / "steamapps/compatdata" / appId / "pfx", settings);
    }

    // Writes the launch file `name` into the prefix's settings folder, last
    // written at `written`.
    std::filesystem::path writeLaunchFile(const std::filesystem::path &prefix, std::filesystem::file_time_type written,
                                          const char *name = "exe.xml") const
    {
        const std::filesystem::path file = m_temp.touch(settingsFolder(prefix) / name);
        std::filesystem::last_write_time(file, written);
        return file;
    }

    // Writes `text` as the libraryfolders.vdf of a Steam installation.
    void writeLibraryFolders(const std::filesystem::path &steamRoot, const std::string &text) const
    {
        std::filesystem::create_directories(steamRoot / "steamapps");
        std::ofstream(steamRoot / "steamapps/libraryfolders.vdf", std::ios::binary) << text;
    }

    // Microsoft\FSX below the AppData of addPrefix.
    static std::filesystem::path settingsFolder(const std::filesystem::path &prefix)
    {
        return prefix / "drive_c/users/steamuser/AppData/Roaming/Microsoft/FSX";
    }

private:
    TempPrefix m_temp;
    FixedEnvironment m_env;
};

// A libraryfolders.vdf as Steam writes it, listing `libraries` in order
// (paths without quotes or backslashes).
inline std::string libraryFolders(const std::vector<std::filesystem::path> &libraries)
{
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t at = 0; at < libraries.size(); ++at)
        text += "\t\"" + std::to_string(at) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[at].string()
            + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
    return text + "}\n";
}

// The prefixes a search found, in its order.
inline std::vector<std::filesystem::path> prefixesOf(const PrefixSearch &search)
{
    std::vector<std::filesystem::path> prefixes;
    for (const PrefixCandidate &candidate : search.candidates)
        prefixes.push_back(candidate.prefix);
    return prefixes;
}

} // namespace pellugo::test
