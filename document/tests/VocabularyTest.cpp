#include <gtest/gtest.h>

#include "document/Vocabulary.h"
#include "document/tests/support/FindItem.h"
#include "document/tests/support/TableTest.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

struct BoolCase : TableRow {
    const char *value;
    bool on;
};

class BooleanWords : public testing::TestWithParam<BoolCase> {};

TEST_P(BooleanWords, CountAsOnOnlyForTrueInAnyLetterCase)
{
    EXPECT_EQ(isTrue(GetParam().value), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Values, BooleanWords,
                         testing::Values(BoolCase{"Capitalised", "True", true},
                                         BoolCase{"Lower", "true", true},
                                         BoolCase{"Capitals", "TRUE", true},
                                         BoolCase{"TrailingBlank", "True ", false},
                                         BoolCase{"One", "1", false},
                                         BoolCase{"Yes", "yes", false},
                                         BoolCase{"Empty", "", false},
                                         BoolCase{"False", "False", false}),
                         RowLabel());

struct ControlsCase : TableRow {
    const char *name;
    bool withChildren;
    ValueControls expected;
};

class ValueControlsOf : public testing::TestWithParam<ControlsCase> {};

TEST_P(ValueControlsOf, FollowTheItemsNameInAnyLetterCase)
{
    const ControlsCase &row = GetParam();
    EntryTree tree;
    Item &item = tree.appendRoot(row.name, "");
    if (row.withChildren)
        tree.appendChild(item, "Child", "");
    const ValueControls controls = valueControlsFor(item);
    EXPECT_EQ(controls.editBox, row.expected.editBox);
    EXPECT_EQ(controls.checkBox, row.expected.checkBox);
    EXPECT_EQ(controls.browseButton, row.expected.browseButton);
    EXPECT_EQ(controls.deleteButton, row.expected.deleteButton);
    EXPECT_EQ(controls.nameItem, nullptr);
}

// Columns: edit box, check box, browse button, delete button.
INSTANTIATE_TEST_SUITE_P(
    Items, ValueControlsOf,
    testing::Values(ControlsCase{"PlainValue", "Descr", false, {true, false, false, false}},
                    ControlsCase{"ItemWithChildren", "Descr", true, {false, false, false, false}},
                    ControlsCase{"Disabled", "Disabled", false, {false, true, false, false}},
                    ControlsCase{"ManualLoadCapitals", "MANUALLOAD", false, {false, true, false, false}},
                    ControlsCase{"NewConsole", "newconsole", false, {false, true, false, false}},
                    ControlsCase{"HeaderManualLoad", "Launch.ManualLoad", false, {false, true, false, false}},
                    ControlsCase{"NotQuiteOnOff", "Disabled ", false, {true, false, false, false}},
                    ControlsCase{"OnOffWithChildren", "Disabled", true, {false, true, false, false}},
                    ControlsCase{"Path", "path", false, {true, false, true, false}},
                    ControlsCase{"PathWithChildren", "Path", true, {false, false, true, false}},
                    ControlsCase{"AddonBlock", "Launch.Addon", true, {false, false, false, true}},
                    ControlsCase{"EmptyAddonBlock", "LAUNCH.ADDON", false, {true, false, false, true}},
                    ControlsCase{"Name", "Name", false, {true, false, false, false}}),
    RowLabel());

TEST(ValueControlsOf, AnAddonBlockIsLabelledByItsLastNameItem)
{
    EntryTree tree;
    Item &block = addAddonBlock(tree, Mode::Dll);
    EXPECT_EQ(valueControlsFor(block).nameItem, &findItem(tree, "Launch.Addon/Name"));
    const Item &second = tree.appendChild(block, "NAME", "Other");
    EXPECT_EQ(valueControlsFor(block).nameItem, &second);
    EXPECT_EQ(valueControlsFor(findItem(tree, "Launch.Addon/Disabled")).nameItem, nullptr);
}

struct ChosenCase : TableRow {
    const char *path;
    const char *fileName;
    const char *name;
};

class ChosenFiles : public testing::TestWithParam<ChosenCase> {};

TEST_P(ChosenFiles, GiveTheFileNameAndTheAddonName)
{
    EXPECT_EQ(fileNamePart(GetParam().path), GetParam().fileName);
    EXPECT_EQ(withoutExtension(fileNamePart(GetParam().path)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ChosenFiles,
    testing::Values(ChosenCase{"TwoDots", "C:\\Tools\\my.tool.exe", "my.tool.exe", "my.tool"},
                    ChosenCase{"NoDot", "C:\\Tools\\launcher", "launcher", "launcher"},
                    ChosenCase{"DriveRelative", "C:tool.dll", "tool.dll", "tool"},
                    ChosenCase{"TrailingDot", "Z:\\x\\tool.", "tool.", "tool"},
                    ChosenCase{"DotInFolderOnly", "C:\\a.b\\tool", "tool", "tool"}),
    RowLabel());

TEST(ChosenFiles, FillNameAndDisabledOfTheBlockOnly)
{
    EntryTree tree;
    addAddonBlock(tree, Mode::Exe);
    addAddonBlock(tree, Mode::Exe);
    const Item &path = findItem(tree, "Launch.Addon[2]/Path");
    EXPECT_EQ(applyChosenFile(tree, path, "C:\\Tools\\my.tool.exe"), "my.tool.exe");
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon[2]/Disabled")), "False");
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon[2]/Name")), "my.tool");
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon[1]/Name")), "AddOn");
    EXPECT_EQ(tree.value(path), "");  // the caller sets the path itself

    // A path at the top level has no block to fill.
    Item &lonePath = tree.appendRoot("Path", "");
    EXPECT_EQ(applyChosenFile(tree, lonePath, "C:\\x.exe"), "x.exe");
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon[2]/Name")), "my.tool");
}

// A file name and whether exe.xml and dll.xml take a file of that name.
struct FileKindCase : TableRow {
    const char *fileName;
    bool exe;
    bool dll;
};

class AddonFileNames : public testing::TestWithParam<FileKindCase> {};

TEST_P(AddonFileNames, FollowTheModesBrowseFilter)
{
    EXPECT_EQ(isAddonFileName(Mode::Exe, GetParam().fileName), GetParam().exe);
    EXPECT_EQ(isAddonFileName(Mode::Dll, GetParam().fileName), GetParam().dll);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, AddonFileNames,
    testing::Values(FileKindCase{"Program", "tool.exe", true, false},
                    FileKindCase{"Library", "module.dll", false, true},
                    FileKindCase{"Capitals", "TOOL.Exe", true, false},
                    FileKindCase{"TwoDots", "my.dll.exe", true, false},
                    FileKindCase{"ExtensionInTheMiddle", "tool.exe.txt", false, false},
                    FileKindCase{"NoDot", "toolexe", false, false},
                    FileKindCase{"Script", "start.bat", false, false}),
    RowLabel());

// An element name in any letter case, the spelling it is written in (null:
// no add-on element), and whether exe.xml's and dll.xml's blocks hold it.
struct ElementCase : TableRow {
    const char *name;
    const char *spelling;
    bool exe;
    bool dll;
};

class AddonElements : public testing::TestWithParam<ElementCase> {};

TEST_P(AddonElements, AreFoundInAnyLetterCaseAndBelongToTheirModes)
{
    const ElementCase &row = GetParam();
    const AddonElement *element = addonElement(row.name);
    EXPECT_EQ(isAddonChildName(row.name), row.spelling != nullptr);
    if (!row.spelling) {
        EXPECT_EQ(element, nullptr);
        return;
    }
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->name, row.spelling);
    EXPECT_EQ(belongsTo(*element, Mode::Exe), row.exe);
    EXPECT_EQ(belongsTo(*element, Mode::Dll), row.dll);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, AddonElements,
    testing::Values(ElementCase{"Disabled", "disabled", "Disabled", true, true},
                    ElementCase{"ManualLoad", "MANUALLOAD", "ManualLoad", true, true},
                    ElementCase{"CommandLine", "commandline", "CommandLine", true, false},
                    ElementCase{"NewConsole", "NewConsole", "NewConsole", true, false},
                    ElementCase{"DllStartName", "dllStartName", "DLLStartName", false, true},
                    ElementCase{"DllStopName", "DLLSTOPNAME", "DLLStopName", false, true},
                    ElementCase{"HeaderOnly", "Launch.ManualLoad", nullptr, false, false},
                    ElementCase{"Block", "Launch.Addon", nullptr, false, false},
                    ElementCase{"NotQuite", "Path ", nullptr, false, false}),
    RowLabel());

TEST(AddonElements, NewAddOnWritesTheNewBlockElementsOfTheModeInTableOrder)
{
    for (const Mode mode : {Mode::Exe, Mode::Dll}) {
        EntryTree tree;
        const Item &block = addAddonBlock(tree, mode);
        std::vector<std::string> written;
        for (const auto &child : block.children())
            written.push_back(child->name() + "=" + tree.value(*child));
        std::vector<std::string> table;
        for (const AddonElement &element : addonElements()) {
            if (element.inNewBlock && belongsTo(element, mode))
                table.push_back(std::string(element.name) + "=" + std::string(element.newValue));
        }
        EXPECT_EQ(written, table);
    }
}

struct PathKeyCase : TableRow {
    const char *a;
    const char *b;
    bool same;
};

class PathKeys : public testing::TestWithParam<PathKeyCase> {};

TEST_P(PathKeys, NameTheSameProgramAsTheSimulatorComparesThem)
{
    EXPECT_EQ(pathKey(GetParam().a) == pathKey(GetParam().b), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, PathKeys,
    testing::Values(PathKeyCase{"LetterCase", "C:\\Tools\\A.exe", "c:\\tools\\a.EXE", true},
                    PathKeyCase{"Slashes", "C:/Tools/a.exe", "C:\\Tools\\a.exe", true},
                    PathKeyCase{"NonAsciiCaseCounts", "C:\\\xc3\x84.exe", "C:\\\xc3\xa4.exe", false},
                    PathKeyCase{"OtherFile", "C:\\Tools\\a.exe", "C:\\Tools\\b.exe", false},
                    // As Windows resolves a path: one program however it is spelled.
                    PathKeyCase{"DoubledSeparators", "C:\\\\Tools\\/a.exe", "C:\\Tools\\a.exe", true},
                    PathKeyCase{"DotFolder", "C:\\Tools\\.\\a.exe", "C:\\Tools\\a.exe", true},
                    PathKeyCase{"DotDotFolder", "C:\\Tools\\Old\\..\\a.exe", "C:\\Tools\\a.exe", true},
                    PathKeyCase{"DotDotNeverAboveTheRoot", "C:\\..\\..\\a.exe", "C:\\a.exe", true},
                    PathKeyCase{"OtherDrive", "D:\\Tools\\a.exe", "C:\\Tools\\a.exe", false},
                    PathKeyCase{"DriveRelativeIsNotTheRoot", "C:a.exe", "C:\\a.exe", false},
                    PathKeyCase{"ServerShare", "\\\\Server\\Share\\a.exe", "//server/share//a.exe", true},
                    PathKeyCase{"ServerShareIsNotTheRoot", "\\\\Server\\a.exe", "\\Server\\a.exe", false},
                    PathKeyCase{"RelativeKeepsItsDotDot", "..\\a.exe", "a.exe", false},
                    PathKeyCase{"RelativeFoldersResolve", "Modules\\..\\Modules\\.\\a.exe", "modules\\a.exe", true}),
    RowLabel());

} // namespace
} // namespace pellugo
