#pragma once
// What every verb that writes a launch list does as the editor does: the
// layout on standard output, the check that no other program changed the
// file meanwhile, the recovery of a damaged list and the copy of its damaged
// original.

#include <filesystem>
#include <ostream>
#include <string>

#include "document/EntryTree.h"
#include "document/FileStamp.h"
#include "document/RunValues.h"

namespace pellugo {

// `text` as a tab-separated field: "\", tab, CR and LF written as "\\",
// "\t", "\r" and "\n".
[[nodiscard]] std::string escaped(const std::string &text);

// Writes the bytes a save of `tree` would write to `out`; throws
// std::runtime_error when `out` cannot take them.
void printLayout(const EntryTree &tree, const DocumentValues &values, std::ostream &out);

// True, after saying so on `err`, when another program changed `file` since
// it held `read`.
// True when `target` names the list `file` itself (both UTF-8), written in
// place.
[[nodiscard]] bool sameFile(const std::string &file, const std::string &target);

bool changedSinceRead(const std::string &file, const FileStamp &read, std::ostream &err);

// Reads the damaged `file` with the recovering reader into `tree` and
// `values` and prints each repair as "FILE:LINE:COLUMN: repaired: text" on
// `report`. Returns false, after saying why on `err`, when nothing could be
// recovered. Throws LoadError when the file cannot be read.
bool recoverDamaged(const std::string &file, EntryTree &tree, DocumentValues &values, std::ostream &report,
                    std::ostream &err);

// Keeps the damaged original of `file` byte for byte beside it before the
// repaired list replaces it, and says where on `report`.
void keepDamagedOriginal(const std::string &file, std::ostream &report);

// True for a LoadError reason that says the file could not be read at all,
// rather than what is wrong inside it.
[[nodiscard]] bool cannotBeRead(const std::string &reason);

} // namespace pellugo
