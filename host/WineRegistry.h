#pragma once
// The registry of a Wine prefix, read from its text files: user.reg holds
// HKEY_CURRENT_USER, system.reg HKEY_LOCAL_MACHINE. Read only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/Registry.h"

namespace pellugo {

// One registry file. Its sections are found when it is read, with their
// key names lower-cased (letters A to Z), so lookups ignore case; a value is
// read from its line when it is looked up: a lookup asks for few of the
// thousands a file holds.
class RegistryHive {
public:
    // Value types as Windows numbers them.
    static constexpr std::uint32_t TypeString = 1;
    static constexpr std::uint32_t TypeExpandString = 2;
    static constexpr std::uint32_t TypeBinary = 3;
    static constexpr std::uint32_t TypeDword = 4;

    struct Value {
        std::uint32_t type = 0;
        std::string text;  // string types only: UTF-8, up to the first NUL
    };

    // Parses the text of a registry file. Malformed lines are skipped; a
    // text without the "WINE REGISTRY Version 2" header holds no keys.
    [[nodiscard]] static RegistryHive parse(std::string_view fileText);

    // Parses a registry file; a missing or unreadable file holds no keys.
    [[nodiscard]] static RegistryHive load(const std::filesystem::path &file);

    // True for a file of a 64-bit prefix ("#arch=win64").
    [[nodiscard]] bool is64Bit() const { return m_win64; }

    // True when the key exists: it has a section of its own or lies above
    // one. `path` holds key names joined by backslashes.
    [[nodiscard]] bool hasKey(std::string_view path) const;

    // The value `name` ("" for the default value) of the key at `path`:
    // the last readable one of that name in the key's sections.
    [[nodiscard]] std::optional<Value> findValue(std::string_view path, std::string_view name) const;

private:
    // The value lines of one section: bytes [begin, end) of the text.
    struct Lines {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    static RegistryHive parseText(std::string text);
    std::vector<Lines> &addKey(std::string path);

    // Looks keys up by a view of their path, with no copy of it.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };

    std::string m_text;
    std::unordered_map<std::string, std::vector<Lines>, PathHash, std::equal_to<>> m_keys;  // by lower-cased path
    bool m_win64 = false;
};

// The registry of the Wine prefix at `prefix`; a missing prefix or file
// holds no keys.
class WineRegistry final : public Registry {
public:
    // Each file is read when a lookup first needs it: system.reg runs to
    // megabytes, and a command on a named list needs neither. Safe to ask
    // from several threads.
    // `currentUser`, when given, is the prefix's user.reg as read already.
    explicit WineRegistry(const std::filesystem::path &prefix,
                          std::shared_ptr<const RegistryHive> currentUser = nullptr);
    WineRegistry(RegistryHive currentUser, RegistryHive localMachine);
    WineRegistry(std::shared_ptr<const RegistryHive> currentUser, std::shared_ptr<const RegistryHive> localMachine);

    [[nodiscard]] std::unique_ptr<RegistryKeyChain> chain(RootKey root, RegistryView view) const override;
    [[nodiscard]] bool hasSeparate32BitView() const override;

private:
    // A hive: `hive` when given, else read from `file` on first use.
    class Hive {
    public:
        Hive(std::filesystem::path file, std::shared_ptr<const RegistryHive> hive);
        [[nodiscard]] const RegistryHive &get() const;

    private:
        std::filesystem::path m_file;
        mutable std::once_flag m_read;
        mutable std::shared_ptr<const RegistryHive> m_hive;
    };

    Hive m_currentUser;
    Hive m_localMachine;
};

} // namespace pellugo
