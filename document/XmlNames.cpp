#include "document/internal/XmlNames.h"

#include <optional>

#include "document/Utf8.h"

namespace pellugo::xml {

namespace {

// XML 1.0 (fifth edition) name characters, the rules the parser reads by.
bool isNameStartChar(char32_t c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z')
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool isValidName(const std::string &name)
{
    // A save asks this of every element: the plain ASCII names lists use
    // are answered without decoding.
    std::size_t at = 0;
    for (bool first = true; at < name.size(); first = false) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            if (!(first ? isNameStartChar(byte) : isNameChar(byte)))
                return false;
            ++at;
            continue;
        }
        const std::optional<char32_t> c = decodeUtf8(name, at);
        if (!c || !(first ? isNameStartChar(*c) : isNameChar(*c)))
            return false;
    }
    return !name.empty();
}

} // namespace pellugo::xml
