#include "document/Text.h"

namespace pellugo {

std::string LowerAZ(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool SameName(std::string_view name, std::string_view lowerWord)
{
    if (name.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

bool IsTrue(std::string_view value)
{
    return SameName(value, "true");
}

std::string_view BoolWord(bool on)
{
    return on ? TrueWord : FalseWord;
}

bool IsBooleanName(std::string_view name)
{
    return SameName(name, "disabled") || SameName(name, "manualload")
        || SameName(name, "newconsole") || SameName(name, "launch.manualload");
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string PathText(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string FirstChars(std::string_view utf8, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t chars = 0; end < utf8.size() && chars < count; ++chars) {
        ++end;
        // Continuation bytes (10xxxxxx) belong to the character just started.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
    }
    return std::string(utf8.substr(0, end));
}

} // namespace pellugo
