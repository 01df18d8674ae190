#include "document/Text.h"

namespace pellugo {

std::string lowerAZ(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool sameName(std::string_view name, std::string_view lowerWord)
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

bool isBlank(std::string_view text)
{
    // Asked of every text a list holds, most of it the layout between
    // elements: a plain loop, where find_first_not_of searches the set
    // for each character.
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace pellugo
