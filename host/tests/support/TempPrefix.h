#pragma once
// A throwaway folder per test holding a small Wine prefix: registry files
// written by the test, drive_c, and dosdevices links c: -> ../drive_c and
// z: -> /. The environment it hands out points only into this folder.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "host/Environment.h"

namespace pellugo::test {

// A current user's Shell Folders key naming the roaming AppData folder of
// "pilot", as Wine writes it in user.reg.
inline constexpr const char *PilotAppData = R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
)";

class TempPrefix {
public:
    TempPrefix()
    {
        std::random_device random;
        const auto base = std::filesystem::path(testing::TempDir()) / ("pellugo-startup-" + std::to_string(random()));
        std::filesystem::create_directories(base);
        // Canonical, so that expected paths compare equal to resolved ones.
        m_root = std::filesystem::canonical(base);
        m_prefix = m_root / "prefix";
        std::filesystem::create_directories(m_prefix / "drive_c");
        std::filesystem::create_directories(m_prefix / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", m_prefix / "dosdevices" / "c:");
        std::filesystem::create_directory_symlink("/", m_prefix / "dosdevices" / "z:");
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "work");
        std::filesystem::create_directories(m_root / "bin");
    }
    ~TempPrefix()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempPrefix(const TempPrefix &) = delete;
    TempPrefix &operator=(const TempPrefix &) = delete;

    // The temporary folder holding the prefix, home, work and bin.
    [[nodiscard]] const std::filesystem::path &root() const { return m_root; }
    // The Wine prefix: registry files, drive_c and dosdevices.
    [[nodiscard]] const std::filesystem::path &prefix() const { return m_prefix; }
    // Where drive C: of the prefix lies on the host.
    [[nodiscard]] std::filesystem::path driveC() const { return m_prefix / "drive_c"; }

    // Writes a registry file: the header, the architecture line, `body`.
    void writeReg(std::string_view fileName, std::string_view body, bool win64 = true) const
    {
        std::ofstream(m_prefix / fileName, std::ios::binary)
            << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch="
            << (win64 ? "win64" : "win32") << "\n\n"
            << body;
    }

    // Creates the folders of `path` and an empty file at its end.
    std::filesystem::path touch(const std::filesystem::path &path) const
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "";
        return path;
    }

    // WINEPREFIX names the prefix; home, current folder and program lie in
    // the temporary folder; the language is English unless a test says so.
    [[nodiscard]] FixedEnvironment environment() const
    {
        FixedEnvironment env;
        env.variables["WINEPREFIX"] = m_prefix.string();
        env.variables["LANG"] = "en_US.UTF-8";
        env.home = m_root / "home";
        env.current = m_root / "work";
        env.program = m_root / "bin" / "pellugo";
        return env;
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_prefix;
};

} // namespace pellugo::test
