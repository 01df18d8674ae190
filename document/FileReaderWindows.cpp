#include "document/internal/FileReader.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace pellugo::readonly {

// The C runtime's descriptors say why in errno, as the other systems do.
int open(const std::filesystem::path &file)
{
    int descriptor = -1;
    const errno_t error = _wsopen_s(&descriptor, file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return descriptor;
}

Kind kindOf(int descriptor)
{
    struct _stat64 status {};
    if (_fstat64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return {};
    return {true, static_cast<std::uintmax_t>(status.st_size)};
}

std::ptrdiff_t read(int descriptor, char *buffer, std::size_t capacity)
{
    // One call reads at most INT_MAX bytes.
    return _read(descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, INT_MAX)));
}

void close(int descriptor)
{
    _close(descriptor);
}

} // namespace pellugo::readonly
