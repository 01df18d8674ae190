#include "document/ListLock.h"

#include <string>

#include "document/Utf8.h"
#include "document/WindowsText.h"

// The lock file is opened for this process alone (no sharing) and removed by
// the system when its handle closes, which the system does for a process
// that ends. Another writer's open fails with a sharing violation while it is
// held, or with access denied while its removal is pending.

namespace pellugo {

namespace {

std::string reasonOf(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring words = length && text ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '
                              || words.back() == L'.'))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : utf8Of(words);
}

} // namespace

bool ListLock::tryLock()
{
    HANDLE handle = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION)
            return false;
        fail("cannot open " + pathText(m_path) + ": " + reasonOf(error));
    }
    m_handle = handle;
    return true;
}

ListLock::~ListLock()
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
}

} // namespace pellugo
