#pragma once
// The registry of a Wine prefix, read from its text files: user.reg holds
// HKEY_CURRENT_USER, system.reg HKEY_LOCAL_MACHINE. Read only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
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
    explicit WineRegistry(const std::filesystem::path &prefix);
    WineRegistry(RegistryHive currentUser, RegistryHive localMachine);

    [[nodiscard]] std::unique_ptr<RegistryKeyChain> chain(RootKey root, RegistryView view) const override;
    [[nodiscard]] bool hasSeparate32BitView() const override;

private:
    RegistryHive m_currentUser;
    RegistryHive m_localMachine;
};

} // namespace pellugo
