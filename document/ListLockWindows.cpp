#include "document/ListLock.h"

#include <string>

#include "document/Utf8.h"
#include "document/WindowsText.h"

// The lock file is opened for this process alone (no sharing) and removed by
// the system when its handle closes, which the system does for a process
// that ends. Another writer's open fails with a sharing violation while it is
// held, or with access denied while its removal is pending.

namespace pellugo {

bool ListLock::tryLock()
{
    HANDLE handle = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION)
            return false;
        fail("cannot open " + pathText(m_path) + ": " + systemReason(error));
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
