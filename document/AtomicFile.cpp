#include "document/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "document/Text.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pellugo {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path &file, const std::string &reason)
{
    throw FileWriteError("Cannot write \"" + PathText(file) + "\": " + reason);
}

std::string SystemReason(int error)
{
    return std::generic_category().message(error);
}

// A link to the launch file (common in Wine setups) stays a link: the file it
// points to is the one replaced.
fs::path ResolveLink(const fs::path &file)
{
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(file, error))) {
        fs::path target = fs::weakly_canonical(file, error);
        if (!error)
            return target;
    }
    return file;
}

#ifndef _WIN32

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const { return m_fd; }
    // Closes now so that a failing close can be reported.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Writes everything or returns the errno of the failure (0 on success).
int WriteAll(int fd, std::string_view bytes)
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

// Writes, flushes and closes; returns the errno of the first failure.
int WriteFlushClose(Descriptor &fd, std::string_view bytes, Durability durability = Durability::Flushed)
{
    if (const int error = WriteAll(fd.get(), bytes))
        return error;
    if (durability == Durability::Flushed && ::fsync(fd.get()) != 0)
        return errno;
    if (fd.close() != 0)
        return errno;
    return 0;
}

#endif

} // namespace

void WriteFileAtomically(const fs::path &requested, std::string_view bytes, Durability durability)
{
    const fs::path file = ResolveLink(requested);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");

#ifdef _WIN32
    std::error_code error;
    if (fs::is_directory(file, error))
        Fail(requested, "it is a folder");
    fs::path temporary = folder / file.filename();
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            Fail(requested, "cannot create a file in \"" + PathText(folder) + "\"");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            Fail(requested, "writing failed");
        }
    }
    fs::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        Fail(requested, error.message());
    }
#else
    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail(requested, "it is a folder");
    // Honour a file marked read-only, as Windows does, even for a user who
    // could replace it anyway.
    if (exists && (existing.st_mode & 0222) == 0)
        Fail(requested, "the file is read-only");
    // Replacing needs only the folder's permission; the file's own must allow
    // writing too, as it would for writing in place.
    if (exists && ::access(file.c_str(), W_OK) != 0)
        Fail(requested, SystemReason(errno));
    if (!exists && errno != ENOENT)
        Fail(requested, SystemReason(errno));

    static std::atomic<unsigned> counter{0};
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / ("." + file.filename().native() + ".tmp-" + std::to_string(::getpid()) + "-"
                              + std::to_string(counter++));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        Fail(requested, "cannot create a file in \"" + PathText(folder) + "\": " + SystemReason(errno));

    Descriptor out(fd);
    if (exists) {
        (void)::fchmod(out.get(), existing.st_mode & 07777);
        // Run by an administrator, keep the list its owner's.
        if (::geteuid() == 0)
            (void)::fchown(out.get(), existing.st_uid, existing.st_gid);
    }
    int error = WriteFlushClose(out, bytes, durability);
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail(requested, SystemReason(error));
    }
    // Make the rename itself durable; a failure here loses nothing.
    if (durability == Durability::Relaxed)
        return;
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
#endif
}

void WriteNewFile(const fs::path &file, std::string_view bytes)
{
#ifdef _WIN32
    std::error_code error;
    if (fs::exists(file, error))
        Fail(file, "the file exists");
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        out.close();
        fs::remove(file, error);
        Fail(file, "writing failed");
    }
#else
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail(file, SystemReason(errno));
    Descriptor out(fd);
    if (const int error = WriteFlushClose(out, bytes)) {
        ::unlink(file.c_str());
        Fail(file, SystemReason(error));
    }
#endif
}

} // namespace pellugo
