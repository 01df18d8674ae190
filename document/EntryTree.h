#pragma once
// The in-memory launch document: the entry tree of named items and the
// parallel list of item values. Entry i of ItemValues is the value of the
// item at absolute index i, its position in a pre-order walk of the tree.
// Every operation here keeps that invariant.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pellugo {

// Index failures name the index: "List index out of bounds (7)".
class IndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// What kind of XML node an item stands for. Commands only make elements; the
// other kinds come from files and are written back as the same kind of node,
// with the item's value as their content.
enum class NodeKind { Element, Text, CData, Comment, ProcessingInstruction };

class Item;

// An item's memory belongs to the tree that made it, which hands items out
// in blocks: letting one go ends it and frees nothing.
struct ItemRelease {
    void operator()(Item *item) const noexcept;
};
using ItemPtr = std::unique_ptr<Item, ItemRelease>;
// An item's children, or the root-level items, in order.
using ItemList = std::vector<ItemPtr>;

// One named item. Items hold no value of their own; EntryTree::value finds it.
class Item {
public:
    Item(const Item &) = delete;
    Item &operator=(const Item &) = delete;

    [[nodiscard]] const std::string &name() const { return *m_name; }
    [[nodiscard]] NodeKind kind() const { return m_kind; }
    [[nodiscard]] Item *parent() const { return m_parent; }
    [[nodiscard]] const ItemList &children() const { return m_children; }
    [[nodiscard]] bool hasChildren() const { return !m_children.empty(); }
    [[nodiscard]] Item *firstChild() const;
    [[nodiscard]] Item *lastChild() const;
    // Position among its siblings (root-level items count among the roots).
    [[nodiscard]] std::size_t row() const { return m_row; }
    // This item and every item below it.
    [[nodiscard]] std::size_t subtreeSize() const { return m_subtreeSize; }

private:
    friend class EntryTree;
    Item(const std::string &name, NodeKind kind, Item *parent, std::size_t row)
        : m_name(&name), m_parent(parent), m_row(static_cast<std::uint32_t>(row)), m_kind(kind) {}

    // A list holds hundreds of thousands of items and only a few names: the
    // name is the tree's one copy of it, and no item takes more room than it
    // needs (no list has four billion items).
    const std::string *m_name;
    Item *m_parent;
    ItemList m_children;
    std::uint32_t m_row;
    std::uint32_t m_subtreeSize = 1;
    NodeKind m_kind;
};

// The ordered list of item values. Kept in fixed-size chunks rather than
// one array: growing never copies the whole list, so a large list read in
// does not need room for its values twice over.
class ItemValues {
public:
    [[nodiscard]] std::size_t size() const { return m_values.size(); }
    [[nodiscard]] bool empty() const { return m_values.empty(); }
    // Throws IndexError when there is no entry at `index`.
    [[nodiscard]] const std::string &at(std::size_t index) const;
    // Replaces the entry at `index`; throws IndexError when there is none.
    void set(std::size_t index, std::string value);
    void append(std::string value) { m_values.push_back(std::move(value)); }
    // Removes `count` entries from `index` on; throws IndexError past the end.
    void erase(std::size_t index, std::size_t count = 1);
    void clear() { m_values.clear(); }

    [[nodiscard]] auto begin() const { return m_values.begin(); }
    [[nodiscard]] auto end() const { return m_values.end(); }

private:
    std::deque<std::string> m_values;
};

// An element's attribute, or a namespace it declares ("xmlns:p"), as written.
using Attribute = std::pair<std::string, std::string>;

class EntryTree {
public:
    EntryTree() = default;
    EntryTree(const EntryTree &) = delete;
    EntryTree &operator=(const EntryTree &) = delete;

    // Appends a new last root-level item and its value at the end of ItemValues.
    Item &appendRoot(std::string_view name, std::string value, NodeKind kind = NodeKind::Element);
    // Appends a new last child of `parent` and its value at the end of
    // ItemValues. Only allowed while the last item of the walk is `parent` or
    // lies below it, so that the new item is the last of the walk; throws
    // std::logic_error otherwise.
    Item &appendChild(Item &parent, std::string_view name, std::string value,
                      NodeKind kind = NodeKind::Element);
    // Removes `item` with everything below it, values first.
    void remove(Item &item);
    // Removes every item and every value.
    void clear();
    // Exchanges all items and values with `other`.
    void swap(EntryTree &other) noexcept;

    // The attributes an element was written with, in order; null for one
    // without any. Lists rarely have any: they are kept beside the items,
    // costing nothing where there are none, so that a save writes them back.
    [[nodiscard]] const std::vector<Attribute> *attributes(const Item &item) const;
    void setAttributes(const Item &item, std::vector<Attribute> attributes);

    // The value of `item`; throws IndexError when the lists are out of step.
    [[nodiscard]] const std::string &value(const Item &item) const;
    // Replaces the value of `item`; throws IndexError when the lists are out of step.
    void setValue(const Item &item, std::string value);

    [[nodiscard]] const ItemList &roots() const { return m_roots; }
    [[nodiscard]] Item *first() const { return m_roots.empty() ? nullptr : m_roots.front().get(); }
    // The item after `item` under the same parent (or among the roots), or null.
    [[nodiscard]] Item *nextSibling(const Item &item) const;
    // The item before `item` in the walk, or null for the first item.
    [[nodiscard]] Item *previousInWalk(const Item &item) const;
    // The last item of the walk, or null for an empty tree.
    [[nodiscard]] Item *lastInWalk() const;

    // Position of `item` in the pre-order walk of the whole tree, from 0.
    [[nodiscard]] std::size_t absoluteIndex(const Item &item) const;
    // The item at an absolute index; throws IndexError when there is none.
    [[nodiscard]] Item &itemAt(std::size_t index) const;

    // Number of items in the tree.
    [[nodiscard]] std::size_t size() const { return m_size; }
    // Grows whenever an item comes or goes, or a value or an element's
    // attributes change; setting what an item holds already leaves it. Two
    // equal revisions of one tree mean the same entries.
    [[nodiscard]] std::uint64_t revision() const { return m_revision; }
    [[nodiscard]] bool empty() const { return m_roots.empty(); }
    [[nodiscard]] const ItemValues &values() const { return m_values; }

    // Visits every item in walk order with its depth (0 for root-level items).
    template <typename Visit>
    void walk(Visit &&visit) const
    {
        for (const auto &root : m_roots)
            walkFrom(*root, 0, visit);
    }

private:
    template <typename Visit>
    static void walkFrom(const Item &item, std::size_t depth, Visit &visit)
    {
        visit(item, depth);
        for (const auto &child : item.m_children)
            walkFrom(*child, depth + 1, visit);
    }

    ItemList &siblingsOf(const Item &item);
    const ItemList &siblingsOf(const Item &item) const;
    // A new item, in the place of a removed one or in the last block.
    ItemPtr makeItem(const std::string &name, NodeKind kind, Item *parent, std::size_t row);

    // The one copy of each name the items use; a set's elements stay where
    // they are while it grows.
    const std::string &nameOf(std::string_view name)
    {
        const auto known = m_names.find(name);
        return known != m_names.end() ? *known : *m_names.emplace(name).first;
    }

    // Room for items, in blocks that grow to ItemsPerBlock as the tree
    // grows: one allocation for many items rather than one for each, and
    // nothing to free item by item. Declared first, so that it outlives
    // the items in it.
    struct alignas(Item) ItemRoom {
        unsigned char bytes[sizeof(Item)];
    };
    static constexpr std::size_t FirstBlock = 16;
    static constexpr std::size_t ItemsPerBlock = 4096;
    std::vector<std::unique_ptr<ItemRoom[]>> m_blocks;
    std::size_t m_lastBlockSize = 0;
    std::size_t m_usedInLastBlock = 0;
    // The places of removed items, taken again first.
    std::vector<ItemRoom *> m_freeRooms;

    ItemList m_roots;
    std::size_t m_size = 0;
    std::uint64_t m_revision = 0;
    ItemValues m_values;
    // Looks names up by a view of them, with no copy.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_set<std::string, NameHash, std::equal_to<>> m_names;
    std::unordered_map<const Item *, std::vector<Attribute>> m_attributes;
    // Where each of the first root-level items starts in the walk, filled
    // as absoluteIndex needs it: a list is mostly root-level blocks, and
    // counting every earlier one for each value would make reading all
    // values quadratic. Appending leaves it right; removing cuts it at
    // the removed item's root.
    mutable std::vector<std::size_t> m_rootStarts;
};

} // namespace pellugo
