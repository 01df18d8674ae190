#pragma once
// The add-on blocks of a list as the command line works on them: found by
// position, Name or Path, added, updated in place and changed element by
// element, with the elements named by the vocabulary's table.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/EntryTree.h"
#include "document/Vocabulary.h"

namespace pellugo {

// The root rows of the add-on blocks, in order: block N is at rows[N - 1].
[[nodiscard]] std::vector<std::size_t> blockRows(const EntryTree &tree);

// The value of the block's last element `field`, as the editor labels a
// block by its last Name; nothing when it has none.
[[nodiscard]] std::optional<std::string> fieldValue(const EntryTree &tree, const Item &block, AddonField field);

// Sets every element `field` of the block at root row `row` to `value`; a
// block without one gets it as its last element.
void setField(EntryTree &tree, std::size_t row, AddonField field, const std::string &value);

// Which add-on blocks a command works on.
struct BlockSelector {
    enum class By { Name, Path, Index };
    By by = By::Name;
    std::string value;  // the Name as written, a Path in the list's form, or a position from 1
};

// The positions from 1 of the blocks `selector` picks: a Name as written, a
// Path compared as the simulator compares it (pathKey), a position that
// exists.
[[nodiscard]] std::vector<std::size_t> selectBlocks(const EntryTree &tree, const BlockSelector &selector);

// Adds a block of a `mode` list holding `values` (the fields a new block
// holds take their new value unless given), or, when a block already has the
// same Path, updates that block in place, so that adding twice changes
// nothing the second time. Returns the block's position from 1 and whether
// it was updated.
std::pair<std::size_t, bool> addOrUpdateBlock(EntryTree &tree, Mode mode,
                                              const std::vector<std::pair<AddonField, std::string>> &values);

} // namespace pellugo
