#include <gtest/gtest.h>

#include "document/ListDiff.h"
#include "document/Load.h"
#include "document/tests/support/TableTest.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

std::string shown(const std::optional<std::string> &value)
{
    return value ? "\"" + *value + "\"" : "-";
}

std::string shown(const BlockPlace &place)
{
    return std::to_string(place.position) + " " + shown(place.name) + " " + shown(place.path);
}

void show(std::string &text, const std::string &where, const std::vector<ValueChange> &changes)
{
    for (const ValueChange &change : changes)
        text += where + (change.attribute ? "@" : "") + change.name + ": " + shown(change.before) + " > "
            + shown(change.after) + "\n";
}

// The diff, one line per difference.
std::string shown(const ListDiff &diff)
{
    std::string text;
    show(text, "", diff.header);
    for (const BlockPlace &place : diff.removed)
        text += "removed " + shown(place) + "\n";
    for (const BlockPlace &place : diff.added)
        text += "added " + shown(place) + "\n";
    for (const BlockChange &change : diff.changed)
        show(text, std::to_string(change.before.position) + ">" + std::to_string(change.after.position) + " ",
             change.elements);
    for (const BlockChange &move : diff.moved)
        text += "moved " + shown(move.before) + " to " + std::to_string(move.after.position) + "\n";
    return text;
}

std::string list(const std::string &inside, const std::string &attributes = "Type=\"Launch\" version=\"1,0\"")
{
    return "<SimBase.Document " + attributes + ">" + inside + "</SimBase.Document>";
}

std::string block(const std::string &name, const std::string &path, const std::string &more = "")
{
    return "<Launch.Addon><Name>" + name + "</Name>" + (path.empty() ? "" : "<Path>" + path + "</Path>") + more
        + "</Launch.Addon>";
}

const std::string A = block("A", "C:\\a.exe"), B = block("B", "C:\\b.exe"), C = block("C", "C:\\c.exe");

struct DiffCase : TableRow {
    std::string before;
    std::string after;
    std::string diff;  // as shown()
};

class Diffs : public testing::TestWithParam<DiffCase> {};

TEST_P(Diffs, NameEveryChangeOnceByBlock)
{
    const DiffCase &row = GetParam();
    EntryTree was, now;
    DocumentValues wasValues, nowValues;
    loadTreeFromText(was, wasValues, row.before, "before");
    loadTreeFromText(now, nowValues, row.after, "after");
    const ListDiff diff = diffLists({was, wasValues}, {now, nowValues});
    EXPECT_EQ(shown(diff), row.diff);
    EXPECT_EQ(diff.empty(), row.diff.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Diffs,
    testing::Values(
        // Layout, declarations and CDATA are no difference: the values are.
        DiffCase{{"IdenticalInOtherLayout"}, list("<Descr>x</Descr>" + A + B),
                 "<?xml version=\"1.0\"?>\r\n" + list("\r\n  <Descr>x</Descr>\r\n  " + A + "\r\n  "
                                                      + "<Launch.Addon><Name><![CDATA[B]]></Name>"
                                                        "<Path>C:\\b.exe</Path></Launch.Addon>\r\n"),
                 ""},
        DiffCase{{"Added"}, list(A), list(A + B), "added 2 \"B\" \"C:\\b.exe\"\n"},
        DiffCase{{"Removed"}, list(A + B + C), list(A + C), "removed 2 \"B\" \"C:\\b.exe\"\n"},
        // The same Path as the simulator compares it is the same block, its
        // spelling a changed element; so is each element changed, added,
        // removed or written again under one name, in order.
        DiffCase{{"ChangedElements"},
                 list(A + block("B", "C:\\b.exe", "<Disabled>False</Disabled><NewConsole>True</NewConsole>")),
                 list(A + block("B2", "c:/B.EXE", "<Disabled>True</Disabled><CommandLine>-x</CommandLine>"
                                                  "<Name>B3</Name>")),
                 "2>2 Name: \"B\" > \"B2\"\n"
                 "2>2 Path: \"C:\\b.exe\" > \"c:/B.EXE\"\n"
                 "2>2 Disabled: \"False\" > \"True\"\n"
                 "2>2 CommandLine: - > \"-x\"\n"
                 "2>2 Name: - > \"B3\"\n"
                 "2>2 NewConsole: \"True\" > -\n"},
        // Another Path is another program: one block gone, one come.
        DiffCase{{"OtherPathIsAnotherBlock"}, list(A), list(block("A", "C:\\other\\a.exe")),
                 "removed 1 \"A\" \"C:\\a.exe\"\nadded 1 \"A\" \"C:\\other\\a.exe\"\n"},
        // The fewest blocks that moved: the one taken to the top, not the two
        // it passed; blocks added or removed around the others move none.
        DiffCase{{"OneBlockToTheTop"}, list(A + B + C), list(C + A + B),
                 "moved 3 \"C\" \"C:\\c.exe\" to 1\n"},
        DiffCase{{"TwoSwapped"}, list(A + B), list(B + A), "moved 1 \"A\" \"C:\\a.exe\" to 2\n"},
        DiffCase{{"AddedInFrontMovesNothing"}, list(B + C), list(A + B),
                 "removed 2 \"C\" \"C:\\c.exe\"\nadded 1 \"A\" \"C:\\a.exe\"\n"},
        DiffCase{{"MovedAndChanged"}, list(A + B), list(block("B", "C:\\b.exe", "<Disabled>True</Disabled>") + A),
                 "2>1 Disabled: - > \"True\"\nmoved 1 \"A\" \"C:\\a.exe\" to 2\n"},
        // The root's attributes and everything outside the blocks, comments
        // around the root included; header items written twice pair in order.
        DiffCase{{"Header"},
                 "<!--old-->" + list("<Descr>Launch</Descr><Disabled>False</Disabled>" + A),
                 list("<Descr>Launch</Descr>" + A + "<Descr>More</Descr><Filename>exe.xml</Filename>",
                      "Type=\"Launch2\" version=\"1,1\""),
                 "@Type: \"Launch\" > \"Launch2\"\n"
                 "@version: \"1,0\" > \"1,1\"\n"
                 "Descr: - > \"More\"\n"
                 "Filename: - > \"exe.xml\"\n"
                 "#comment: \"old\" > -\n"
                 "Disabled: \"False\" > -\n"},
        DiffCase{{"MissingAttributeTakesTheDefault"}, list(A, ""), list(A), ""},
        // Without a Path a block is its Name; an empty Path is none; blocks
        // with neither pair with each other.
        DiffCase{{"NoPath"},
                 list(block("A", "") + block("B", "") + "<Launch.Addon><Disabled>True</Disabled></Launch.Addon>"),
                 list("<Launch.Addon><Disabled>False</Disabled></Launch.Addon>" + block("A", "", "<Path></Path>")
                      + block("B2", "")),
                 "removed 2 \"B\" -\n"
                 "added 3 \"B2\" -\n"
                 "3>1 Disabled: \"True\" > \"False\"\n"
                 "1>2 Path: - > \"\"\n"
                 "moved 1 \"A\" - to 2\n"},
        DiffCase{{"GivenAPathIsAnotherBlock"}, list(block("A", "")), list(A),
                 "removed 1 \"A\" -\nadded 1 \"A\" \"C:\\a.exe\"\n"},
        // The same Path twice: the first pairs with the first, the second
        // with the second, and a third is one added.
        DiffCase{{"DuplicatePathsPairInOrder"}, list(A + block("A copy", "C:\\A.exe")),
                 list(A + block("A copy", "C:\\A.exe", "<Disabled>True</Disabled>") + block("A third", "c:\\a.exe")),
                 "added 3 \"A third\" \"c:\\a.exe\"\n2>2 Disabled: - > \"True\"\n"},
        DiffCase{{"DuplicatePathOneGone"}, list(block("first", "C:\\a.exe") + block("second", "C:\\a.exe")),
                 list(block("second", "C:\\a.exe")),
                 "removed 2 \"second\" \"C:\\a.exe\"\n1>1 Name: \"first\" > \"second\"\n"},
        DiffCase{{"EmptyLists"}, list(""), list(""), ""}),
    RowLabel());

TEST(DiffsThroughAStarter, PairBlocksByTheProgramTheyStart)
{
    // Both blocks' Path names the same starter; the program follows it, here
    // as the CommandLine itself.
    const std::string starter = "C:\\Pellugo\\start.exe";
    const std::string before = list(block("A", starter, "<CommandLine>C:\\a.exe</CommandLine>")
                                    + block("B", starter, "<CommandLine>C:\\b.exe</CommandLine>"));
    const std::string after = list(block("B", starter, "<CommandLine>C:\\b.exe</CommandLine>")
                                   + block("A 2", starter, "<CommandLine>C:\\a.exe</CommandLine>"));
    EntryTree was, now;
    DocumentValues wasValues, nowValues;
    loadTreeFromText(was, wasValues, before, "before");
    loadTreeFromText(now, nowValues, after, "after");
    const auto programOf = [](const EntryTree &tree, const Item &block) -> std::optional<std::string> {
        for (const auto &child : block.children())
            if (child->name() == "CommandLine")
                return tree.value(*child);
        return std::nullopt;
    };
    EXPECT_EQ(shown(diffLists({was, wasValues, programOf}, {now, nowValues, programOf})),
              "1>2 Name: \"A\" > \"A 2\"\n"
              "moved 1 \"A\" \"C:\\Pellugo\\start.exe\" to 2\n");
}

} // namespace
} // namespace pellugo
