#pragma once
// The add-on blocks of a list as the command line works on them: found by
// position, Name or Path, added, updated in place and changed element by
// element, with the elements named by the vocabulary's table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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

// setField for an element of any name, compared in any letter case. Returns
// whether a value changed or the element was added.
bool setElement(EntryTree &tree, std::size_t row, std::string_view name, const std::string &value);

// Appends a copy of `item` from `from`, with everything below it, to `to`:
// as the last child of `parent`, or as the last root-level item without one.
Item &appendCopy(EntryTree &to, Item *parent, const EntryTree &from, const Item &item);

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

// One element an update in place set to another value.
struct FieldChange {
    AddonField field;
    std::optional<std::string> before;  // nothing: the block had no such element
    std::string after;
};

// What adding a block did.
struct AddOutcome {
    std::size_t position = 0;  // the block's position from 1
    bool updated = false;      // a block with the same Path was updated in place
    std::vector<FieldChange> changes;  // what the update changed, in the order named
};

// Adds a block of a `mode` list holding `fresh` (the fields a new block
// holds take their new value unless given), or, when a block already has the
// same Path, sets in that block only `named`, the values the caller named,
// and keeps everything else it holds: a second add changes nothing, and an
// installer that adds its block again does not undo what the user set in it.
AddOutcome addOrUpdateBlock(EntryTree &tree, Mode mode, const std::vector<std::pair<AddonField, std::string>> &fresh,
                            const std::vector<std::pair<AddonField, std::string>> &named);

// What merging a block did to a list.
enum class MergeOutcome { Added, Updated, Unchanged };

// Merges the add-on block `block` of `from` into `tree` as addOrUpdateBlock
// does: a block of `tree` with the same Path (pathKey; the first one) takes
// the values of `block`'s elements that hold only a value, each set on its
// elements of that name or appended, and keeps everything else it holds;
// without one, or when `block` has no Path or an empty one, a copy of
// `block` as it is becomes the last block. Returns the block's position
// from 1 and what was done.
std::pair<std::size_t, MergeOutcome> mergeBlock(EntryTree &tree, const EntryTree &from, const Item &block);

// One block merged by mergeBlocks: its position from 1 among the list's
// blocks, its root row, and what was done.
struct BlockMerge {
    std::size_t position = 0;
    std::size_t row = 0;
    MergeOutcome outcome = MergeOutcome::Added;
};

// mergeBlock for every root-level add-on block of `from`, in order, in one
// pass: the list's Paths are indexed once, so that merging thousands of
// blocks takes time in proportion to them, not to their square. A later
// block with the Path of an earlier one updates it.
std::vector<BlockMerge> mergeBlocks(EntryTree &tree, const EntryTree &from);

} // namespace pellugo
