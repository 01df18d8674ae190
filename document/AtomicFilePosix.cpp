#include "document/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/Utf8.h"

// The new version goes through a file descriptor, so every step (creating,
// writing, syncing, renaming) reports the system's own reason.

namespace pellugo {

namespace fs = std::filesystem;

namespace {

std::string systemReason(int error)
{
    return std::generic_category().message(error);
}

// Writes everything or returns the errno of the failure (0 on success).
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

// Removes the temporaries of `name` in `folder` whose process is gone: a run
// killed between creating and renaming one leaves it behind. A running
// process's temporary stays, whoever owns it.
void AtomicFile::removeStaleTemporaries(const fs::path &folder, const std::string &name)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::optional<unsigned long> owner = temporaryOwner(entry->d_name, name);
        // Signal 0 only asks whether the process exists.
        if (!owner || *owner > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())
            || ::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH)
            continue;
        struct stat found {};
        if (::fstatat(::dirfd(dir), entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(found.st_mode)
            && holdsPellugosBytes(folder / entry->d_name) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            m_removed.push_back(folder / entry->d_name);
    }
    ::closedir(dir);
}

AtomicFile::AtomicFile(const fs::path &file, Durability durability, Links links, Keeper keeper)
    : m_requested(file), m_file(resolveLink(file, links)), m_durability(durability)
{
    struct stat existing {};
    // A link that is replaced counts as no file: its target keeps its bytes
    // and lends the new file nothing.
    const int found = links == Links::Follow ? ::stat(m_file.c_str(), &existing) : ::lstat(m_file.c_str(), &existing);
    if (found != 0 && errno != ENOENT)
        fail(systemReason(errno));
    const bool exists = found == 0 && !S_ISLNK(existing.st_mode);
    // Renaming over a folder, a device or a pipe would put a regular file in
    // its place (as root, /dev/null).
    if (exists && !S_ISREG(existing.st_mode))
        fail("not a regular file");
    // Honour a file marked read-only, as Windows does, even for a user who
    // could replace it anyway.
    if (keeper == Keeper::User && exists && (existing.st_mode & 0222) == 0)
        fail("the file is read-only");
    // Replacing needs only the folder's permission; the file's own must allow
    // writing too, as it would for writing in place.
    if (keeper == Keeper::User && exists && ::access(m_file.c_str(), W_OK) != 0)
        fail(systemReason(errno));

    const fs::path folder = m_file.has_parent_path() ? m_file.parent_path() : fs::path(".");
    removeStaleTemporaries(folder, m_file.filename().native());
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = folder / temporaryName(m_file.filename().native(), static_cast<unsigned long>(::getpid()),
                                             counter++);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        fail("cannot create a file in \"" + pathText(folder) + "\": " + systemReason(error));
    }
    if (exists) {
        // Pellugo's own file takes the owner's permissions as its
        // creator's umask gave them, whoever wrote it last.
        (void)::fchmod(m_fd, (existing.st_mode & 07777) | (keeper == Keeper::Pellugo ? 0600 : 0));
        // Run by an administrator, keep the list its owner's. Failing that,
        // the list is still written; only its owner differs.
        if (::geteuid() == 0 && ::fchown(m_fd, existing.st_uid, existing.st_gid) != 0)
            errno = 0;
    } else if (struct stat owner {}; ::geteuid() == 0 && ::stat(folder.c_str(), &owner) == 0) {
        // A new file an administrator makes in a user's folder (the list, its
        // backup, Pellugo's record) is that user's, as everything else there:
        // else the user's own next run could not replace it.
        if (::fchown(m_fd, owner.st_uid, owner.st_gid) != 0)
            errno = 0;
    }
}

void createFolders(const fs::path &folder)
{
    std::error_code error;
    if (folder.empty() || fs::is_directory(folder, error))
        return;
    const fs::path parent = folder.parent_path();
    if (parent != folder)
        createFolders(parent);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        const int reason = errno;
        throw FileWriteError("Cannot make the folder \"" + pathText(folder) + "\": " + systemReason(reason));
    }
    if (struct stat owner {}; ::geteuid() == 0 && ::stat((parent.empty() ? fs::path(".") : parent).c_str(), &owner) == 0) {
        // Failing that, the folder is still there; only its owner differs.
        if (::chown(folder.c_str(), owner.st_uid, owner.st_gid) != 0)
            errno = 0;
    }
}

AtomicFile::~AtomicFile()
{
    if (m_committed)
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.empty()) {
        std::error_code ignored;
        fs::remove(m_temporary, ignored);
    }
}

void AtomicFile::write(std::string_view bytes)
{
    if (const int error = writeAll(m_fd, bytes))
        fail(systemReason(error));
    // A version to be flushed starts going to the disk while the rest is
    // laid out: commit() then waits for the last of it, not for all.
    if (m_durability == Durability::Flushed && !bytes.empty()) {
        (void)::sync_file_range(m_fd, static_cast<off_t>(m_written), static_cast<off_t>(bytes.size()),
                                SYNC_FILE_RANGE_WRITE);
        m_written += bytes.size();
    }
}

void AtomicFile::commit()
{
    if (m_durability == Durability::Flushed && ::fsync(m_fd) != 0)
        fail(systemReason(errno));
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        fail(systemReason(errno));
    // Renaming over an existing file makes some file systems (ext4) flush
    // the new data first; a relaxed copy moves the old one out of the way
    // instead and lets the system write when it likes.
    if (m_durability == Durability::Relaxed)
        (void)::unlink(m_file.c_str());
    if (::rename(m_temporary.c_str(), m_file.c_str()) != 0)
        fail(systemReason(errno));
    m_committed = true;
    // Make the rename itself durable; a failure here loses nothing.
    if (m_durability == Durability::Flushed) {
        const fs::path folder = m_file.has_parent_path() ? m_file.parent_path() : fs::path(".");
        if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
}

} // namespace pellugo
