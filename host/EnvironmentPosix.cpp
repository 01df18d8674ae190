// The environment of a program on Linux: its variables, home folder, program
// file and the language its locale variables name.

#include "host/Environment.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace pellugo {

std::optional<std::string> SystemEnvironment::variable(std::string_view name) const
{
    const char *value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::filesystem::path SystemEnvironment::homeFolder() const
{
    if (const std::optional<std::string> home = variable("HOME"); home && !home->empty())
        return *home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::filesystem::path SystemEnvironment::programFile() const
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

std::uint32_t SystemEnvironment::systemLangId() const
{
    return langIdFromLocaleVariables(*this);
}

} // namespace pellugo
