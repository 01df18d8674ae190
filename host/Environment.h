#pragma once
// The outside world start-up reads: environment variables, the home and
// current folders, the program's own file and the system's language. Behind
// an interface so that tests run in a folder of their own and never see the
// real profile.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellugo {

class Environment {
public:
    virtual ~Environment() = default;

    // The value of an environment variable; nothing when it is not set.
    [[nodiscard]] virtual std::optional<std::string> variable(std::string_view name) const = 0;

    // The user's home folder.
    [[nodiscard]] virtual std::filesystem::path homeFolder() const = 0;

    // The current working folder.
    [[nodiscard]] virtual std::filesystem::path currentFolder() const = 0;

    // The full file name of the running program.
    [[nodiscard]] virtual std::filesystem::path programFile() const = 0;

    // The system's default language as a Windows language identifier.
    [[nodiscard]] virtual std::uint32_t systemLangId() const = 0;
};

// The environment of this process.
class SystemEnvironment final : public Environment {
public:
    [[nodiscard]] std::optional<std::string> variable(std::string_view name) const override;
    [[nodiscard]] std::filesystem::path homeFolder() const override;
    [[nodiscard]] std::filesystem::path currentFolder() const override;
    [[nodiscard]] std::filesystem::path programFile() const override;
    // Windows: GetSystemDefaultLangID. Elsewhere: langIdFromLocaleVariables.
    [[nodiscard]] std::uint32_t systemLangId() const override;
};

// An environment made of plain values, for tests and tools.
class FixedEnvironment final : public Environment {
public:
    std::map<std::string, std::string, std::less<>> variables;
    std::filesystem::path home;
    std::filesystem::path current;
    std::filesystem::path program;
    std::optional<std::uint32_t> langId;  // unset: taken from the locale variables

    [[nodiscard]] std::optional<std::string> variable(std::string_view name) const override;
    [[nodiscard]] std::filesystem::path homeFolder() const override { return home; }
    [[nodiscard]] std::filesystem::path currentFolder() const override { return current; }
    [[nodiscard]] std::filesystem::path programFile() const override { return program; }
    [[nodiscard]] std::uint32_t systemLangId() const override;
};

// The Windows language identifier of a locale name such as "de_DE.UTF-8",
// "de" or "de_AT@euro"; "C", "POSIX", an empty name and unknown languages
// give English (United States), 0x0409.
[[nodiscard]] std::uint32_t langIdFromLocaleName(std::string_view locale);

// The language the system default locale of `env` names: the first set of
// LC_ALL, LC_CTYPE and LANG. The message language (LC_MESSAGES, LANGUAGE)
// does not count.
[[nodiscard]] std::uint32_t langIdFromLocaleVariables(const Environment &env);

} // namespace pellugo
