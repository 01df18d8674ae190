#include "document/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "document/Utf8.h"
#include "document/WindowsText.h"

// The new version goes through a Win32 file handle, created only if no file
// has its name yet, and is put in place by ReplaceFileW, which keeps the old
// file's attributes and security, or by MoveFileExW when there is no old
// file. Every failure reports the system's own reason.

namespace pellugo {

namespace fs = std::filesystem;

namespace {

bool processIsGone(unsigned long pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that ended but whose handle someone still holds is gone too.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

} // namespace

void AtomicFile::removeStaleTemporaries(const fs::path &folder, const std::string &fileName)
{
    WIN32_FIND_DATAW found;
    const fs::path pattern = folder / (L"." + wideOf(fileName) + L".tmp-*");
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::optional<unsigned long> owner = temporaryOwner(utf8Of(found.cFileName), fileName);
        const fs::path stale = folder / found.cFileName;
        if (owner && processIsGone(*owner) && holdsPellugosBytes(stale) && DeleteFileW(stale.c_str()))
            m_removed.push_back(stale);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

AtomicFile::AtomicFile(const fs::path &file, Durability durability, Links links, Keeper keeper)
    : m_requested(file), m_file(resolveLink(file, links)), m_durability(durability)
{
    const DWORD attributes = GetFileAttributesW(m_file.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            fail(systemReason(error));
    }
    // A link that is replaced counts as no file: its target keeps its bytes.
    if (exists && links == Links::Replace && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        exists = false;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        fail("not a regular file");
    // Replacing would succeed for some users anyway; a file marked read-only
    // is the user's wish not to have it changed.
    if (keeper == Keeper::User && exists && (attributes & FILE_ATTRIBUTE_READONLY))
        fail("the file is read-only");
    m_replaces = exists;

    const fs::path folder = m_file.has_parent_path() ? m_file.parent_path() : fs::path(L".");
    const std::string name = pathText(m_file.filename());
    removeStaleTemporaries(folder, name);
    static std::atomic<unsigned> counter{0};
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        m_temporary = folder / wideOf(temporaryName(name, GetCurrentProcessId(), counter++));
        HANDLE handle = CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            return;
        }
        error = GetLastError();
    }
    m_temporary.clear();
    fail("cannot create a file in \"" + pathText(folder) + "\": " + systemReason(error));
}

void createFolders(const fs::path &folder)
{
    // A new folder takes the security of the folder it is made in.
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw FileWriteError("Cannot make the folder \"" + pathText(folder) + "\": " + error.message());
}

AtomicFile::~AtomicFile()
{
    if (m_committed)
        return;
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    if (!m_temporary.empty())
        (void)DeleteFileW(m_temporary.c_str());
}

void AtomicFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(m_handle), bytes.data(), piece, &written, nullptr))
            fail(systemReason(GetLastError()));
        bytes.remove_prefix(written);
    }
}

void AtomicFile::commit()
{
    HANDLE handle = static_cast<HANDLE>(std::exchange(m_handle, nullptr));
    if (m_durability == Durability::Flushed && !FlushFileBuffers(handle)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        fail(systemReason(error));
    }
    if (!CloseHandle(handle))
        fail(systemReason(GetLastError()));
    const DWORD writeThrough = m_durability == Durability::Flushed ? MOVEFILE_WRITE_THROUGH : 0;
    if (m_replaces && ReplaceFileW(m_file.c_str(), m_temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr)) {
        m_committed = true;
        return;
    }
    // ReplaceFileW refuses some replacements a rename can do (on some file
    // systems, or when the old file vanished meanwhile); whatever it left,
    // the new version is still complete in the temporary.
    const DWORD replaceError = m_replaces ? GetLastError() : ERROR_SUCCESS;
    if (!MoveFileExW(m_temporary.c_str(), m_file.c_str(), MOVEFILE_REPLACE_EXISTING | writeThrough))
        fail(systemReason(replaceError != ERROR_SUCCESS ? replaceError : GetLastError()));
    m_committed = true;
}

} // namespace pellugo
