#include "document/EntryTree.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace pellugo {

namespace {

[[noreturn]] void throwListIndex(std::size_t index)
{
    throw IndexError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

void ItemRelease::operator()(Item *item) const noexcept
{
    item->~Item();
}

Item *Item::firstChild() const
{
    return m_children.empty() ? nullptr : m_children.front().get();
}

Item *Item::lastChild() const
{
    return m_children.empty() ? nullptr : m_children.back().get();
}

const std::string &ItemValues::at(std::size_t index) const
{
    if (index >= m_values.size())
        throwListIndex(index);
    return m_values[index];
}

void ItemValues::set(std::size_t index, std::string value)
{
    if (index >= m_values.size())
        throwListIndex(index);
    m_values[index] = std::move(value);
}

void ItemValues::erase(std::size_t index, std::size_t count)
{
    if (count == 0)
        return;
    if (index >= m_values.size())
        throwListIndex(index);
    if (count > m_values.size() - index)
        throwListIndex(m_values.size());
    const auto first = m_values.begin() + static_cast<std::ptrdiff_t>(index);
    m_values.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

ItemPtr EntryTree::makeItem(const std::string &name, NodeKind kind, Item *parent, std::size_t row)
{
    ItemRoom *room = nullptr;
    if (!m_freeRooms.empty()) {
        room = m_freeRooms.back();
        m_freeRooms.pop_back();
    } else {
        if (m_usedInLastBlock == m_lastBlockSize) {
            const std::size_t size = m_blocks.empty() ? FirstBlock : std::min(2 * m_lastBlockSize, ItemsPerBlock);
            m_blocks.push_back(std::make_unique_for_overwrite<ItemRoom[]>(size));
            m_lastBlockSize = size;
            m_usedInLastBlock = 0;
        }
        room = &m_blocks.back()[m_usedInLastBlock++];
    }
    return ItemPtr(::new (static_cast<void *>(room->bytes)) Item(name, kind, parent, row));
}

Item &EntryTree::appendRoot(std::string_view name, std::string value, NodeKind kind)
{
    ItemPtr item = makeItem(nameOf(name), kind, nullptr, m_roots.size());
    m_roots.push_back(std::move(item));
    m_values.append(std::move(value));
    ++m_size;
    ++m_revision;
    return *m_roots.back();
}

Item &EntryTree::appendChild(Item &parent, std::string_view name, std::string value, NodeKind kind)
{
    // The new child must become the last item of the walk, or its value would
    // land at the wrong position of ItemValues.
    const Item *last = lastInWalk();
    while (last && last != &parent)
        last = last->m_parent;
    if (!last)
        throw std::logic_error("a child may only be appended below the last item of the tree");

    ItemPtr item = makeItem(nameOf(name), kind, &parent, parent.m_children.size());
    // An element with children mostly has a handful: room for them at once,
    // rather than growing one by one.
    if (parent.m_children.empty())
        parent.m_children.reserve(8);
    parent.m_children.push_back(std::move(item));
    for (Item *up = &parent; up; up = up->m_parent)
        ++up->m_subtreeSize;
    m_values.append(std::move(value));
    ++m_size;
    ++m_revision;
    return *parent.m_children.back();
}

void EntryTree::remove(Item &item)
{
    // Their places are taken again once they are gone.
    std::vector<ItemRoom *> rooms;
    rooms.reserve(item.m_subtreeSize);
    auto forget = [&](const Item &gone, std::size_t) {
        if (!m_attributes.empty())
            m_attributes.erase(&gone);
        rooms.push_back(reinterpret_cast<ItemRoom *>(const_cast<Item *>(&gone)));
    };
    walkFrom(item, 0, forget);
    const std::size_t removed = item.m_subtreeSize;
    m_values.erase(absoluteIndex(item), removed);

    const Item *root = &item;
    while (root->m_parent)
        root = root->m_parent;
    m_rootStarts.resize(std::min<std::size_t>(m_rootStarts.size(), root == &item ? root->m_row : root->m_row + 1));

    for (Item *up = item.m_parent; up; up = up->m_parent)
        up->m_subtreeSize -= static_cast<std::uint32_t>(removed);
    auto &siblings = siblingsOf(item);
    const std::size_t row = item.m_row;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
    for (std::size_t i = row; i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<std::uint32_t>(i);
    m_size -= removed;
    ++m_revision;
    m_freeRooms.insert(m_freeRooms.end(), rooms.begin(), rooms.end());
}

void EntryTree::swap(EntryTree &other) noexcept
{
    m_blocks.swap(other.m_blocks);
    std::swap(m_lastBlockSize, other.m_lastBlockSize);
    std::swap(m_usedInLastBlock, other.m_usedInLastBlock);
    m_freeRooms.swap(other.m_freeRooms);
    m_roots.swap(other.m_roots);
    std::swap(m_size, other.m_size);
    std::swap(m_values, other.m_values);
    m_names.swap(other.m_names);
    m_rootStarts.swap(other.m_rootStarts);
    m_attributes.swap(other.m_attributes);
    // Each tree holds other entries now, and neither may come back to a
    // revision it had before.
    m_revision = other.m_revision = std::max(m_revision, other.m_revision) + 1;
}

void EntryTree::clear()
{
    m_roots.clear();
    m_blocks.clear();
    m_lastBlockSize = 0;
    m_usedInLastBlock = 0;
    m_freeRooms.clear();
    m_values.clear();
    m_names.clear();
    m_rootStarts.clear();
    m_attributes.clear();
    m_size = 0;
    ++m_revision;
}

const std::vector<Attribute> *EntryTree::attributes(const Item &item) const
{
    if (m_attributes.empty())
        return nullptr;
    const auto found = m_attributes.find(&item);
    return found == m_attributes.end() ? nullptr : &found->second;
}

void EntryTree::setAttributes(const Item &item, std::vector<Attribute> attributes)
{
    const std::vector<Attribute> *held = this->attributes(item);
    if (held ? *held == attributes : attributes.empty())
        return;
    ++m_revision;
    if (attributes.empty())
        m_attributes.erase(&item);
    else
        m_attributes[&item] = std::move(attributes);
}

const std::string &EntryTree::value(const Item &item) const
{
    return m_values.at(absoluteIndex(item));
}

void EntryTree::setValue(const Item &item, std::string value)
{
    const std::size_t index = absoluteIndex(item);
    if (m_values.at(index) == value)
        return;
    m_values.set(index, std::move(value));
    ++m_revision;
}

Item *EntryTree::nextSibling(const Item &item) const
{
    const auto &siblings = siblingsOf(item);
    return item.m_row + 1 < siblings.size() ? siblings[item.m_row + 1].get() : nullptr;
}

Item *EntryTree::previousInWalk(const Item &item) const
{
    if (item.m_row == 0)
        return item.m_parent;
    Item *before = siblingsOf(item)[item.m_row - 1].get();
    while (before->hasChildren())
        before = before->m_children.back().get();
    return before;
}

Item *EntryTree::lastInWalk() const
{
    Item *last = m_roots.empty() ? nullptr : m_roots.back().get();
    while (last && last->hasChildren())
        last = last->m_children.back().get();
    return last;
}

std::size_t EntryTree::absoluteIndex(const Item &item) const
{
    // Loading and appending work at the end of the walk; answer that at once.
    if (&item == lastInWalk())
        return m_size - 1;
    // Everything before an item in the walk: the whole subtrees of its earlier
    // siblings, then its parent, and the same again one level up; where its
    // root-level item starts comes from m_rootStarts.
    std::size_t index = 0;
    const Item *node = &item;
    for (; node->m_parent; node = node->m_parent) {
        const auto &siblings = node->m_parent->m_children;
        for (std::size_t i = 0; i < node->m_row; ++i)
            index += siblings[i]->m_subtreeSize;
        ++index;
    }
    while (m_rootStarts.size() <= node->m_row) {
        const std::size_t known = m_rootStarts.size();
        m_rootStarts.push_back(known == 0 ? 0 : m_rootStarts.back() + m_roots[known - 1]->m_subtreeSize);
    }
    return index + m_rootStarts[node->m_row];
}

Item &EntryTree::itemAt(std::size_t index) const
{
    if (index >= m_size)
        throw IndexError("Tree view index out of bounds (" + std::to_string(index) + ")");
    const ItemList *level = &m_roots;
    for (;;) {
        for (const auto &candidate : *level) {
            if (index >= candidate->m_subtreeSize) {
                index -= candidate->m_subtreeSize;
                continue;
            }
            if (index == 0)
                return *candidate;
            --index;
            level = &candidate->m_children;
            break;
        }
    }
}

ItemList &EntryTree::siblingsOf(const Item &item)
{
    return item.m_parent ? item.m_parent->m_children : m_roots;
}

const ItemList &EntryTree::siblingsOf(const Item &item) const
{
    return item.m_parent ? item.m_parent->m_children : m_roots;
}

} // namespace pellugo
