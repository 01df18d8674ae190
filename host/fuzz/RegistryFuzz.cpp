// Fuzz target: any bytes as a Wine registry file. Reading must never crash,
// and every string value read is valid UTF-8 without a NUL.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/Text.h"
#include "document/Utf8.h"
#include "host/WineRegistry.h"

namespace {

bool isValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = pellugo::decodeUtf8(text, at);
        if (!c || *c == 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const pellugo::RegistryHive hive = pellugo::RegistryHive::parse(text);
    // The keys start-up looks for, in both letter cases and views.
    for (const char *path : {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             "software\\brossel", "Software\\Wow6432Node\\Brossel", "Software"}) {
        (void)hive.hasKey(path);
        for (const char *name : {"AppData", "Path", ""}) {
            if (const auto value = hive.findValue(path, name)) {
                const bool isString = value->type == pellugo::RegistryHive::TypeString
                    || value->type == pellugo::RegistryHive::TypeExpandString;
                if (isString && !isValidUtf8(value->text))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
