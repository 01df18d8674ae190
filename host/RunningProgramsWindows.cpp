// The process table from the system's process list. Windows only.
#ifdef _WIN32

#include "host/RunningPrograms.h"

#include "document/WindowsText.h"

#include <tlhelp32.h>

namespace pellugo {

namespace {

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    // CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE, OpenProcess as null; one
    // test covers both.
    [[nodiscard]] bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// A FILETIME (100 ns steps since 1601) on the system clock.
std::chrono::system_clock::time_point timeOf(const FILETIME &time)
{
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    const unsigned long long steps = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // 1601-01-01 to 1970-01-01 in 100 ns steps.
    constexpr unsigned long long Epoch = 116444736000000000ULL;
    // Signed, so that a time before 1970 comes out negative. A FILETIME of Epoch + 10000000 gives
    // 1000000 microseconds, one second into 1970.
    const long long sinceEpoch = static_cast<long long>(steps) - static_cast<long long>(Epoch);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::microseconds(sinceEpoch / 10)));
}

} // namespace

std::optional<ProcessTable> readProcessTable(const std::filesystem::path &)
{
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return std::nullopt;
    PROCESSENTRY32W entry{};
    // The first call fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    ProcessTable table;
    // A full file name is at most 32767 UTF-16 units long.
    std::wstring name(32768, L'\0');
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // The idle process and the system have no program file.
        if (entry.th32ProcessID == 0 || entry.th32ProcessID == 4)
            continue;
        Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        // The call takes the buffer's capacity here and overwrites it with the name's length, so
        // it is set anew for each process.
        DWORD size = static_cast<DWORD>(name.size());
        FILETIME created{}, exited{}, kernel{}, user{};
        // A process that has ended since the snapshot was taken can fail here too and is then
        // counted as unreadable.
        if (!process.valid() || !QueryFullProcessImageNameW(process.get(), 0, name.data(), &size) ||
            !GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
            ++table.unreadable;
            continue;
        }
        RunningProcess running;
        running.id = static_cast<long>(entry.th32ProcessID);
        running.parentId = static_cast<long>(entry.th32ParentProcessID);
        // Only the first size units belong to this process; the shared buffer may still hold the
        // rest of a longer name.
        running.program = utf8Of(std::wstring_view(name.data(), size));
        running.started = timeOf(created);
        table.processes.push_back(std::move(running));
    }
    return table;
}

std::optional<std::vector<std::string>> loadedLibraries(const std::filesystem::path &, long id)
{
    // The second flag adds the 32-bit modules of a 32-bit process when this program is a 64-bit
    // one.
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, static_cast<DWORD>(id)));
    if (!snapshot.valid())
        return std::nullopt;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::vector<std::string> libraries;
    // The calls return false at the end of the list and on failure alike, so either way the
    // modules gathered so far are returned.
    for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry))
        libraries.push_back(utf8Of(entry.szExePath));
    return libraries;
}

std::filesystem::path systemProcFolder()
{
    return {};
}

} // namespace pellugo

#endif
