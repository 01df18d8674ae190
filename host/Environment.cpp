#include "host/Environment.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "document/Text.h"

namespace pellugo {
namespace {

constexpr std::uint32_t SublangDefault = 0x01;
constexpr std::uint32_t EnglishUnitedStates = 0x0409;

// ISO 639 language codes and their Windows primary language ids.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 58> PrimaryLanguages{{
    {"af", 0x36}, {"ar", 0x01}, {"az", 0x2c}, {"be", 0x23}, {"bg", 0x02}, {"bs", 0x1a},
    {"ca", 0x03}, {"cs", 0x05}, {"cy", 0x52}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08},
    {"en", 0x09}, {"es", 0x0a}, {"et", 0x25}, {"eu", 0x2d}, {"fa", 0x29}, {"fi", 0x0b},
    {"fo", 0x38}, {"fr", 0x0c}, {"ga", 0x3c}, {"gl", 0x56}, {"he", 0x0d}, {"hi", 0x39},
    {"hr", 0x1a}, {"hu", 0x0e}, {"hy", 0x2b}, {"id", 0x21}, {"is", 0x0f}, {"it", 0x10},
    {"ja", 0x11}, {"ka", 0x37}, {"kk", 0x3f}, {"ko", 0x12}, {"lb", 0x6e}, {"lt", 0x27},
    {"lv", 0x26}, {"mk", 0x2f}, {"ms", 0x3e}, {"mt", 0x3a}, {"nb", 0x14}, {"nl", 0x13},
    {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18},
    {"ru", 0x19}, {"sk", 0x1b}, {"sl", 0x24}, {"sq", 0x1c}, {"sr", 0x1a}, {"sv", 0x1d},
    {"th", 0x1e}, {"tr", 0x1f}, {"uk", 0x22}, {"vi", 0x2a},
}};

// The German sub-languages; every other language gets its default one.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> GermanRegions{{
    {"de", 0x01}, {"ch", 0x02}, {"at", 0x03}, {"lu", 0x04}, {"li", 0x05},
}};

template <std::size_t N>
std::optional<std::uint32_t> find(const std::array<std::pair<std::string_view, std::uint32_t>, N> &table,
                                  std::string_view key)
{
    for (const auto &[name, id] : table) {
        if (name == key)
            return id;
    }
    return std::nullopt;
}

} // namespace

std::uint32_t langIdFromLocaleName(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    const std::size_t languageEnd = locale.find_first_of("_.@-");
    const std::string language = lowerAZ(locale.substr(0, languageEnd));
    std::string region;
    if (languageEnd != std::string_view::npos && (locale[languageEnd] == '_' || locale[languageEnd] == '-')) {
        const std::string_view rest = locale.substr(languageEnd + 1);
        region = lowerAZ(rest.substr(0, rest.find_first_of(".@")));
    }

    const std::optional<std::uint32_t> primary = find(PrimaryLanguages, language);
    if (!primary)
        return EnglishUnitedStates;
    std::uint32_t sublanguage = SublangDefault;
    if (*primary == 0x07)
        sublanguage = find(GermanRegions, region).value_or(SublangDefault);
    return (sublanguage << 10) | *primary;
}

std::uint32_t langIdFromLocaleVariables(const Environment &env)
{
    // An empty variable counts as unset, as for setlocale().
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const std::optional<std::string> value = env.variable(name);
        if (value && !value->empty())
            return langIdFromLocaleName(*value);
    }
    return EnglishUnitedStates;
}

std::optional<std::string> FixedEnvironment::variable(std::string_view name) const
{
    const auto found = variables.find(name);
    if (found == variables.end())
        return std::nullopt;
    return found->second;
}

std::uint32_t FixedEnvironment::systemLangId() const
{
    return langId ? *langId : langIdFromLocaleVariables(*this);
}

std::filesystem::path SystemEnvironment::currentFolder() const
{
    std::error_code ignored;
    return std::filesystem::current_path(ignored);
}

} // namespace pellugo
