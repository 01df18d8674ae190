#include "document/internal/FileReader.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellugo::readonly {

// Not blocking: a FIFO put at the name after it was looked at opens at once
// and is then refused, instead of waiting for a writer.
int open(const std::filesystem::path &file)
{
    int descriptor = -1;
    do {
        descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

Kind kindOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {true, static_cast<std::uintmax_t>(status.st_size)};
}

std::ptrdiff_t read(int descriptor, char *buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t length = ::read(descriptor, buffer, capacity);
        if (length >= 0 || errno != EINTR)
            return length;
    }
}

void close(int descriptor)
{
    ::close(descriptor);
}

} // namespace pellugo::readonly
