#include "document/ListLock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/Utf8.h"

// flock on the lock file: the system drops it with the last descriptor,
// which a process that ends takes with it. The holder removes the file
// before it lets go; a writer that locked a file already removed sees that
// the name now stands for another file, and starts again.

namespace pellugo {

namespace fs = std::filesystem;

bool ListLock::tryLock()
{
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    int error = errno;
    // Another user's lock file, left by a writer of theirs that was killed
    // or still held: the system's lock needs no write permission.
    if (fd < 0 && error == EACCES)
        fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const fs::path folder = m_path.parent_path().empty() ? fs::path(".") : m_path.parent_path();
        // No lock file and none can be made: the folder is what cannot be
        // written, and no save could write the list there either.
        if ((error == EACCES || error == EROFS) && ::access(m_path.c_str(), F_OK) != 0)
            throw ListLockError(pathText(m_list) + ": cannot be written: this user may not make files in the folder "
                                + pathText(folder) + " (" + std::strerror(error) + ")");
        // A link or a folder at the lock's name is nobody's lock.
        fail(std::string("cannot open ") + pathText(m_path) + ": " + std::strerror(error));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK || error == EINTR)
            return false;
        fail(std::string("cannot lock ") + pathText(m_path) + ": " + std::strerror(error));
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(m_path.c_str(), &named) != 0 || held.st_dev != named.st_dev
        || held.st_ino != named.st_ino) {
        // The holder before removed it between our open and our lock.
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

ListLock::~ListLock()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that nobody locks a file on its way out.
    (void)::unlink(m_path.c_str());
    ::close(m_fd);
}

} // namespace pellugo
