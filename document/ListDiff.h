#pragma once
// What changed between two versions of a launch list, add-on block by
// add-on block: the blocks that went and came, the elements that changed
// inside a block, the blocks that changed places, and the changes outside
// the blocks (the root's Type and version, Descr, Filename, comments...).
//
// A block is the same block in both versions when its Path names the same
// program as the simulator compares Paths (pathKey). A block without a Path
// (or with an empty one) is the same block as one without a Path and with
// the same Name as written; blocks with neither pair with each other. Where
// several blocks share a key, the first of one version pairs with the first
// of the other, and so on: a block that is there twice now and was once
// before is one block kept and one added. Inside a block, and outside the
// blocks, items pair the same way by their name as written.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/EntryTree.h"
#include "document/RunValues.h"

namespace pellugo {

// One version of a list.
struct ListVersion {
    const EntryTree &tree;
    const DocumentValues &values;
    // The program a block starts when its Path names another program that
    // starts it (a starter); null, or nothing for a block: its Path. A block
    // pairs by that program, as the simulator's start of it is that program's.
    std::function<std::optional<std::string>(const EntryTree &, const Item &)> programOf = {};
};

// An item whose value differs, or that is in one version only (nothing on
// the side that lacks it).
struct ValueChange {
    bool attribute = false;  // the root's Type or version
    NodeKind kind = NodeKind::Element;
    std::string name;  // as written; a comment's is "#comment"
    std::optional<std::string> before;
    std::optional<std::string> after;
    friend bool operator==(const ValueChange &, const ValueChange &) = default;
};

// An add-on block where it stands in one version.
struct BlockPlace {
    std::size_t position = 0;  // among the blocks, from 1, as `list` counts them
    std::optional<std::string> name;  // its last Name, as the editor labels it
    std::optional<std::string> path;  // its last Path
    friend bool operator==(const BlockPlace &, const BlockPlace &) = default;
};

// A block found in both versions.
struct BlockChange {
    BlockPlace before;
    BlockPlace after;
    std::vector<ValueChange> elements;  // empty for a block that only moved
    friend bool operator==(const BlockChange &, const BlockChange &) = default;
};

struct ListDiff {
    // Outside the blocks: the root's attributes, then the other items in the
    // later version's order, then those gone.
    std::vector<ValueChange> header;
    std::vector<BlockPlace> removed;  // as they stood before, in order
    std::vector<BlockPlace> added;    // as they stand now, in order
    std::vector<BlockChange> changed;  // whose items differ, in the later order
    // Whose place among the blocks in both versions changed: the fewest
    // blocks that, taken out and put back, turn the one order into the
    // other. A block added in front of others moves none of them.
    std::vector<BlockChange> moved;

    [[nodiscard]] bool empty() const
    {
        return header.empty() && removed.empty() && added.empty() && changed.empty() && moved.empty();
    }
};

// The differences from `before` to `after`.
[[nodiscard]] ListDiff diffLists(const ListVersion &before, const ListVersion &after);

} // namespace pellugo
