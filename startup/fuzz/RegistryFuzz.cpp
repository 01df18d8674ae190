// Fuzz target: any bytes as a Wine registry file. Reading must never crash,
// and every string value read is valid UTF-8 without a NUL.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "startup/WineRegistry.h"

namespace {

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                     : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || lead == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const pellugo::RegistryHive hive = pellugo::RegistryHive::Parse(text);
    // The keys start-up looks for, in both letter cases and views.
    for (const char *path : {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             "software\\brossel", "Software\\Wow6432Node\\Brossel", "Software"}) {
        (void)hive.HasKey(path);
        for (const char *name : {"AppData", "Path", ""}) {
            if (const auto *value = hive.FindValue(path, name)) {
                const bool isString = value->type == pellugo::RegistryHive::TypeString
                    || value->type == pellugo::RegistryHive::TypeExpandString;
                if (isString && !IsValidUtf8(value->text))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
