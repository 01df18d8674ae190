#pragma once
// The registry of a Wine prefix, read from its text files: user.reg holds
// HKEY_CURRENT_USER, system.reg HKEY_LOCAL_MACHINE. Read only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/Registry.h"

namespace pellugo {

// One registry file, parsed. Names are kept lower-cased (letters A to Z),
// so lookups ignore case.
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

    // The value `name` ("" for the default value) of the key at `path`.
    [[nodiscard]] const Value *findValue(std::string_view path, std::string_view name) const;

private:
    using Values = std::unordered_map<std::string, Value>;
    Values &addKey(const std::vector<std::string> &names);

    std::unordered_map<std::string, Values> m_keys;  // by lower-cased path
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
