/*
 * Looks up, watches and closes other processes through snapshots, process handles and a job
 * object. Both lookups walk a process snapshot: one compares creation times to decide whether the
 * parent's handle is kept, the other compares file names first and opens a process for its full
 * path only on a match. To close programs, the starter gives askToClose the started process and
 * the ids from processIds, polls running, and calls terminate if something remains. Failed Win32
 * calls show up as empty, zero or false results.
 */
#include "starter/Processes.h"

#include <tlhelp32.h>

#include <vector>

#include "starter/Win32Text.h"

namespace pellugo {

namespace {

wchar_t lowerAZ(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool sameLetters(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t at = 0; at < a.size(); ++at)
        if (lowerAZ(a[at]) != lowerAZ(b[at]))
            return false;
    return true;
}

// Each side loses one trailing ".exe", so "app" matches "APP.EXE"; the length test keeps a name
// that is just ".exe" whole.
bool sameName(std::wstring_view a, std::wstring_view b)
{
    const auto withoutExe = [](std::wstring_view name) {
        return name.size() > 4 && sameLetters(name.substr(name.size() - 4), L".exe") ? name.substr(0, name.size() - 4)
                                                                                     : name;
    };
    return sameLetters(withoutExe(a), withoutExe(b));
}

// Joins the two 32-bit halves into one number that can be compared. Zero means the time could not
// be read, and openParentProcess then draws no conclusion from it.
unsigned long long creationTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::wstring imagePath(DWORD id)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return {};
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    // The call takes the buffer's capacity in size and leaves the length without the terminator
    // there. On failure the zero makes the path empty, which programRuns takes as unknown.
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size))
        size = 0;
    CloseHandle(process);
    path.resize(size);
    return path;
}

struct WindowSearch {
    DWORD id;
    std::vector<HWND> visible;
    std::vector<HWND> hidden;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM data)
{
    auto &search = *reinterpret_cast<WindowSearch *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.id)
        (IsWindowVisible(window) ? search.visible : search.hidden).push_back(window);
    return TRUE;
}

} // namespace

ParentProcess openParentProcess()
{
    ParentProcess parent;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return parent;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD parentId = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self)
            parentId = entry.th32ParentProcessID;
    // The parent's name, from the same snapshot.
    entry.dwSize = sizeof entry;
    // A second pass is needed because the parent's entry may come before this process's own in the
    // snapshot.
    for (BOOL more = Process32FirstW(snapshot, &entry); parentId && more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == parentId)
            parent.name = utf8Of(entry.szExeFile);
    CloseHandle(snapshot);
    if (!parentId)
        return parent;
    parent.id = parentId;
    // Opened before the times are compared: while the handle is held, the id cannot pass to
    // another process, so the check concerns the very process that is returned. SYNCHRONIZE is
    // what lets the caller wait for its end.
    parent.handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
    if (parent.handle) {
        const unsigned long long theirs = creationTime(parent.handle);
        const unsigned long long ours = creationTime(GetCurrentProcess());
        // If this process began at 10:05 and the holder of the id at 10:06, the handle is dropped;
        // id and name stay filled in for the log.
        if (theirs && ours && theirs > ours) {
            CloseHandle(parent.handle);
            parent.handle = nullptr;
        }
    }
    return parent;
}

bool programRuns(const std::wstring &program)
{
    const bool fullPath = program.find_first_of(L"\\/") != std::wstring::npos;
    // For a bare name find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
    // name.
    const std::wstring_view name = std::wstring_view(program).substr(program.find_last_of(L"\\/") + 1);
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool runs = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !runs; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self || !sameName(entry.szExeFile, name))
            continue;
        if (!fullPath) {
            runs = true;
            continue;
        }
        const std::wstring path = imagePath(entry.th32ProcessID);
        // A process whose path cannot be read is taken by its name.
        runs = path.empty() || sameLetters(path, program);
    }
    CloseHandle(snapshot);
    return runs;
}

bool isConsoleProgram(const std::wstring &file)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    unsigned char bytes[1024] = {};
    DWORD read = 0;
    ReadFile(handle, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(handle);
    if (read < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    // The offset is little-endian: bytes 80 00 00 00 give pe = 128. Past the 4-byte signature and
    // 20-byte file header, the subsystem is then at 128 + 24 + 68 = 220.
    const DWORD pe = bytes[0x3C] | (bytes[0x3D] << 8) | (bytes[0x3E] << 16) | (static_cast<DWORD>(bytes[0x3F]) << 24);
    // The subsystem is at the same place in 32- and 64-bit optional headers.
    const DWORD subsystem = pe + 24 + 68;
    if (subsystem + 2 > read || bytes[pe] != 'P' || bytes[pe + 1] != 'E')
        return false;
    return (bytes[subsystem] | (bytes[subsystem + 1] << 8)) == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

std::string askToClose(DWORD id, bool console)
{
    WindowSearch search{id, {}, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
    const std::vector<HWND> &windows = search.visible.empty() ? search.hidden : search.visible;
    for (const HWND window : windows)
        PostMessageW(window, WM_CLOSE, 0, 0);
    std::string done;
    if (!windows.empty())
        done = "WM_CLOSE to " + std::to_string(windows.size()) + (windows.size() == 1 ? " window" : " windows");
    if (console) {
        // On its console this process hears the event too, and lets it be.
        FreeConsole();
        if (AttachConsole(id)) {
            // This has to come before the event is sent: group 0 reaches every process on the
            // attached console, this one included, and Ctrl+C would otherwise end the starter.
            SetConsoleCtrlHandler(nullptr, TRUE);
            const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            FreeConsole();
            if (sent)
                done += std::string(done.empty() ? "" : ", ") + "Ctrl+C to its console";
        }
    }
    return done.empty() ? std::string("no window or console to ask") : done;
}

// Does not take over `process`; the caller still closes it. Processes it creates after the
// assignment join the job by themselves, so the caller assigns it while it is suspended.
ProgramJob::ProgramJob(HANDLE process) : m_job(CreateJobObjectW(nullptr, nullptr))
{
    if (m_job && !AssignProcessToJobObject(m_job, process)) {
        CloseHandle(m_job);
        m_job = nullptr;
    }
}

// Closing the handle ends no process, because the job is given no kill-on-close limit; only
// terminate does that.
ProgramJob::~ProgramJob()
{
    if (m_job)
        CloseHandle(m_job);
}

DWORD ProgramJob::running() const
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION counts{};
    if (!m_job || !QueryInformationJobObject(m_job, JobObjectBasicAccountingInformation, &counts, sizeof counts, nullptr))
        return 0;
    return counts.ActiveProcesses;
}

std::vector<DWORD> ProgramJob::processIds() const
{
    if (!m_job)
        return {};
    // The list's header, then room for 256 ids.
    std::vector<unsigned char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 256 * sizeof(ULONG_PTR));
    auto *list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST *>(buffer.data());
    if (!QueryInformationJobObject(m_job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()),
                                   nullptr))
        return {};
    std::vector<DWORD> ids;
    for (DWORD at = 0; at < list->NumberOfProcessIdsInList; ++at)
        ids.push_back(static_cast<DWORD>(list->ProcessIdList[at]));
    return ids;
}

void ProgramJob::terminate() const
{
    if (m_job)
        TerminateJobObject(m_job, 1);
}

} // namespace pellugo
