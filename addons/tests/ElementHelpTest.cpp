/*
 * Checks the help texts for elements of the two add-on lists, exe.xml and dll.xml. A table of rows
 * runs through both modes and both languages, and recognises the note about the other mode by its
 * opening words. Separate tests hold the help against the vocabulary's element list and compare
 * the wording for Path between the modes. The last one builds a small tree and checks that an item
 * gets its text from its place and name, or an empty string where there is none.
 */
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "document/EntryTree.h"
#include "document/Vocabulary.h"
#include "document/tests/support/TableTest.h"
#include "addons/ElementHelp.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// Rows fill this aggregate by position, so a field added or moved here changes the meaning of each
// row in the table below.
struct HelpCase : TableRow {
    ElementPlace place;
    const char *name;
    bool inExe;  // the mode's blocks hold it: no note about the other mode
    bool inDll;
};

class ElementHelpTest : public testing::TestWithParam<HelpCase> {};

// Looks for the note's wording in either language, so a note left in the wrong language still
// counts. If the help rewords the note, these two phrases must change with it.
bool notesOtherMode(const std::string &text)
{
    return text.find("Belongs to") != std::string::npos || text.find("Gehört zu") != std::string::npos;
}

TEST_P(ElementHelpTest, EveryModeAndLanguageHasItsOwnText)
{
    const HelpCase &row = GetParam();
    for (const Mode mode : {Mode::Exe, Mode::Dll}) {
        const std::string english = elementHelp(row.place, row.name, mode, false);
        const std::string german = elementHelp(row.place, row.name, mode, true);
        SCOPED_TRACE(mode == Mode::Exe ? "exe.xml" : "dll.xml");
        EXPECT_FALSE(english.empty());
        EXPECT_FALSE(german.empty());
        // Equal texts would mean that one language was handed the other's words.
        EXPECT_NE(english, german);
        const bool own = mode == Mode::Exe ? row.inExe : row.inDll;
        // For CommandLine (inExe true, inDll false) the note must be absent in Exe mode and
        // present in Dll mode.
        EXPECT_EQ(notesOtherMode(english), !own) << english;
        EXPECT_EQ(notesOtherMode(german), !own) << german;
    }
}

// The leading label tells apart rows that share an element name, such as Disabled in the header
// and in a block.
INSTANTIATE_TEST_SUITE_P(
    Elements, ElementHelpTest,
    testing::Values(HelpCase{"HeaderDescr", ElementPlace::Header, "Descr", true, true},
                    HelpCase{"HeaderFilename", ElementPlace::Header, "Filename", true, true},
                    HelpCase{"HeaderDisabled", ElementPlace::Header, "Disabled", true, true},
                    HelpCase{"HeaderManualLoad", ElementPlace::Header, "Launch.ManualLoad", true, true},
                    HelpCase{"Disabled", ElementPlace::AddonBlock, "Disabled", true, true},
                    HelpCase{"ManualLoad", ElementPlace::AddonBlock, "ManualLoad", true, true},
                    HelpCase{"Name", ElementPlace::AddonBlock, "Name", true, true},
                    HelpCase{"Path", ElementPlace::AddonBlock, "Path", true, true},
                    HelpCase{"CommandLine", ElementPlace::AddonBlock, "CommandLine", true, false},
                    HelpCase{"NewConsole", ElementPlace::AddonBlock, "NewConsole", true, false},
                    HelpCase{"DLLStartName", ElementPlace::AddonBlock, "DLLStartName", false, true},
                    HelpCase{"DLLStopName", ElementPlace::AddonBlock, "DLLStopName", false, true}),
    RowLabel());

TEST(ElementHelp, EveryAddonElementOfTheVocabularyHasHelp)
{
    // An element added to the vocabulary without words here fails.
    for (const AddonElement &element : addonElements()) {
        for (const Mode mode : {Mode::Exe, Mode::Dll})
            EXPECT_FALSE(elementHelp(ElementPlace::AddonBlock, element.name, mode, false).empty()) << element.name;
    }
}

TEST(ElementHelp, PathNamesAProgramInExeXmlAndALibraryInDllXml)
{
    const std::string exe = elementHelp(ElementPlace::AddonBlock, "Path", Mode::Exe, false);
    const std::string dll = elementHelp(ElementPlace::AddonBlock, "Path", Mode::Dll, false);
    // The search is case-sensitive and asks only that the word occurs; the other mode's word may
    // occur too.
    EXPECT_NE(exe.find("program"), std::string::npos) << exe;
    EXPECT_NE(dll.find("library"), std::string::npos) << dll;
}

TEST(ElementHelp, ItemsFindTheirHelpByPlaceAndNameInAnyCase)
{
    // The references are used after later appends, so this relies on the tree keeping its items in
    // place as it grows.
    EntryTree tree;
    const Item &headerDisabled = tree.appendRoot("Disabled", "False");
    tree.appendRoot("Foo", "");
    Item &block = tree.appendRoot("Launch.Addon", "");
    const Item &blockDisabled = tree.appendChild(block, "Disabled", "False");
    const Item &lowerPath = tree.appendChild(block, "path", "C:\\a.exe");
    const Item &descrInBlock = tree.appendChild(block, "Descr", "");
    const Item &comment = tree.appendChild(block, "Path", " note ", NodeKind::Comment);
    Item &other = tree.appendRoot("Other.Block", "");
    const Item &pathElsewhere = tree.appendChild(other, "Path", "C:\\b.exe");

    const auto help = [](const Item &item) { return elementHelpFor(item, Mode::Exe, false); };
    EXPECT_EQ(help(headerDisabled), elementHelp(ElementPlace::Header, "Disabled", Mode::Exe, false));
    EXPECT_EQ(help(blockDisabled), elementHelp(ElementPlace::AddonBlock, "Disabled", Mode::Exe, false));
    // The two checks above would also pass if both places shared one text.
    EXPECT_NE(help(headerDisabled), help(blockDisabled));
    EXPECT_EQ(help(lowerPath), elementHelp(ElementPlace::AddonBlock, "Path", Mode::Exe, false));
    // Two empty strings would satisfy the comparison above.
    EXPECT_FALSE(help(lowerPath).empty());
    // No help for an unknown header name, a block itself, a header name inside a block, a comment
    // named Path, or a Path under a block of another name.
    for (const Item *none :
         std::initializer_list<const Item *>{&tree.itemAt(1), &block, &descrInBlock, &comment, &other, &pathElsewhere})
        EXPECT_EQ(help(*none), "") << none->name();
}

} // namespace
} // namespace pellugo
