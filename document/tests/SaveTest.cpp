#include <gtest/gtest.h>

#include "document/AddonBlocks.h"
#include "document/Load.h"
#include "document/Save.h"
#include "document/Vocabulary.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// Saves, then loads the result again.
std::string roundTrip(const TempFolder &folder, const EntryTree &tree, const DocumentValues &values)
{
    SaveTree(tree, values, folder / "saved.xml");
    EntryTree again;
    DocumentValues againValues;
    (void)LoadTree(again, againValues, folder / "saved.xml");
    return dump(again);
}

TEST(Save, NewListMatchesTheReferenceLayoutByteForByte)
{
    for (const auto &[mode, name, reference] :
         {std::tuple{Mode::Exe, "exe.xml", "new-exe.xml"}, std::tuple{Mode::Dll, "dll.xml", "new-dll.xml"}}) {
        SCOPED_TRACE(reference);
        EntryTree tree;
        DocumentValues values;
        values.LaunchFileName = name;
        addHeaderBlock(tree, values.LaunchFileName.str());
        addAddonBlock(tree, mode);
        TempFolder folder;
        SaveTree(tree, values, folder / name);
        EXPECT_EQ(readBytes(folder / name), readBytes(testData(reference)));
    }
}

TEST(Save, EmptyTreeWritesTheRootAlone)
{
    EntryTree tree;
    EXPECT_EQ(layOutTree(tree, DocumentValues{}), "<SimBase.Document Type=\"Launch\" version=\"1,0\"/>\r\n");
}

TEST(Save, ReservedCharactersAndEmptyValuesReadBackUnchanged)
{
    EntryTree tree;
    tree.appendRoot("Reserved", "a<b>&c\"d'e");
    tree.appendRoot("Empty", "");
    tree.appendRoot("Lines", "one\r\ntwo\tthree");
    tree.appendRoot("Umlauts", "Größe € ✈");
    DocumentValues values;
    values.DocTypeValue = "Type \"&<";
    TempFolder folder;
    EXPECT_EQ(roundTrip(folder, tree, values), dump(tree));
    const std::string bytes = readBytes(folder / "saved.xml");
    EXPECT_NE(bytes.find("<Empty/>"), std::string::npos);
    EXPECT_NE(bytes.find("Größe € ✈"), std::string::npos);  // UTF-8, no declaration
    EXPECT_EQ(bytes.rfind("<?xml", 0), std::string::npos);
}

TEST(Save, BlankOnlyValueIsWrittenWithoutContent)
{
    EntryTree tree;
    tree.appendRoot("Blanks", "   ");
    EXPECT_EQ(layOutTree(tree, DocumentValues{}),
              "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n  <Blanks/>\r\n</SimBase.Document>\r\n");
}

TEST(Save, ValueOfAnItemWithChildrenComesFirstOnItsLine)
{
    EntryTree tree;
    Item &group = tree.appendRoot("Group", "v");
    tree.appendChild(group, "A", "1");
    tree.appendChild(group, "B", "2");
    EXPECT_EQ(layOutTree(tree, DocumentValues{}),
              "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
              "  <Group>v  <A>1</A>\r\n"
              "    <B>2</B>\r\n"
              "  </Group>\r\n"
              "</SimBase.Document>\r\n");
}

// A save lays out the tags of the first names once; the names after them,
// nested and deep, must still close where they opened.
TEST(Save, ManyNamesAndDeepNestingCloseWhereTheyOpened)
{
    EntryTree tree;
    for (int i = 0; i < 20; ++i)
        tree.appendRoot("Name" + std::to_string(i), "v");
    Item *parent = &tree.appendRoot("Outer", "");
    for (int depth = 0; depth < 20; ++depth)
        parent = &tree.appendChild(*parent, "Level" + std::to_string(depth), depth == 19 ? "deep" : "");
    TempFolder folder;
    EXPECT_EQ(roundTrip(folder, tree, DocumentValues{}), dump(tree));
    const std::string bytes = readBytes(folder / "saved.xml");
    EXPECT_NE(bytes.find("<Level19>deep</Level19>\r\n" + std::string(2 * 20, ' ') + "</Level18>"), std::string::npos);
}

TEST(Save, LoadedFileKeepsItsOuterCommentsButNotItsDeclaration)
{
    TempFolder folder;
    auto loaded = loadFixture(folder, "two-addons.xml");
    EXPECT_EQ(roundTrip(folder, loaded->tree, loaded->values), dump(loaded->tree));
    const std::string bytes = readBytes(folder / "saved.xml");
    EXPECT_EQ(bytes.rfind("<!-- written by an installer -->\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
                          "  <Descr>",
                          0),
              0u)
        << bytes;
}

TEST(Save, CommentsAndInstructionsAroundTheRootAreWrittenWhereTheyStood)
{
    TempFolder folder;
    auto loaded = loadText(folder, "<?xml version=\"1.0\"?><!--a--><?tool run?>\n<R Type=\"T\" version=\"1\"><A>1</A></R>"
                                   "<!-- b -->\n<?end?>");
    SaveTree(loaded->tree, loaded->values, folder / "saved.xml");
    EXPECT_EQ(readBytes(folder / "saved.xml"),
              "<!--a-->\r\n<?tool run?>\r\n<SimBase.Document Type=\"T\" version=\"1\">\r\n  <A>1</A>\r\n"
              "</SimBase.Document>\r\n<!-- b -->\r\n<?end?>\r\n");
    EntryTree again;
    DocumentValues againValues;
    (void)LoadTree(again, againValues, folder / "saved.xml");
    EXPECT_EQ(againValues.beforeRoot, loaded->values.beforeRoot);
    EXPECT_EQ(againValues.afterRoot, loaded->values.afterRoot);

    // What cannot be written back is refused with the file untouched.
    loaded->values.afterRoot.push_back({NodeKind::Comment, "#comment", "a--b"});
    EXPECT_THROW(SaveTree(loaded->tree, loaded->values, folder / "saved.xml"), SaveError);
    EXPECT_EQ(againValues.afterRoot.size(), 2u);
}

TEST(Save, CommentsCdataTextAndInstructionsAreWrittenBackInPlace)
{
    for (const char *fixture : {"node-kinds.xml", "windows-1252.xml"}) {
        SCOPED_TRACE(fixture);
        TempFolder folder;
        auto loaded = loadFixture(folder, fixture);
        const EntryTree &tree = loaded->tree;
        const DocumentValues &values = loaded->values;
        EXPECT_EQ(roundTrip(folder, tree, values), dump(tree));
        // Saving what was saved changes nothing.
        const std::string first = readBytes(folder / "saved.xml");
        SaveTree(tree, values, folder / "saved.xml");
        EXPECT_EQ(readBytes(folder / "saved.xml"), first);
    }
}

// Attributes an installer wrote on elements, and the namespaces the root or
// an element declares, are written back as they were: nothing a list held
// is lost, and a prefixed element keeps its declaration. A copy of a block
// keeps them too.
TEST(Save, AttributesAndNamespacesAreKept)
{
    const std::string list = "<SimBase.Document Type=\"Launch\" version=\"1,0\" xmlns:p=\"urn:pellugo:test?a&amp;b\" id=\"a&amp;b\">"
                             "<Launch.Addon lang=\"en\"><p:Note>hi</p:Note><Name>A</Name></Launch.Addon>"
                             "<Launch.Addon xmlns=\"urn:other\"><Name>B</Name></Launch.Addon></SimBase.Document>";
    EntryTree tree;
    DocumentValues values;
    (void)loadTreeFromText(tree, values, list, "list");
    const std::string saved = layOutTree(tree, values);
    EXPECT_EQ(saved, "<SimBase.Document Type=\"Launch\" version=\"1,0\" xmlns:p=\"urn:pellugo:test?a&amp;b\" id=\"a&amp;b\">\r\n"
                     "  <Launch.Addon lang=\"en\">\r\n"
                     "    <p:Note>hi</p:Note>\r\n"
                     "    <Name>A</Name>\r\n"
                     "  </Launch.Addon>\r\n"
                     "  <Launch.Addon xmlns=\"urn:other\">\r\n"
                     "    <Name>B</Name>\r\n"
                     "  </Launch.Addon>\r\n"
                     "</SimBase.Document>\r\n");
    // What was saved reads again as it was.
    EntryTree again;
    DocumentValues againValues;
    (void)loadTreeFromText(again, againValues, saved, "saved");
    EXPECT_EQ(layOutTree(again, againValues), saved);

    EntryTree copy;
    appendCopy(copy, nullptr, tree, *tree.roots().front());
    EXPECT_EQ(copy.attributes(*copy.roots().front())->front(), (Attribute{"lang", "en"}));
    // Removed, a block takes its attributes with it.
    tree.remove(*tree.roots().front());
    EXPECT_EQ(tree.attributes(*tree.roots().front())->front(), (Attribute{"xmlns", "urn:other"}));
}

TEST(Save, MixedContentIsWrittenWithoutLayoutBlanks)
{
    EntryTree tree;
    Item &mixed = tree.appendRoot("Mixed", "");
    tree.appendChild(mixed, "#text", "before ", NodeKind::Text);
    Item &inner = tree.appendChild(mixed, "Inner", "");
    tree.appendChild(inner, "Deep", "x");
    tree.appendChild(mixed, "#cdata-section", " after", NodeKind::CData);
    EXPECT_EQ(layOutTree(tree, DocumentValues{}),
              "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
              "  <Mixed>before <Inner>\r\n"
              "      <Deep>x</Deep>\r\n"
              "    </Inner><![CDATA[ after]]></Mixed>\r\n"
              "</SimBase.Document>\r\n");
}

struct RefusedCase : TableRow {
    const char *name;
    const char *value;
    NodeKind kind;
};

class RefusedItems : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedItems, LeaveTheLaunchFileAsItWas)
{
    TempFolder folder;
    const auto file = folder.write("exe.xml", "old bytes");
    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    tree.appendRoot(GetParam().name, GetParam().value, GetParam().kind);
    try {
        SaveTree(tree, DocumentValues{}, file);
        FAIL() << "saved";
    } catch (const SaveError &error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().name), std::string::npos) << error.what();
    }
    EXPECT_EQ(readBytes(file), "old bytes");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedItems,
    testing::Values(RefusedCase{"NameWithBlank", "Launch Addon", "", NodeKind::Element},
                    RefusedCase{"NameStartingWithDigit", "1st", "", NodeKind::Element},
                    RefusedCase{"TextNameAsElement", "#text", "x", NodeKind::Element},
                    RefusedCase{"CommentWithDoubleDash", "#comment", "a -- b", NodeKind::Comment},
                    RefusedCase{"CdataEnd", "#cdata-section", "a]]>b", NodeKind::CData},
                    RefusedCase{"ControlCharacter", "Name", "bell\a", NodeKind::Element},
                    RefusedCase{"BrokenUtf8", "Name", "\xC3(", NodeKind::Element},
                    RefusedCase{"InstructionEnd", "tool", "a?>b", NodeKind::ProcessingInstruction},
                    RefusedCase{"InstructionNamedXml", "xml", "v", NodeKind::ProcessingInstruction}),
    RowLabel());

TEST(Save, FailedWritesLeaveTheFileAndNoTemporary)
{
    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");

    TempFolder folder;
    const auto readOnly = folder.write("exe.xml", "old bytes");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_THROW(SaveTree(tree, DocumentValues{}, readOnly), SaveError);
    EXPECT_EQ(readBytes(readOnly), "old bytes");

    // A folder in the file's place is refused before anything is written.
    fs::create_directories(folder / "dll.xml" / "inside");
    try {
        SaveTree(tree, DocumentValues{}, folder / "dll.xml");
        FAIL();
    } catch (const SaveError &error) {
        EXPECT_NE(std::string(error.what()).find("dll.xml"), std::string::npos);
    }
    EXPECT_THROW(SaveTree(tree, DocumentValues{}, folder / "missing" / "exe.xml"), SaveError);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dll.xml", "exe.xml"}));
}

TEST(Save, ReplacingKeepsPermissionsAndFollowsLinks)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need an administrator or developer mode on Windows";
#endif
    TempFolder folder;
    const auto real = folder.write("real.xml", "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, folder / "exe.xml");
    EntryTree tree;
    SaveTree(tree, DocumentValues{}, folder / "exe.xml");
    EXPECT_TRUE(fs::is_symlink(folder / "exe.xml"));
    EXPECT_EQ(readBytes(real), "<SimBase.Document Type=\"Launch\" version=\"1,0\"/>\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace pellugo
