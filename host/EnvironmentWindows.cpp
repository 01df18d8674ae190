// The environment of a Windows program: its variables, profile folder,
// program file and language through the Win32 API.

#include "host/Environment.h"

#include "document/WindowsText.h"

namespace pellugo {

std::optional<std::string> SystemEnvironment::variable(std::string_view name) const
{
    const std::wstring wideName = wideOf(name);
    // With no buffer the call returns the size needed, closing null included. A variable set to an
    // empty value therefore gives 1 and comes back as an empty string, while 0 counts as not set.
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    // This call's count leaves out the null: for "abc", size is 4 and length 3, so the resize cuts
    // it off.
    value.resize(length);
    return utf8Of(value);
}

std::filesystem::path SystemEnvironment::homeFolder() const
{
    const std::optional<std::string> profile = variable("USERPROFILE");
    return profile ? std::filesystem::path(wideOf(*profile)) : std::filesystem::path();
}

std::filesystem::path SystemEnvironment::programFile() const
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        // A name that does not fit fills the buffer and returns its full size, so only a smaller
        // length means a whole name; otherwise the buffer doubles, 260 to 520 and on.
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

std::uint32_t SystemEnvironment::systemLangId() const
{
    return GetSystemDefaultLangID();
}

} // namespace pellugo
