#include "document/ListDiff.h"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>
#include <utility>

#include "document/AddonBlocks.h"
#include "document/Vocabulary.h"

namespace pellugo {

namespace {

// An item as it is compared: what pairs it, and its content.
struct Entry {
    bool attribute = false;
    NodeKind kind = NodeKind::Element;
    std::string name;
    std::string content;
};

using EntryKey = std::tuple<bool, NodeKind, std::string>;

EntryKey keyOf(const Entry &entry)
{
    return {entry.attribute, entry.kind, entry.name};
}

// The value of `item` and, for one with items below it, those items as
// markup, so that a change anywhere below is a change of the item.
std::string contentOf(const EntryTree &tree, const Item &item)
{
    std::string content = tree.value(item);
    for (const auto &child : item.children()) {
        const std::string inner = contentOf(tree, *child);
        switch (child->kind()) {
        case NodeKind::Element: content += "<" + child->name() + ">" + inner + "</" + child->name() + ">"; break;
        case NodeKind::Text: content += inner; break;
        case NodeKind::CData: content += "<![CDATA[" + inner + "]]>"; break;
        case NodeKind::Comment: content += "<!--" + inner + "-->"; break;
        case NodeKind::ProcessingInstruction: content += "<?" + child->name() + " " + inner + "?>"; break;
        }
    }
    return content;
}

Entry entryOf(const EntryTree &tree, const Item &item)
{
    return {false, item.kind(), item.name(), contentOf(tree, item)};
}

Entry entryOf(const OutsideNode &node)
{
    return {false, node.kind, node.kind == NodeKind::Comment ? "#comment" : node.name, node.value};
}

// Everything of a list outside its add-on blocks, in file order.
std::vector<Entry> headerOf(const ListVersion &list)
{
    std::vector<Entry> entries{{true, NodeKind::Element, "Type", list.values.DocTypeValue.str()},
                               {true, NodeKind::Element, "version", list.values.DocVersionValue.str()}};
    for (const OutsideNode &node : list.values.beforeRoot)
        entries.push_back(entryOf(node));
    for (const auto &root : list.tree.roots()) {
        if (!isAddonBlock(*root))
            entries.push_back(entryOf(list.tree, *root));
    }
    for (const OutsideNode &node : list.values.afterRoot)
        entries.push_back(entryOf(node));
    return entries;
}

std::vector<Entry> elementsOf(const EntryTree &tree, const Item &block)
{
    std::vector<Entry> entries;
    for (const auto &child : block.children())
        entries.push_back(entryOf(tree, *child));
    return entries;
}

// Pairs the n-th of each key in `before` with the n-th in `after`; returns,
// for each of `after`, the index of its partner in `before` or nothing.
template <typename Key>
std::vector<std::optional<std::size_t>> pairInOrder(const std::vector<Key> &before, const std::vector<Key> &after)
{
    std::map<Key, std::deque<std::size_t>> waiting;
    for (std::size_t at = 0; at < before.size(); ++at)
        waiting[before[at]].push_back(at);
    std::vector<std::optional<std::size_t>> partners;
    partners.reserve(after.size());
    for (const Key &key : after) {
        const auto found = waiting.find(key);
        if (found == waiting.end() || found->second.empty()) {
            partners.emplace_back();
            continue;
        }
        partners.emplace_back(found->second.front());
        found->second.pop_front();
    }
    return partners;
}

std::vector<ValueChange> compareEntries(const std::vector<Entry> &before, const std::vector<Entry> &after)
{
    std::vector<EntryKey> beforeKeys, afterKeys;
    for (const Entry &entry : before)
        beforeKeys.push_back(keyOf(entry));
    for (const Entry &entry : after)
        afterKeys.push_back(keyOf(entry));
    const std::vector<std::optional<std::size_t>> partners = pairInOrder(beforeKeys, afterKeys);

    std::vector<ValueChange> changes;
    std::vector<bool> paired(before.size(), false);
    for (std::size_t at = 0; at < after.size(); ++at) {
        const Entry &now = after[at];
        if (!partners[at]) {
            changes.push_back({now.attribute, now.kind, now.name, std::nullopt, now.content});
            continue;
        }
        paired[*partners[at]] = true;
        const Entry &was = before[*partners[at]];
        if (was.content != now.content)
            changes.push_back({now.attribute, now.kind, now.name, was.content, now.content});
    }
    for (std::size_t at = 0; at < before.size(); ++at) {
        if (!paired[at])
            changes.push_back({before[at].attribute, before[at].kind, before[at].name, before[at].content, std::nullopt});
    }
    return changes;
}

// What pairs a block: its Path as the simulator compares it; without one,
// its Name as written.
std::pair<bool, std::string> blockKey(const ListVersion &version, const Item &block)
{
    const EntryTree &tree = version.tree;
    if (version.programOf) {
        if (const std::optional<std::string> program = version.programOf(tree, block); program && !program->empty())
            return {true, pathKey(*program)};
    }
    if (const auto path = fieldValue(tree, block, AddonField::Path); path && !path->empty())
        return {true, pathKey(*path)};
    return {false, fieldValue(tree, block, AddonField::Name).value_or("")};
}

BlockPlace placeOf(const EntryTree &tree, const Item &block, std::size_t position)
{
    return {position, fieldValue(tree, block, AddonField::Name), fieldValue(tree, block, AddonField::Path)};
}

// The positions in `sequence` of one of its longest increasing runs (not
// necessarily adjacent), found as patience sorting finds it.
std::vector<bool> longestIncreasing(const std::vector<std::size_t> &sequence)
{
    std::vector<std::size_t> tails;  // index into sequence of each pile's top
    std::vector<std::optional<std::size_t>> previous(sequence.size());
    for (std::size_t at = 0; at < sequence.size(); ++at) {
        const auto pile = std::lower_bound(tails.begin(), tails.end(), sequence[at],
                                           [&](std::size_t top, std::size_t value) { return sequence[top] < value; });
        if (pile != tails.begin())
            previous[at] = *(pile - 1);
        if (pile == tails.end())
            tails.push_back(at);
        else
            *pile = at;
    }
    std::vector<bool> kept(sequence.size(), false);
    for (std::optional<std::size_t> at = tails.empty() ? std::nullopt : std::optional(tails.back()); at;
         at = previous[*at])
        kept[*at] = true;
    return kept;
}

} // namespace

ListDiff diffLists(const ListVersion &before, const ListVersion &after)
{
    ListDiff diff;
    diff.header = compareEntries(headerOf(before), headerOf(after));

    const auto blocksOf = [](const EntryTree &tree) {
        std::vector<const Item *> blocks;
        for (const std::size_t row : blockRows(tree))
            blocks.push_back(tree.roots()[row].get());
        return blocks;
    };
    const std::vector<const Item *> was = blocksOf(before.tree), now = blocksOf(after.tree);
    std::vector<std::pair<bool, std::string>> wasKeys, nowKeys;
    for (const Item *block : was)
        wasKeys.push_back(blockKey(before, *block));
    for (const Item *block : now)
        nowKeys.push_back(blockKey(after, *block));
    const std::vector<std::optional<std::size_t>> partners = pairInOrder(wasKeys, nowKeys);

    std::vector<bool> kept(was.size(), false);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (before, after), from 0
    for (std::size_t at = 0; at < now.size(); ++at) {
        const BlockPlace place = placeOf(after.tree, *now[at], at + 1);
        if (!partners[at]) {
            diff.added.push_back(place);
            continue;
        }
        const std::size_t partner = *partners[at];
        kept[partner] = true;
        pairs.emplace_back(partner, at);
        std::vector<ValueChange> elements =
            compareEntries(elementsOf(before.tree, *was[partner]), elementsOf(after.tree, *now[at]));
        if (!elements.empty())
            diff.changed.push_back({placeOf(before.tree, *was[partner], partner + 1), place, std::move(elements)});
    }
    for (std::size_t at = 0; at < was.size(); ++at) {
        if (!kept[at])
            diff.removed.push_back(placeOf(before.tree, *was[at], at + 1));
    }

    // The blocks in both, in their earlier order: those off the longest run
    // still in order are the ones that moved.
    std::vector<std::pair<std::size_t, std::size_t>> inEarlierOrder = pairs;
    std::sort(inEarlierOrder.begin(), inEarlierOrder.end());
    std::vector<std::size_t> laterPositions;
    for (const auto &[earlier, later] : inEarlierOrder)
        laterPositions.push_back(later);
    const std::vector<bool> inOrder = longestIncreasing(laterPositions);
    std::vector<std::pair<std::size_t, std::size_t>> moved;
    for (std::size_t at = 0; at < inEarlierOrder.size(); ++at) {
        if (!inOrder[at])
            moved.push_back(inEarlierOrder[at]);
    }
    std::sort(moved.begin(), moved.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    for (const auto &[earlier, later] : moved)
        diff.moved.push_back(
            {placeOf(before.tree, *was[earlier], earlier + 1), placeOf(after.tree, *now[later], later + 1), {}});
    return diff;
}

} // namespace pellugo
