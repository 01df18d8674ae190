/*
 * Reads, changes, selects and merges the add-on blocks of a launch list held as an EntryTree. A
 * block is known by two numbers: its row among all roots, and its position from 1 among the blocks
 * alone, with blockRows leading from one to the other. Writing goes through setElement, which may
 * replace the whole tree, so code here keeps rows and not Item references across a write.
 * Selecting, adding and merging build on that and take the first block with the same path key as
 * the one to update.
 */
#include "document/AddonBlocks.h"

#include <algorithm>
#include <unordered_map>

#include "document/Text.h"

namespace pellugo {

// Copies depth first, each item before its children, so that appending is all it needs. The copy's
// address is used again after children were added below it, so items must stay in place while the
// tree grows.
Item &appendCopy(EntryTree &to, Item *parent, const EntryTree &from, const Item &item)
{
    Item &copy = parent ? to.appendChild(*parent, item.name(), from.value(item), item.kind())
                        : to.appendRoot(item.name(), from.value(item), item.kind());
    if (const std::vector<Attribute> *attributes = from.attributes(item))
        to.setAttributes(copy, *attributes);
    for (const auto &child : item.children())
        appendCopy(to, &copy, from, *child);
    return copy;
}

// Roots that are not blocks take up rows too: with a comment at row 0 and two blocks after it the
// result is {1, 2}, and position 1 is row 1.
std::vector<std::size_t> blockRows(const EntryTree &tree)
{
    std::vector<std::size_t> rows;
    for (const auto &root : tree.roots()) {
        if (root->kind() == NodeKind::Element && isAddonBlock(*root))
            rows.push_back(root->row());
    }
    return rows;
}

// The last of several elements with the name wins. A missing element gives nullopt, an empty one
// an empty string.
std::optional<std::string> fieldValue(const EntryTree &tree, const Item &block, AddonField field)
{
    const std::string lowerName = lowerAZ(addonElement(field).name);
    const Item *found = nullptr;
    for (const auto &child : block.children()) {
        if (child->kind() == NodeKind::Element && sameName(child->name(), lowerName))
            found = child.get();
    }
    return found ? std::optional<std::string>(tree.value(*found)) : std::nullopt;
}

void setField(EntryTree &tree, std::size_t row, AddonField field, const std::string &value)
{
    setElement(tree, row, addonElement(field).name, value);
}

// Sets every element of that name, so a block that holds it twice reads the same whichever is
// taken. True when a value differed or the element had to be added.
bool setElement(EntryTree &tree, std::size_t row, std::string_view name, const std::string &value)
{
    const std::string lowerName = lowerAZ(name);
    Item &block = *tree.roots()[row];
    bool found = false;
    bool changed = false;
    for (const auto &child : block.children()) {
        if (child->kind() == NodeKind::Element && sameName(child->name(), lowerName)) {
            // Compared before setValue overwrites the old value.
            changed = changed || tree.value(*child) != value;
            tree.setValue(*child, value);
            found = true;
        }
    }
    if (found)
        return changed;
    // Items are only ever appended at the end of the walk: a block further
    // up takes its new element in a copy of the tree.
    if (row + 1 == tree.roots().size()) {
        tree.appendChild(block, std::string(name), value);
        return true;
    }
    // Roots are copied in order, so every row number stays valid. The new element goes in right
    // after its block's children, before the next root is begun.
    EntryTree rebuilt;
    for (const auto &root : tree.roots()) {
        Item &copy = appendCopy(rebuilt, nullptr, tree, *root);
        if (root->row() == row)
            rebuilt.appendChild(copy, std::string(name), value);
    }
    // The old items now belong to rebuilt and end with it on return, so an Item reference taken
    // before the call must not be used afterwards.
    tree.swap(rebuilt);
    return true;
}

std::vector<std::size_t> selectBlocks(const EntryTree &tree, const BlockSelector &selector)
{
    const std::vector<std::size_t> rows = blockRows(tree);
    std::vector<std::size_t> picked;
    if (selector.by == BlockSelector::By::Index) {
        std::size_t position = 0;
        for (const char c : selector.value) {
            // Stopping once the number is past the last block also keeps long input from
            // overflowing. With 3 blocks, "1234" reaches 12 and is refused at the 3.
            if (c < '0' || c > '9' || position > rows.size())
                return {};
            position = position * 10 + static_cast<std::size_t>(c - '0');
        }
        // An empty text leaves 0 and so picks nothing, as "0" does.
        if (position >= 1 && position <= rows.size())
            picked.push_back(position);
        return picked;
    }
    // Names must match exactly, paths by their pathKey. A block that lacks the element matches
    // neither way, and several blocks may be picked.
    for (std::size_t position = 1; position <= rows.size(); ++position) {
        const Item &block = *tree.roots()[rows[position - 1]];
        if (selector.by == BlockSelector::By::Name) {
            if (fieldValue(tree, block, AddonField::Name) == selector.value)
                picked.push_back(position);
        } else if (const std::optional<std::string> path = fieldValue(tree, block, AddonField::Path);
                   path && pathKey(*path) == pathKey(selector.value)) {
            picked.push_back(position);
        }
    }
    return picked;
}

// A new block gets the values of `fresh`, an existing one only those of `named`, so what the
// caller did not name stays as it is.
AddOutcome addOrUpdateBlock(EntryTree &tree, Mode mode, const std::vector<std::pair<AddonField, std::string>> &fresh,
                            const std::vector<std::pair<AddonField, std::string>> &named)
{
    std::optional<std::string> path;
    for (const auto &[field, value] : named) {
        if (field == AddonField::Path)
            path = value;
    }
    const std::vector<std::size_t> rows = blockRows(tree);
    AddOutcome outcome;
    if (path) {
        const std::vector<std::size_t> same = selectBlocks(tree, {BlockSelector::By::Path, *path});
        if (!same.empty())
            outcome.position = same.front();
    }
    if (outcome.position == 0) {
        const std::size_t row = addAddonBlock(tree, mode).row();
        // rows was taken before the block was added, so its size is the old count.
        outcome.position = rows.size() + 1;
        for (const auto &[field, value] : fresh)
            setField(tree, row, field, value);
        return outcome;
    }
    outcome.updated = true;
    const std::size_t row = rows[outcome.position - 1];
    for (const auto &[field, value] : named) {
        // Looked up by row on each pass, because the setField before may have replaced the tree. A
        // missing element differs from an empty value, so naming "" still adds the element.
        std::optional<std::string> before = fieldValue(tree, *tree.roots()[row], field);
        if (before == value)
            continue;
        setField(tree, row, field, value);
        outcome.changes.push_back({field, std::move(before), value});
    }
    return outcome;
}

namespace {

// Sets the block at root row `row` to the values of `block`'s elements that
// hold only a value, each name once with the value it has last, in the order
// it first comes (a block that holds an element twice is set as it reads);
// true when something changed.
bool takeValues(EntryTree &tree, std::size_t row, const EntryTree &from, const Item &block)
{
    // Disabled True, Name X, Disabled False becomes Disabled False, Name X: the later value
    // replaces the earlier in its place.
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto &child : block.children()) {
        if (child->kind() != NodeKind::Element || child->hasChildren())
            continue;
        const std::string lowerName = lowerAZ(child->name());
        const auto known = std::find_if(values.begin(), values.end(), [&](const auto &each) {
            return lowerAZ(each.first) == lowerName;
        });
        if (known == values.end())
            values.emplace_back(child->name(), from.value(*child));
        else
            known->second = from.value(*child);
    }
    bool changed = false;
    // setElement stands first so that it runs for every value; after `changed ||` it would be
    // skipped once something had changed.
    for (const auto &[name, value] : values)
        changed = setElement(tree, row, name, value) || changed;
    return changed;
}

// The Path by which a merged block finds its like: an empty Path is every
// new block's and names no program to find again.
std::optional<std::string> mergeKey(const EntryTree &tree, const Item &block)
{
    const std::optional<std::string> path = fieldValue(tree, block, AddonField::Path);
    if (!path || path->empty())
        return std::nullopt;
    return pathKey(*path);
}

} // namespace

// Elements that only the existing block has are kept, since an update sets values and removes
// none.
std::pair<std::size_t, MergeOutcome> mergeBlock(EntryTree &tree, const EntryTree &from, const Item &block)
{
    const std::vector<std::size_t> rows = blockRows(tree);
    const std::optional<std::string> path = fieldValue(from, block, AddonField::Path);
    const std::vector<std::size_t> same = path && !path->empty()
        ? selectBlocks(tree, {BlockSelector::By::Path, *path})
        : std::vector<std::size_t>();
    if (same.empty()) {
        appendCopy(tree, nullptr, from, block);
        return {rows.size() + 1, MergeOutcome::Added};
    }
    const bool changed = takeValues(tree, rows[same.front() - 1], from, block);
    return {same.front(), changed ? MergeOutcome::Updated : MergeOutcome::Unchanged};
}

// Gives what mergeBlock would block by block, but looks paths up in a map instead of searching the
// tree each time. Each root of `from` is taken for a block, without a check of its kind.
std::vector<BlockMerge> mergeBlocks(EntryTree &tree, const EntryTree &from)
{
    std::vector<std::size_t> rows = blockRows(tree);
    // The first block of each Path, as selectBlocks would find it.
    std::unordered_map<std::string, std::size_t> byPath;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        // emplace leaves an existing key alone, so the first block of a path keeps its place.
        if (const std::optional<std::string> key = mergeKey(tree, *tree.roots()[rows[at]]))
            byPath.emplace(*key, at + 1);
    }
    std::vector<BlockMerge> merged;
    for (const auto &block : from.roots()) {
        const std::optional<std::string> key = mergeKey(from, *block);
        const auto same = key ? byPath.find(*key) : byPath.end();
        if (same == byPath.end()) {
            // The next root's row is the count before appending. It can differ from the position,
            // which is the size of rows after the push below.
            const std::size_t row = tree.roots().size();
            appendCopy(tree, nullptr, from, *block);
            rows.push_back(row);
            if (key)
                byPath.emplace(*key, rows.size());
            merged.push_back({rows.size(), row, MergeOutcome::Added});
            continue;
        }
        // Blocks added in this same call are found too: two with one new path, merged into a list
        // of 2, give position 3 Added and then position 3 Updated or Unchanged.
        const std::size_t row = rows[same->second - 1];
        const bool changed = takeValues(tree, row, from, *block);
        merged.push_back({same->second, row, changed ? MergeOutcome::Updated : MergeOutcome::Unchanged});
    }
    return merged;
}

} // namespace pellugo
