#pragma once
// Replacing a file so that readers see either the old bytes or the new ones.

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace pellugo {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How hard a write insists on reaching the disk before it returns.
enum class Durability {
    Flushed,  // flushed before the rename: the user's own file
    Relaxed,  // left to the system: a copy whose loss costs nothing
};

// Writes `bytes` to a temporary file beside `file` and renames it over
// `file`. A file without any write permission counts as read-only and is
// refused. On failure `file` is untouched, the temporary is gone, and
// FileWriteError names the file and the system's reason.
void WriteFileAtomically(const std::filesystem::path &file, std::string_view bytes,
                         Durability durability = Durability::Flushed);

// Creates `file` with `bytes`; never replaces an existing file (FileWriteError).
void WriteNewFile(const std::filesystem::path &file, std::string_view bytes);

} // namespace pellugo
