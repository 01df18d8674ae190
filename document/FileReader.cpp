#include "document/internal/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "document/Load.h"
#include "document/Utf8.h"

namespace pellugo {

namespace {

std::filesystem::file_status statusOf(const std::filesystem::path &file)
{
    std::error_code ignored;
    return std::filesystem::status(file, ignored);
}

} // namespace

// Opening a pipe waits for a writer and a device may never end; a stat
// answers at once. A link counts as the file it points to.
FileReader::FileReader(const std::filesystem::path &file) : FileReader(file, statusOf(file)) {}

FileReader::FileReader(const std::filesystem::path &file, const std::filesystem::file_status &status) : m_file(file)
{
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw LoadError(pathText(file), 0, 0, "not a regular file");
    errno = 0;
    m_descriptor = readonly::open(file);
    if (m_descriptor < 0) {
        const int error = errno;
        throw LoadError(pathText(file), 0, 0,
                        "cannot be opened: "
                            + (error ? std::generic_category().message(error) : std::string("unknown reason")));
    }
    // What was opened is what counts: the name may have been given to
    // another file since it was looked at.
    const readonly::Kind kind = readonly::kindOf(m_descriptor);
    if (!kind.regular) {
        readonly::close(m_descriptor);
        throw LoadError(pathText(file), 0, 0, "not a regular file");
    }
    if (kind.size > MaxListBytes) {
        readonly::close(m_descriptor);
        throw LoadError(pathText(file), 0, 0, tooLargeReason(kind.size));
    }
    m_size = kind.size;
}

FileReader::~FileReader()
{
    readonly::close(m_descriptor);
}

std::size_t FileReader::read(char *buffer, std::size_t capacity)
{
    std::size_t length = 0;
    while (length < capacity) {
        const std::ptrdiff_t piece = readonly::read(m_descriptor, buffer + length, capacity - length);
        if (piece < 0)
            throw LoadError(pathText(m_file), 0, 0, "cannot be read");
        if (piece == 0)
            break;
        length += static_cast<std::size_t>(piece);
    }
    // A file that grows while it is read is bounded all the same.
    m_read += length;
    if (m_read > MaxListBytes)
        throw LoadError(pathText(m_file), 0, 0, tooLargeReason());
    return length;
}

void FileReader::readPieces(const std::function<void(std::string_view)> &take)
{
    // A list of a few blocks gets a buffer of its size (and one byte more,
    // to find the end in one read), not 256 KiB to be cleared and mapped.
    constexpr std::uintmax_t Most = 256 * 1024;
    const auto size = static_cast<std::size_t>(std::clamp<std::uintmax_t>(m_size + 1, 4096, Most));
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    for (;;) {
        const std::size_t length = read(buffer.get(), size);
        take(std::string_view(buffer.get(), length));
        if (length < size)
            return;
    }
}

bool holdsLaunchListRoot(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string start(4096, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    std::string narrow;
    for (const char c : start) {
        if (c != '\0')
            narrow += c;
    }
    return narrow.find("SimBase.Document") != std::string::npos;
}

} // namespace pellugo
