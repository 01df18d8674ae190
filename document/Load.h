#pragma once
// Reading a launch file into the entry tree. Reading writes nothing: the
// side copies a load may call for are SideCopies.h's, and what the editor
// does with a file that cannot be read is the opening policy's.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document/EntryTree.h"
#include "document/LoadError.h"
#include "document/RunValues.h"

namespace pellugo {

// The most a list, a copy kept of one or a text of add-on blocks may hold:
// far more than any launch list, and little enough that a file that is no
// list (a disk image, a device) is refused before it is read, not after it
// has filled the memory.
inline constexpr std::uintmax_t MaxListBytes = 64 * 1024 * 1024;

// Why a file of `size` bytes is not read: "is 1.5 GB, more than ...";
// without a size, for a stream that went on past MaxListBytes.
[[nodiscard]] std::string tooLargeReason(std::optional<std::uintmax_t> size = std::nullopt);

// The header line of a loaded list: root name, "  Type=", DocTypeValue,
// "  Version=", DocVersionValue.
[[nodiscard]] std::string headerLine(std::string_view rootName, const DocumentValues &values);

// Reads `file` into `tree`, which it clears first. On success DocTypeValue
// and DocVersionValue take the root's attributes (a missing one keeps its
// value), LaunchFileName takes the file's path, and the header line is
// returned. Throws LoadError, with the tree empty and the values unchanged,
// when the file cannot be read or is not a readable launch file.
std::string LoadTree(EntryTree &tree, DocumentValues &values, const std::filesystem::path &file);
// The same, for a file whose `status` the caller has just looked up.
std::string LoadTree(EntryTree &tree, DocumentValues &values, const std::filesystem::path &file,
                     const std::filesystem::file_status &status);

// LoadTree over bytes in memory, touching no file and leaving LaunchFileName
// alone; `name` names the text in errors.
std::string loadTreeFromText(EntryTree &tree, DocumentValues &values, std::string_view bytes,
                             const std::string &name);

} // namespace pellugo
