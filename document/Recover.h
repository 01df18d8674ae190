#pragma once
// Reading a damaged launch list as a person would repair it. Add-on
// installers often leave lists that are not well-formed: a block never
// closed, a lost start tag, a closing tag written with a backslash, blocks
// after the end of the list; a crash leaves zero bytes where text was lost,
// or a file that ends in the middle of a tag. The recovering reader knows
// which elements belong in an add-on block and keeps every value exactly as
// written; around local damage it keeps every block that is whole, and it
// invents nothing: no element from a tag cut off, no value cut short, no
// damaged block left with nothing to start a program by. It is used only
// after LoadTree has refused a file, and to place what check reports.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/EntryTree.h"
#include "document/RunValues.h"

namespace pellugo {

// One repair, in words a user understands: where (line and column from 1),
// what was wrong there and what was done about it.
struct Repair {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string problem;
    std::string action;

    // "problem; action"
    [[nodiscard]] std::string text() const { return action.empty() ? problem : problem + "; " + action; }
};

struct Recovery {
    // True when entries of a launch list were found; the tree then holds them.
    bool recovered = false;
    // Why nothing was recovered ("the file is empty", ...), when nothing was.
    std::string nothingFound;
    // What the bytes hold instead of a list, when nothing was recovered.
    enum class NoList { None, Empty, Blanks, Binary, TooDeep, OtherContent };
    NoList noList = NoList::None;
    // The header line, as LoadTree gives it, of a recovered list.
    std::string headerLine;
    // The repairs made, in file order.
    std::vector<Repair> repairs;
    // Where each item of the tree stands in the file, by absolute index, and
    // where the root element does (0 for a root the reader added).
    std::vector<std::pair<std::size_t, std::size_t>> itemPlaces;
    std::pair<std::size_t, std::size_t> rootPlace;
    std::string rootName;
};

// Reads launch-file bytes into `tree`, which it clears first, repairing the
// damage add-on installers leave. On success the document values take the
// root's Type and version (a missing one keeps its value) and the comments
// around the root. When the bytes hold nothing that looks like a launch list
// (binary data, an empty file, another XML format) the tree stays empty and
// `nothingFound` says why. Every recovered tree can be saved.
[[nodiscard]] Recovery recoverTree(EntryTree &tree, DocumentValues &values, std::string_view bytes);

// recoverTree over the bytes of `file`; throws LoadError when it cannot be read.
[[nodiscard]] Recovery recoverTreeFromFile(EntryTree &tree, DocumentValues &values,
                                           const std::filesystem::path &file);

// The names of the add-on blocks at the top of `tree`, in order: each
// block's Name value, or "" for a block without one.
[[nodiscard]] std::vector<std::string> addonNames(const EntryTree &tree);

} // namespace pellugo
