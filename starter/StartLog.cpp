/*
 * Appends time-stamped lines to a log file that several starters may share. Each write opens the
 * file, adds one complete line and closes it again, so no handle is kept between events. A file at
 * the size limit is first renamed. Failures are dropped silently, so logging does not stop a
 * start.
 */
#include "starter/StartLog.h"

#include <windows.h>

#include <cstdio>

#include "starter/Win32Text.h"

namespace pellugo {

namespace {

std::wstring environmentValue(const wchar_t *name)
{
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    // An unset variable gives length 0, and one too long for the buffer gives the size it would
    // need; both end as an empty string.
    value.resize(length < value.size() ? length : 0);
    return value;
}

} // namespace

std::wstring startLogFolder()
{
    std::wstring base = environmentValue(L"LOCALAPPDATA");
    if (base.empty()) {
        base = environmentValue(L"USERPROFILE");
        if (base.empty())
            return {};
        base += L"\\AppData\\Local";
    }
    return base + L"\\Pellugo";
}

StartLog::StartLog(std::wstring folder) : m_folder(std::move(folder)) {}

void StartLog::write(std::string_view text) const
{
    // startLogFolder returns an empty folder when neither variable is set, which turns logging
    // off.
    if (m_folder.empty())
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u [%lu] ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
    std::string line = stamp + m_program + ": ";
    line += text;
    line += "\r\n";

    CreateDirectoryW(m_folder.c_str(), nullptr);
    const std::wstring file = m_folder + L"\\starts.log";
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The size is checked before the append, so the file can pass the limit by its last line.
    if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)
        && ((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) >= StartLogLimit) {
        // Another starter may have moved it a moment ago: then this one fails, and that is fine.
        MoveFileExW(file.c_str(), (file + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // FILE_APPEND_DATA alone: every write goes to the end, whoever else writes.
    const HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(handle);
}

} // namespace pellugo
