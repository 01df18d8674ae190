/*
 * Turns a Win32 error code into one line for the log, such as "The system cannot find the file
 * specified (2)", converting the system's UTF-16 message to UTF-8.
 */
#include "starter/Win32Text.h"

#include <windows.h>

namespace pellugo {

std::string systemMessage(unsigned long error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string words = length ? utf8Of(std::wstring_view(buffer, length)) : std::string();
    if (buffer)
        LocalFree(buffer);
    // System messages usually end in a full stop and a line break, which would separate the words
    // from the code.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '
                              || words.back() == '.'))
        words.pop_back();
    for (char &c : words)
        if (c == '\r' || c == '\n')
            c = ' ';
    return (words.empty() ? std::string("error") : words) + " (" + std::to_string(error) + ")";
}

} // namespace pellugo
