#include <gtest/gtest.h>

#include "document/EntryTree.h"
#include "document/Vocabulary.h"
#include "document/tests/support/FindItem.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// Every item's value is the entry at its absolute index, and the walk
// finds every item at its index.
void expectParallel(const EntryTree &tree)
{
    ASSERT_EQ(tree.size(), tree.values().size());
    std::size_t index = 0;
    tree.walk([&](const Item &item, std::size_t) {
        EXPECT_EQ(tree.absoluteIndex(item), index);
        EXPECT_EQ(&tree.itemAt(index), &item);
        ++index;
    });
    EXPECT_EQ(index, tree.size());
}

TEST(EntryTree, EmptyTreeHasNoItemAtIndexZero)
{
    EntryTree tree;
    EXPECT_THROW((void)tree.itemAt(0), IndexError);
    Item &first = tree.appendRoot("Descr", "Launch");
    EXPECT_EQ(tree.absoluteIndex(first), 0u);
    EXPECT_EQ(tree.value(first), "Launch");
}

struct NewBlockCase : TableRow {
    Mode mode;
    const char *launchFile;
    const char *tree;
};

class HeaderAndAddonBlock : public testing::TestWithParam<NewBlockCase> {};

TEST_P(HeaderAndAddonBlock, GiveTheirValuesInWalkOrder)
{
    const NewBlockCase &row = GetParam();
    EntryTree tree;
    addHeaderBlock(tree, row.launchFile);
    Item &block = addAddonBlock(tree, row.mode);

    EXPECT_EQ(dump(tree), row.tree);
    EXPECT_EQ(tree.absoluteIndex(block), 4u);
    EXPECT_EQ(tree.absoluteIndex(*block.lastChild()), tree.size() - 1);
    expectParallel(tree);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HeaderAndAddonBlock,
    testing::Values(NewBlockCase{"ExeEndsWithTheConsole", Mode::Exe, "exe.xml",
                                 "Descr=Launch\nFilename=exe.xml\nDisabled=False\nLaunch.ManualLoad=False\n"
                                 "Launch.Addon=\n  Disabled=True\n  ManualLoad=False\n  Name=AddOn\n  Path=\n"
                                 "  CommandLine=\n  NewConsole=True\n"},
                    NewBlockCase{"DllEndsWithThePath", Mode::Dll, "dll.xml",
                                 "Descr=Launch\nFilename=dll.xml\nDisabled=False\nLaunch.ManualLoad=False\n"
                                 "Launch.Addon=\n  Disabled=True\n  ManualLoad=False\n  Name=AddOn\n  Path=\n"}),
    RowLabel());

TEST(EntryTree, DeletingTheFirstBlockMovesTheSecondBlockUp)
{
    for (const auto &[mode, blockSize] : {std::pair{Mode::Exe, 7u}, std::pair{Mode::Dll, 5u}}) {
        EntryTree tree;
        addHeaderBlock(tree, "exe.xml");
        Item &first = addAddonBlock(tree, mode);
        Item &second = addAddonBlock(tree, mode);
        const Item &name = findItem(tree, "Launch.Addon[2]/Name");
        tree.setValue(name, "Second");
        const std::size_t before = tree.absoluteIndex(name);

        tree.remove(first);

        EXPECT_EQ(tree.absoluteIndex(name), before - blockSize);
        EXPECT_EQ(tree.values().at(tree.absoluteIndex(name)), "Second");
        EXPECT_EQ(second.row(), 4u);
        expectParallel(tree);
    }
}

TEST(EntryTree, DeletingRemovesTheValuesOfGrandchildren)
{
    EntryTree tree;
    tree.appendRoot("Before", "b");
    Item &block = tree.appendRoot("Launch.Addon", "");
    tree.appendChild(block, "Name", "n");
    Item &group = tree.appendChild(block, "Group", "");
    tree.appendChild(group, "Inner", "i1");
    tree.appendChild(group, "Inner", "i2");
    tree.appendRoot("After", "a");

    tree.remove(block);

    EXPECT_EQ(dump(tree), "Before=b\nAfter=a\n");
    expectParallel(tree);
}

// Every position asked for before a change is right after it: removing an
// item inside an early block, a whole block, appending, swapping trees.
TEST(EntryTree, PositionsStayRightThroughEveryChange)
{
    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    for (int i = 0; i < 4; ++i)
        addAddonBlock(tree, Mode::Exe);
    expectParallel(tree);

    tree.remove(*tree.roots()[4]->children()[3]);  // the first block's Path
    expectParallel(tree);
    tree.remove(*tree.roots()[5]);                 // the second block
    expectParallel(tree);
    Item &last = addAddonBlock(tree, Mode::Dll);
    tree.appendChild(last, "Extra", "x");
    expectParallel(tree);
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon[4]/Extra")), "x");

    EntryTree other;
    other.appendRoot("Only", "o");
    EXPECT_EQ(other.absoluteIndex(*other.first()), 0u);
    tree.swap(other);
    expectParallel(tree);
    expectParallel(other);
    tree.remove(*tree.first());
    tree.appendRoot("Again", "a");
    expectParallel(tree);
}

// A tree larger than its small blocks takes its items from large ones; they
// hold their items through removals, reuse, a swap and a clear.
TEST(EntryTree, ALargeTreeKeepsItsItemsAcrossItsBlocks)
{
    EntryTree tree;
    for (int i = 0; i < 12000; ++i)
        addAddonBlock(tree, Mode::Exe);
    ASSERT_GT(tree.size(), 80000u);
    for (int i = 0; i < 100; ++i)
        tree.remove(*tree.roots()[static_cast<std::size_t>(i) * 50]);
    for (int i = 0; i < 200; ++i)
        addAddonBlock(tree, Mode::Dll);
    expectParallel(tree);
    EXPECT_EQ(tree.roots().size(), 12100u);

    EntryTree other;
    tree.swap(other);
    EXPECT_EQ(other.roots().size(), 12100u);
    other.clear();
    addAddonBlock(other, Mode::Exe);
    expectParallel(other);
}

TEST(EntryTree, ClearThenHeaderBlockGivesFourItems)
{
    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    addAddonBlock(tree, Mode::Exe);
    tree.clear();
    addHeaderBlock(tree, "C:\\x\\exe.xml");
    EXPECT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree.values().size(), 4u);
    EXPECT_EQ(tree.value(findItem(tree, "Filename")), "C:\\x\\exe.xml");
}

TEST(EntryTree, ChildrenMayOnlyBeAppendedAtTheEndOfTheWalk)
{
    EntryTree tree;
    Item &first = tree.appendRoot("First", "");
    tree.appendRoot("Second", "");
    // The new child would sit before "Second" in the walk, out of step with
    // its value at the end of the list.
    EXPECT_THROW(tree.appendChild(first, "Child", "x"), std::logic_error);
    EXPECT_EQ(tree.size(), 2u);
}

TEST(EntryTree, IndexErrorsNameTheIndex)
{
    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    try {
        (void)tree.itemAt(4);
        FAIL();
    } catch (const IndexError &error) {
        EXPECT_NE(std::string(error.what()).find("(4)"), std::string::npos);
    }
    ItemValues values;
    values.append("x");
    EXPECT_THROW(values.set(1, "y"), IndexError);
    try {
        (void)values.at(7);
        FAIL();
    } catch (const IndexError &error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (7)");
    }
}

// The revision tells a tree whose entries changed from one whose did not:
// every change moves it on, and setting what an item holds leaves it.
TEST(EntryTree, TheRevisionMovesOnWithEveryChangeAndOnlyThen)
{
    EntryTree tree;
    Item &block = tree.appendRoot("Launch.Addon", "");
    Item &name = tree.appendChild(block, "Name", "Radio");
    const auto changes = [&](const auto &step) {
        const std::uint64_t before = tree.revision();
        step();
        return tree.revision() != before;
    };
    EXPECT_FALSE(changes([&] { tree.setValue(name, "Radio"); }));
    EXPECT_FALSE(changes([&] { tree.setAttributes(block, {}); }));
    EXPECT_TRUE(changes([&] { tree.setValue(name, "Deck"); }));
    EXPECT_TRUE(changes([&] { tree.setAttributes(block, {{"id", "1"}}); }));
    EXPECT_FALSE(changes([&] { tree.setAttributes(block, {{"id", "1"}}); }));
    EXPECT_TRUE(changes([&] { tree.setAttributes(block, {}); }));
    EXPECT_TRUE(changes([&] { tree.appendChild(block, "Path", "C:\\deck.exe"); }));
    EXPECT_TRUE(changes([&] { tree.appendRoot("Launch.Addon", ""); }));
    EXPECT_TRUE(changes([&] { tree.remove(*tree.roots().back()); }));

    // A swap gives each tree other entries: neither comes back to a revision
    // it had, whichever was further on.
    EntryTree other;
    const std::uint64_t mine = tree.revision();
    tree.swap(other);
    EXPECT_GT(tree.revision(), mine);
    EXPECT_GT(other.revision(), mine);
    EXPECT_TRUE(changes([&] { tree.clear(); }));
}

TEST(EntryTree, WalkNavigationFollowsPreOrder)
{
    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    Item &block = addAddonBlock(tree, Mode::Dll);
    EXPECT_EQ(tree.previousInWalk(block), &findItem(tree, "Launch.ManualLoad"));
    EXPECT_EQ(tree.previousInWalk(*tree.first()), nullptr);
    EXPECT_EQ(tree.lastInWalk(), block.lastChild());
    EXPECT_EQ(tree.nextSibling(*block.firstChild()), &findItem(tree, "Launch.Addon/ManualLoad"));
    EXPECT_EQ(tree.nextSibling(block), nullptr);
}

} // namespace
} // namespace pellugo
