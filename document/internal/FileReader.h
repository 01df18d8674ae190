#pragma once
// Reading a file in pieces, for the loader and the side copies.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace pellugo {

// A file opened for reading in pieces; failures are LoadErrors naming it.
// Only a regular file (or a link to one) is opened: anything else is
// refused at once as "not a regular file", and one larger than MaxListBytes
// as too large, before anything is read.
class FileReader {
public:
    explicit FileReader(const std::filesystem::path &file);
    // The same, for a file whose `status` the caller has just looked up.
    FileReader(const std::filesystem::path &file, const std::filesystem::file_status &status);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Fills `buffer` with up to `capacity` bytes; fewer means the end.
    std::size_t read(char *buffer, std::size_t capacity);

    // The file's size as the file system gave it when it was opened.
    [[nodiscard]] std::uintmax_t size() const { return m_size; }

    // Reads the rest of the file, handing each piece to `take` in order.
    void readPieces(const std::function<void(std::string_view)> &take);

    // Reads all of `file`, handing each piece to `take` in order.
    static void readPieces(const std::filesystem::path &file, const std::function<void(std::string_view)> &take)
    {
        FileReader(file).readPieces(take);
    }

private:
    std::filesystem::path m_file;
    int m_descriptor = -1;
    std::uintmax_t m_read = 0;
    std::uintmax_t m_size = 0;  // as the file system gave it when opened
};

// Each system's half of the reader: a descriptor opened for reading, never
// handed to a child process, and what the opened file is.
namespace readonly {

// The descriptor, or -1 with errno saying why.
[[nodiscard]] int open(const std::filesystem::path &file);

// Whether the opened file is a regular one, and its size then.
struct Kind {
    bool regular = false;
    std::uintmax_t size = 0;
};
[[nodiscard]] Kind kindOf(int descriptor);

// Up to `capacity` bytes (perhaps fewer before the end), 0 at the end, or -1
// with errno saying why.
[[nodiscard]] std::ptrdiff_t read(int descriptor, char *buffer, std::size_t capacity);

void close(int descriptor);

} // namespace readonly

// True when the first bytes of `file` name the launch list's root, in one or
// two bytes a character: enough to tell a copy of a list, or an unfinished
// one, from another file of such a name.
[[nodiscard]] bool holdsLaunchListRoot(const std::filesystem::path &file);

} // namespace pellugo
