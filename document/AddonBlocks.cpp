#include "document/AddonBlocks.h"

#include "document/Text.h"

namespace pellugo {

namespace {

std::string lowerNameOf(AddonField field)
{
    return lowerAZ(addonElement(field).name);
}

// Appends a copy of `item` and everything below it to `to`, under `parent`
// or among the roots.
Item &copyInto(EntryTree &to, Item *parent, const EntryTree &from, const Item &item)
{
    Item &copy = parent ? to.appendChild(*parent, item.name(), from.value(item), item.kind())
                        : to.appendRoot(item.name(), from.value(item), item.kind());
    for (const auto &child : item.children())
        copyInto(to, &copy, from, *child);
    return copy;
}

} // namespace

std::vector<std::size_t> blockRows(const EntryTree &tree)
{
    std::vector<std::size_t> rows;
    for (const auto &root : tree.roots()) {
        if (root->kind() == NodeKind::Element && isAddonBlock(*root))
            rows.push_back(root->row());
    }
    return rows;
}

std::optional<std::string> fieldValue(const EntryTree &tree, const Item &block, AddonField field)
{
    const std::string lowerName = lowerNameOf(field);
    const Item *found = nullptr;
    for (const auto &child : block.children()) {
        if (child->kind() == NodeKind::Element && sameName(child->name(), lowerName))
            found = child.get();
    }
    return found ? std::optional<std::string>(tree.value(*found)) : std::nullopt;
}

void setField(EntryTree &tree, std::size_t row, AddonField field, const std::string &value)
{
    const AddonElement &element = addonElement(field);
    const std::string lowerName = lowerNameOf(field);
    Item &block = *tree.roots()[row];
    bool found = false;
    for (const auto &child : block.children()) {
        if (child->kind() == NodeKind::Element && sameName(child->name(), lowerName)) {
            tree.setValue(*child, value);
            found = true;
        }
    }
    if (found)
        return;
    // Items are only ever appended at the end of the walk: a block further
    // up takes its new element in a copy of the tree.
    if (row + 1 == tree.roots().size()) {
        tree.appendChild(block, std::string(element.name), value);
        return;
    }
    EntryTree rebuilt;
    for (const auto &root : tree.roots()) {
        Item &copy = copyInto(rebuilt, nullptr, tree, *root);
        if (root->row() == row)
            rebuilt.appendChild(copy, std::string(element.name), value);
    }
    tree.swap(rebuilt);
}

std::vector<std::size_t> selectBlocks(const EntryTree &tree, const BlockSelector &selector)
{
    const std::vector<std::size_t> rows = blockRows(tree);
    std::vector<std::size_t> picked;
    if (selector.by == BlockSelector::By::Index) {
        std::size_t position = 0;
        for (const char c : selector.value) {
            if (c < '0' || c > '9' || position > rows.size())
                return {};
            position = position * 10 + static_cast<std::size_t>(c - '0');
        }
        if (position >= 1 && position <= rows.size())
            picked.push_back(position);
        return picked;
    }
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

std::pair<std::size_t, bool> addOrUpdateBlock(EntryTree &tree, Mode mode,
                                              const std::vector<std::pair<AddonField, std::string>> &values)
{
    std::optional<std::string> path;
    for (const auto &[field, value] : values) {
        if (field == AddonField::Path)
            path = value;
    }
    const std::vector<std::size_t> rows = blockRows(tree);
    std::size_t position = 0;
    if (path) {
        const std::vector<std::size_t> same = selectBlocks(tree, {BlockSelector::By::Path, *path});
        if (!same.empty())
            position = same.front();
    }
    const bool update = position > 0;
    const std::size_t row = update ? rows[position - 1] : addAddonBlock(tree, mode).row();
    if (!update)
        position = rows.size() + 1;
    for (const auto &[field, value] : values)
        setField(tree, row, field, value);
    return {position, update};
}

} // namespace pellugo
