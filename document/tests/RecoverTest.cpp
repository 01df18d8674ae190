#include <gtest/gtest.h>

#include "document/Load.h"
#include "document/Recover.h"
#include "document/Save.h"
#include "document/tests/support/FindItem.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using namespace std::string_literals;
namespace fs = std::filesystem;

// The repairs as "line:column: text", one per line.
std::string repairList(const Recovery &recovery)
{
    std::string out;
    for (const Repair &repair : recovery.repairs)
        out += std::to_string(repair.line) + ":" + std::to_string(repair.column) + ": " + repair.text() + "\n";
    return out;
}

std::string withCrLf(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// ASCII text as UTF-16 little-endian with a byte order mark.
std::string asUtf16(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The header items every list made by the simulator starts with.
constexpr const char *HeaderItems = "Descr=Launch\n"
                                    "Filename=exe.xml\n"
                                    "Disabled=False\n"
                                    "Launch.ManualLoad=False\n";

// A damaged list as the strict reader refuses it and as the recovering reader
// repairs it.
struct DamagedCase : TableRow {
    const char *fixture;
    std::size_t line;
    std::size_t column;
    const char *reason;
    std::string tree;
    const char *repairs;
};

class DamagedLists : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLists, AreRefusedInPlainWordsAndRecoveredIntoAListThatLoads)
{
    const DamagedCase &row = GetParam();
    TempFolder folder;
    const fs::path file = folder / "exe.xml";
    fs::copy_file(testData(std::string("damaged/") + row.fixture), file);

    EntryTree strict;
    DocumentValues strictValues;
    strictValues.DocTypeValue = "Before";
    try {
        (void)LoadTree(strict, strictValues, file);
        ADD_FAILURE() << "the damaged list loaded";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.file(), file.string());
        EXPECT_EQ(error.line(), row.line);
        EXPECT_EQ(error.column(), row.column);
        EXPECT_EQ(error.reason(), row.reason);
    }
    EXPECT_TRUE(strict.empty());
    EXPECT_EQ(strictValues.DocTypeValue.str(), "Before");

    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTreeFromFile(tree, values, file);
    ASSERT_TRUE(recovery.recovered) << recovery.nothingFound;
    EXPECT_EQ(recovery.nothingFound, "");
    EXPECT_EQ(dump(tree), row.tree);
    EXPECT_EQ(repairList(recovery), row.repairs);
    EXPECT_EQ(recovery.headerLine, "SimBase.Document  Type=Launch  Version=1,0");
    EXPECT_EQ(recovery.itemPlaces.size(), tree.size());

    // The recovered list, saved, is a list the strict reader takes as it is.
    const std::string saved = layOutTree(tree, values);
    EntryTree again;
    DocumentValues againValues;
    againValues.DocTypeValue = "Other";
    againValues.DocVersionValue = "Other";
    EXPECT_EQ(loadTreeFromText(again, againValues, saved, "saved.xml"), recovery.headerLine);
    EXPECT_EQ(dump(again), row.tree);
    EXPECT_EQ(againValues.DocTypeValue.str(), values.DocTypeValue.str());
    EXPECT_EQ(againValues.DocVersionValue.str(), values.DocVersionValue.str());
    EXPECT_EQ(againValues.beforeRoot, values.beforeRoot);
    EXPECT_EQ(againValues.afterRoot, values.afterRoot);

    // Windows line ends and UTF-16 move nothing: the same repairs at the
    // same places.
    for (const std::string &bytes : {withCrLf(readBytes(file)), asUtf16(readBytes(file))}) {
        EntryTree other;
        DocumentValues otherValues;
        const Recovery otherRecovery = recoverTree(other, otherValues, bytes);
        EXPECT_EQ(dump(other), row.tree);
        EXPECT_EQ(repairList(otherRecovery), row.repairs);
        EXPECT_EQ(otherRecovery.itemPlaces, recovery.itemPlaces);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DamagedLists,
    testing::Values(
        DamagedCase{"EndsEarly", "ends-early.xml", 16, 1,
                    "the file ends before the add-on block \"Radio Deck\" opened on line 12 was closed",
                    std::string(HeaderItems) + "Launch.Addon=\n"
                                               "  Disabled=False\n"
                                               "  Name=Cloud Painter\n"
                                               "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                                               "Launch.Addon=\n"
                                               "  Disabled=False\n"
                                               "  Name=Radio Deck\n"
                                               "  Path=C:\\Tools\\Radio\\deck.exe\n",
                    "16:1: the file ends before the add-on block \"Radio Deck\" opened on line 12 was closed; "
                    "closed it\n"
                    "16:1: the file ends before the list <SimBase.Document> opened on line 2 was closed; closed it\n"},
        DamagedCase{"HeaderOnlyUnclosed", "header-only-unclosed.xml", 7, 1,
                    "the file ends before the list <SimBase.Document> opened on line 2 was closed", HeaderItems,
                    "7:1: the file ends before the list <SimBase.Document> opened on line 2 was closed; closed it\n"},
        DamagedCase{"BlockNeverClosed", "block-never-closed.xml", 10, 3,
                    "the add-on block \"Cloud Painter\" opened on line 7 was never closed",
                    std::string(HeaderItems) + "Launch.Addon=\n"
                                               "  Name=Cloud Painter\n"
                                               "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                                               "Launch.Addon=\n"
                                               "  Name=Radio Deck\n"
                                               "  Path=C:\\Tools\\Radio\\deck.exe\n",
                    "10:3: the add-on block \"Cloud Painter\" opened on line 7 was never closed; "
                    "closed it before the next block\n"},
        DamagedCase{"LostStartTag", "lost-start-tag.xml", 14, 3,
                    "the add-on block \"Radio Deck\" has lost its start tag <Launch.Addon>",
                    std::string(HeaderItems) + "Launch.Addon=\n"
                                               "  Name=Cloud Painter\n"
                                               "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                                               "Launch.Addon=\n"
                                               "  Disabled=False\n"
                                               "  Name=Radio Deck\n"
                                               "  Path=C:\\Tools\\Radio\\deck.exe\n",
                    "14:3: the add-on block \"Radio Deck\" has lost its start tag <Launch.Addon>; "
                    "added it before <Disabled> on line 11\n"},
        DamagedCase{"RootStartMissing", "root-start-missing.xml", 2, 1,
                    "the list's start tag <SimBase.Document> is missing",
                    "Launch.Addon=\n"
                    "  Name=Cloud Painter\n"
                    "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                    "Launch.Addon=\n"
                    "  Name=Radio Deck\n"
                    "  Path=C:\\Tools\\Radio\\deck.exe\n",
                    "2:1: the list's start tag <SimBase.Document> is missing; added it before <Launch.Addon>\n"},
        DamagedCase{"BareFragment", "bare-fragment.xml", 1, 1, "the list's start tag <SimBase.Document> is missing",
                    "Launch.Addon=\n"
                    "  Name=Cloud Painter\n"
                    "  Disabled=False\n"
                    "  Path=C:\\Tools\\Clouds\\painter.exe\n",
                    "1:1: the list's start tag <SimBase.Document> is missing; added it before <Launch.Addon>\n"
                    "5:1: the file ends before the add-on block \"Cloud Painter\" opened on line 1 was closed; "
                    "closed it\n"},
        DamagedCase{"BackslashEndTag", "backslash-end-tag.xml", 9, 38,
                    "the closing tag <\\Path> is written with a backslash",
                    std::string(HeaderItems) + "Launch.Addon=\n"
                                               "  Name=Cloud Painter\n"
                                               "  Path=C:\\Tools\\Clouds\\painter.exe\n",
                    "9:38: the closing tag <\\Path> is written with a backslash; read it as </Path>\n"},
        DamagedCase{"BadCommentBlocksAfterEnd", "bad-comment-blocks-after-end.xml", 7, 3,
                    "the comment starting here ends with \"--!>\"",
                    std::string(HeaderItems) + "#comment= NEW APPLICATIONS HERE \n"
                                               "Launch.Addon=\n"
                                               "  Name=Cloud Painter\n"
                                               "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                                               "Launch.Addon=\n"
                                               "  Name=Radio Deck\n"
                                               "  Path=C:\\Tools\\Radio\\deck.exe\n",
                    "7:3: the comment starting here ends with \"--!>\"; ended it with \"-->\"\n"
                    "13:1: <Launch.Addon> stands after the end of the list (line 12); moved it into the list\n"},
        // The block nested too deep goes whole; the blocks around it stay.
        DamagedCase{"NestedTooDeep", "nested-too-deep.xml", 13, 1534, "elements are nested more than 256 levels deep",
                    std::string(HeaderItems) + "Launch.Addon=\n"
                                               "  Name=Cloud Painter\n"
                                               "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                                               "Launch.Addon=\n"
                                               "  Name=Radio Deck\n"
                                               "  Path=C:\\Tools\\Radio\\deck.exe\n",
                    "11:3: elements are nested more than 256 levels deep in the add-on block \"Menu Maker\" "
                    "(lines 11 to 15); dropped it\n"},
        // Read as a list, the block's own Disabled would become the list's.
        DamagedCase{"SingleBlock", "single-block.xml", 2, 1, "the list's start tag <SimBase.Document> is missing",
                    "Launch.Addon=\n"
                    "  Disabled=True\n"
                    "  Name=Cloud Painter\n"
                    "  Path=C:\\Tools\\Clouds\\painter.exe\n",
                    "2:1: the list's start tag <SimBase.Document> is missing; added it before <Launch.Addon>\n"}),
    RowLabel());

// Lists that are well-formed however odd they look: the strict reader takes
// them, and the recovering reader reads them the same way without a repair.
struct FineCase : TableRow {
    const char *fixture;  // in tests/data/damaged/, or null for `text`
    const char *text;
    const char *headerLine;
    const char *tree;
};

class FineLists : public testing::TestWithParam<FineCase> {};

TEST_P(FineLists, LoadStrictlyAndRecoverTheSameWithoutRepairs)
{
    const FineCase &row = GetParam();
    TempFolder folder;
    const std::string bytes = row.fixture ? readBytes(testData(std::string("damaged/") + row.fixture)) : row.text;
    ASSERT_FALSE(bytes.empty());
    auto loaded = loadText(folder, bytes);
    EXPECT_EQ(loaded->headerLine, row.headerLine);
    EXPECT_EQ(dump(loaded->tree), row.tree);

    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, bytes);
    EXPECT_TRUE(recovery.recovered);
    EXPECT_EQ(repairList(recovery), "");
    EXPECT_EQ(recovery.headerLine, row.headerLine);
    EXPECT_EQ(dump(tree), row.tree);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FineLists,
    testing::Values(
        FineCase{"OneLine", "one-line-fine.xml", nullptr, "SimBase.Document  Type=SimConnect  Version=1,0",
                 "Descr=Launch\n"
                 "Launch.Addon=\n"
                 "  Name=Cloud Painter\n"
                 "  Path=C:\\Tools\\Clouds\\painter.exe\n"},
        FineCase{"OddLayout", "odd-layout-fine.xml", nullptr, "SimBase.Document  Type=Launch  Version=1,0",
                 "Launch.Addon=\n"
                 "  Name=Cloud Painter\n"
                 "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                 "launch.addon=\n"
                 "  name=Radio Deck\n"},
        FineCase{"LowerCaseNames", nullptr,
                 "<simbase.document Type=\"Launch\" version=\"1,0\"><LAUNCH.ADDON><NAME>A</NAME>"
                 "<path>C:\\a.exe</path></LAUNCH.ADDON></simbase.document>",
                 "simbase.document  Type=Launch  Version=1,0", "LAUNCH.ADDON=\n  NAME=A\n  path=C:\\a.exe\n"},
        FineCase{"AttributesSingleQuotedInOtherOrder", nullptr,
                 "<SimBase.Document  version = '2,5'\n Type='Launch'><Descr>x</Descr></SimBase.Document>",
                 "SimBase.Document  Type=Launch  Version=2,5", "Descr=x\n"},
        FineCase{"OtherTypeWithReferences", nullptr,
                 "<SimBase.Document Type=\"Sim&amp;Connect &lt;&#233;&gt;\" version=\"1&#38;0\"><Descr>x</Descr>"
                 "</SimBase.Document>",
                 "SimBase.Document  Type=Sim&Connect <é>  Version=1&0", "Descr=x\n"},
        // Attribute names are case-sensitive: "type" is no Type.
        FineCase{"AttributeNamesInOtherCase", nullptr,
                 "<SimBase.Document type=\"Other\" VERSION=\"9\"><Descr>x</Descr></SimBase.Document>",
                 "SimBase.Document  Type=Launch  Version=1,0", "Descr=x\n"}),
    RowLabel());

// Files that hold nothing like a launch list.
struct NothingCase : TableRow {
    std::string bytes;
    const char *nothingFound;
};

class NothingToRecover : public testing::TestWithParam<NothingCase> {};

TEST_P(NothingToRecover, SaysWhyAndLeavesTheTreeEmptyAndTheValuesAlone)
{
    const NothingCase &row = GetParam();
    EntryTree tree;
    tree.appendRoot("Left", "over");
    DocumentValues values;
    values.DocTypeValue = "Before";
    const Recovery recovery = recoverTree(tree, values, row.bytes);
    EXPECT_FALSE(recovery.recovered);
    EXPECT_EQ(recovery.nothingFound, row.nothingFound);
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(tree.values().empty());
    EXPECT_TRUE(recovery.itemPlaces.empty());
    EXPECT_EQ(values.DocTypeValue.str(), "Before");

    // The strict reader says the same, without a place.
    TempFolder folder;
    const fs::path file = folder.write("exe.xml", row.bytes);
    try {
        (void)LoadTree(tree, values, file);
        ADD_FAILURE() << "the file loaded";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.reason(), row.nothingFound);
        EXPECT_EQ(error.line(), 0u);
        EXPECT_EQ(error.what(), file.string() + ": " + row.nothingFound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToRecover,
    testing::Values(NothingCase{{"Empty"}, "", "the file is empty"},
                    NothingCase{{"BlanksOnly"}, " \r\n\t\n  ", "the file holds only blanks"},
                    NothingCase{{"BinaryData"}, "PK\x03\x04\0\0\x08\0<Name>x"s,
                                "the file holds binary data, not a launch list"},
                    NothingCase{{"HtmlUnclosed"}, "<html><body><p>Hello",
                                "the file holds another kind of XML document (<html>), not a launch list"},
                    NothingCase{{"DeclarationOnly"}, "<?xml version=\"1.0\"?>\n", "the file holds no launch list"},
                    // Shorter than a lost disk sector: binary data, not lost text.
                    NothingCase{{"FewZeroBytesInTheMiddle"},
                                "<SimBase.Document>" + std::string(63, '\0') + "<Descr>x</Descr></SimBase.Document>",
                                "the file holds binary data, not a launch list"}),
    RowLabel());

// A value as written between <Name> and </Name> of a well-formed list, what
// the recovering reader makes of it, and its repairs. Without a repair the
// strict reader reads the same value.
struct ValueCase : TableRow {
    const char *declaration;
    const char *written;
    const char *value;
    const char *repairs;
};

class WrittenValues : public testing::TestWithParam<ValueCase> {};

TEST_P(WrittenValues, AreKeptAsTheStrictReaderReadsThem)
{
    const ValueCase &row = GetParam();
    const std::string start = std::string(row.declaration) + "<SimBase.Document>\n<Launch.Addon>\n<Name>" + row.written
                              + "</Name>\n";
    const std::string whole = start + "</Launch.Addon>\n</SimBase.Document>\n";

    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, whole);
    ASSERT_TRUE(recovery.recovered) << recovery.nothingFound;
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon/Name")), row.value);
    EXPECT_EQ(repairList(recovery), row.repairs);

    EntryTree strict;
    DocumentValues strictValues;
    if (std::string_view(row.repairs).empty()) {
        (void)loadTreeFromText(strict, strictValues, whole, "exe.xml");
        EXPECT_EQ(strict.value(findItem(strict, "Launch.Addon/Name")), row.value);
    } else {
        EXPECT_THROW((void)loadTreeFromText(strict, strictValues, whole, "exe.xml"), LoadError);
    }

    // In a list that ends early the value is the same.
    const Recovery cut = recoverTree(tree, values, start);
    ASSERT_TRUE(cut.recovered) << cut.nothingFound;
    EXPECT_EQ(tree.value(findItem(tree, "Launch.Addon/Name")), row.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenValues,
    testing::Values(
        ValueCase{"References", "", "A&amp;B &lt;x&gt; &quot;q&apos; &#233; &#x20AC;", "A&B <x> \"q' é €", ""},
        ValueCase{"BlanksAroundKept", "", "  Cloud Painter \t", "  Cloud Painter \t", ""},
        ValueCase{"LineBreakInside", "", "first\r\nsecond\rthird", "first\nsecond\nthird", ""},
        ValueCase{"CarriageReturnByReference", "", "a&#13;b", "a\rb", ""},
        ValueCase{"Windows1252Declared", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n", "Caf\xE9 \x80 \x9F",
                  "Café € Ÿ", ""},
        ValueCase{"UnknownReferenceKept", "", "Tom&nbsp;Jerry", "Tom&nbsp;Jerry",
                  "3:10: the reference \"&nbsp;\" names no character; kept it as text\n"},
        ValueCase{"BareAmpersandKept", "", "Tom & Jerry", "Tom & Jerry",
                  "3:11: an \"&\" starts no reference; kept it as text\n"},
        ValueCase{"Windows1252BytesInUtf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                  "M\xFCnchen \xE2\x82\xAC \x80", "München € €",
                  "4:8: characters that are not UTF-8 start here; read them as Windows-1252\n"},
        ValueCase{"ColumnsCountCharacters", "", "K\xC3\xB6ln &nbsp;", "K\xC3\xB6ln &nbsp;",
                  "3:12: the reference \"&nbsp;\" names no character; kept it as text\n"},
        ValueCase{"ControlCharacterDropped", "", "a\x01z", "az",
                  "3:8: a character XML cannot hold stands here; dropped it\n"},
        ValueCase{"CDataWhole", "", "<![CDATA[My Tool]]>", "My Tool", ""},
        ValueCase{"CDataAmongBlanks", "", "\n  <![CDATA[ My <Tool> & Co ]]>\n", " My <Tool> & Co ", ""},
        ValueCase{"CDataInPart", "", "My <![CDATA[Tool]]> <![CDATA[Box]]>", "My ToolBox", ""}),
    RowLabel());

// Beside an element, text and CDATA sections are items of their own, as in
// the strict reader.
TEST(Recover, MixedContentIsItemsAsInTheStrictReader)
{
    const std::string text = "<SimBase.Document><Launch.Addon><Path><![CDATA[C:\\a&b.exe]]></Path>"
                             "<Mixed>before<Inner>x</Inner><![CDATA[after]]></Mixed></Launch.Addon></SimBase.Document>";
    EntryTree strict;
    DocumentValues strictValues;
    (void)loadTreeFromText(strict, strictValues, text, "exe.xml");
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, text);
    EXPECT_EQ(repairList(recovery), "");
    EXPECT_EQ(dump(tree), dump(strict));
    EXPECT_EQ(dump(tree), "Launch.Addon=\n"
                          "  Path=C:\\a&b.exe\n"
                          "  Mixed=\n"
                          "    #text=before\n"
                          "    Inner=x\n"
                          "    #cdata-section=after\n");
}

// A damaged list keeps the attributes and namespaces it was written with,
// as a list that loads does; one a save could not write back, or the strict
// reader not read (no valid name, a second of one name, an undeclared
// prefix), is the damage it is and goes.
TEST(Recover, AttributesAndNamespacesAreKept)
{
    const std::string text = "<SimBase.Document Type=\"Launch\" version=\"1,0\" xmlns:p=\"urn:x\" p:note=\"kept\">"
                             "<Launch.Addon p:id=\"7\" id=\"1\" id=\"2\" q:lost=\"1\" 2bad=\"1\"><Name>A & B</Name>"
                             "</Launch.Addon></SimBase.Document>";
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, text);
    ASSERT_TRUE(recovery.recovered);
    EXPECT_EQ(layOutTree(tree, values),
              "<SimBase.Document Type=\"Launch\" version=\"1,0\" xmlns:p=\"urn:x\" p:note=\"kept\">\r\n"
              "  <Launch.Addon p:id=\"7\" id=\"1\">\r\n"
              "    <Name>A &amp; B</Name>\r\n"
              "  </Launch.Addon>\r\n"
              "</SimBase.Document>\r\n");
}

TEST(Recover, CommentsAroundTheListAreKeptBeforeAndAfterIt)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- written by an installer -->\n<?editor keep?>\n"
                             "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                             "  <Launch.Addon><Name>A</Name><Path>C:\\a.exe<\\Path></Launch.Addon>\n"
                             "</SimBase.Document>\n<!-- the end -->\n";
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, text);
    ASSERT_TRUE(recovery.recovered);
    EXPECT_EQ(values.beforeRoot, (std::vector<OutsideNode>{{NodeKind::Comment, "#comment", " written by an installer "},
                                                          {NodeKind::ProcessingInstruction, "editor", "keep"}}));
    EXPECT_EQ(values.afterRoot, (std::vector<OutsideNode>{{NodeKind::Comment, "#comment", " the end "}}));
    EXPECT_EQ(dump(tree), "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n");

    // Written back around the list by a save.
    EntryTree again;
    DocumentValues againValues;
    (void)loadTreeFromText(again, againValues, layOutTree(tree, values), "saved.xml");
    EXPECT_EQ(againValues.beforeRoot, values.beforeRoot);
    EXPECT_EQ(againValues.afterRoot, values.afterRoot);
}

TEST(Recover, ACommentBetweenTheEndAndABlockAfterItMovesIntoTheList)
{
    const std::string text = "<SimBase.Document>\n<Launch.Addon><Name>A</Name></Launch.Addon>\n</SimBase.Document>\n"
                             "<!-- B -->\n<Launch.Addon><Name>B</Name></Launch.Addon>\n<!-- the end -->\n";
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, text);
    EXPECT_EQ(dump(tree), "Launch.Addon=\n  Name=A\n#comment= B \nLaunch.Addon=\n  Name=B\n#comment= the end \n");
    EXPECT_TRUE(values.afterRoot.empty());
    EXPECT_EQ(repairList(recovery),
              "5:1: <Launch.Addon> stands after the end of the list (line 3); moved it into the list\n");
}

TEST(Recover, ItemPlacesGiveTheLineAndColumnOfEachItem)
{
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTreeFromFile(tree, values, testData("damaged/block-never-closed.xml"));
    ASSERT_EQ(recovery.itemPlaces.size(), tree.size());
    const auto placeOf = [&](std::string_view path) {
        return recovery.itemPlaces.at(tree.absoluteIndex(findItem(tree, path)));
    };
    EXPECT_EQ(placeOf("Descr"), std::make_pair(std::size_t{3}, std::size_t{3}));
    EXPECT_EQ(placeOf("Launch.Addon[2]"), std::make_pair(std::size_t{10}, std::size_t{3}));
    EXPECT_EQ(placeOf("Launch.Addon[2]/Path"), std::make_pair(std::size_t{12}, std::size_t{5}));
    EXPECT_EQ(recovery.rootPlace, std::make_pair(std::size_t{2}, std::size_t{1}));
    EXPECT_EQ(recovery.rootName, "SimBase.Document");

    // A block that lost its start tag stands where its first element does;
    // a root the reader added stands nowhere.
    const Recovery lost = recoverTreeFromFile(tree, values, testData("damaged/lost-start-tag.xml"));
    EXPECT_EQ(lost.itemPlaces.at(tree.absoluteIndex(findItem(tree, "Launch.Addon[2]"))),
              std::make_pair(std::size_t{11}, std::size_t{5}));
    const Recovery implied = recoverTreeFromFile(tree, values, testData("damaged/root-start-missing.xml"));
    EXPECT_EQ(implied.rootPlace, std::make_pair(std::size_t{0}, std::size_t{0}));
}

TEST(Recover, AddonNamesAreTheBlocksNamesInOrder)
{
    EntryTree tree;
    DocumentValues values;
    (void)recoverTree(tree, values,
                      "<SimBase.Document><Descr>x</Descr><Launch.Addon><Name>A</Name></Launch.Addon>"
                      "<Launch.Addon><Path>C:\\b.exe</Path></Launch.Addon><launch.addon><name>C</name>");
    EXPECT_EQ(addonNames(tree), (std::vector<std::string>{"A", "", "C"}));
}

// What the strict reader refuses the recovering reader must name as a
// repair: LoadError takes its words from it, check prints it as the error and
// repair tells the user what it changed.
struct UnnamedCase : TableRow {
    const char *bytes;
};

class DamageTheStrictReaderRefuses : public testing::TestWithParam<UnnamedCase> {};

TEST_P(DamageTheStrictReaderRefuses, IsNamedAsARepair)
{
    const std::string bytes = GetParam().bytes;
    EntryTree strict;
    DocumentValues strictValues;
    ASSERT_THROW((void)loadTreeFromText(strict, strictValues, bytes, "exe.xml"), LoadError);
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, bytes);
    EXPECT_TRUE(recovery.recovered);
    EXPECT_FALSE(recovery.repairs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamageTheStrictReaderRefuses,
    testing::Values(
        UnnamedCase{{"AttributeTwice"}, "<SimBase.Document Type=\"A\" Type=\"B\"><Descr>x</Descr></SimBase.Document>"},
        UnnamedCase{{"CDataEndInText"}, "<SimBase.Document><Descr>a]]>b</Descr></SimBase.Document>"},
        UnnamedCase{{"LessThanInAttribute"}, "<SimBase.Document Type=\"a<b\"><Descr>x</Descr></SimBase.Document>"},
        UnnamedCase{{"AttributesWithoutBlank"},
                    "<SimBase.Document Type=\"A\"version=\"2\"><Descr>x</Descr></SimBase.Document>"},
        UnnamedCase{{"DoctypeInsideTheList"}, "<SimBase.Document><Descr>x</Descr><!DOCTYPE x></SimBase.Document>"}),
    RowLabel());

// A list whose end a crash left as NUL bytes still holds every entry.
TEST(Recover, AListEndingInNulBytesIsRecovered)
{
    const std::string text = readBytes(testData("damaged/ends-early.xml"));
    EntryTree expected;
    DocumentValues expectedValues;
    (void)recoverTree(expected, expectedValues, text);

    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, text + std::string(512, '\0'));
    EXPECT_TRUE(recovery.recovered) << recovery.nothingFound;
    EXPECT_EQ(dump(tree), dump(expected));
    EXPECT_FALSE(recovery.repairs.empty());
}

// Damage the reader repairs, what it keeps of the list and the repairs it
// names. What it keeps, saved, loads strictly as the same tree.
struct RepairCase : TableRow {
    std::string bytes;
    const char *tree;
    const char *repairs;
};

class RepairedLists : public testing::TestWithParam<RepairCase> {};

TEST_P(RepairedLists, KeepWhatIsWholeAndNameWhatWasDropped)
{
    const RepairCase &row = GetParam();
    EntryTree tree;
    DocumentValues values;
    const Recovery recovery = recoverTree(tree, values, row.bytes);
    ASSERT_TRUE(recovery.recovered) << recovery.nothingFound;
    EXPECT_EQ(dump(tree), row.tree);
    EXPECT_EQ(repairList(recovery), row.repairs);
    EXPECT_EQ(recovery.itemPlaces.size(), tree.size());

    EntryTree again;
    DocumentValues againValues;
    (void)loadTreeFromText(again, againValues, layOutTree(tree, values), "saved.xml");
    EXPECT_EQ(dump(again), row.tree);
}

const std::string ListStart = "<SimBase.Document>\n";
const std::string BlockA = "<Launch.Addon><Name>A</Name><Path>C:\\a.exe</Path></Launch.Addon>\n";
const std::string BlockC = "<Launch.Addon><Name>C</Name><Path>C:\\c.exe</Path></Launch.Addon>\n";
const std::string ListEnd = "</SimBase.Document>\n";
constexpr const char *BlocksAAndC = "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n"
                                    "Launch.Addon=\n  Name=C\n  Path=C:\\c.exe\n";

// Damage in the middle of a list: the blocks around it are kept.
INSTANTIATE_TEST_SUITE_P(
    LocalDamage, RepairedLists,
    testing::Values(
        // Lost sectors cut a block in its Path: what is left of the block
        // before them is kept, what is left after them goes.
        RepairCase{{"ZeroBytesInABlock"},
                   readBytes(testData("damaged/zeros-in-the-middle.xml")),
                   "Descr=Launch\n"
                   "Filename=exe.xml\n"
                   "Disabled=False\n"
                   "Launch.ManualLoad=False\n"
                   "Launch.Addon=\n"
                   "  Name=Cloud Painter\n"
                   "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                   "Launch.Addon=\n"
                   "  Disabled=True\n"
                   "  Name=Menu Maker\n"
                   "Launch.Addon=\n"
                   "  Name=Radio Deck\n"
                   "  Path=C:\\Tools\\Radio\\deck.exe\n",
                   "14:22: zero bytes cut off the value of <Path> opened on line 14; dropped <Path>\n"
                   "14:22: 512 zero bytes stand here in place of lost text, inside the add-on block \"Menu Maker\", "
                   "and the text after them up to line 16 is broken; dropped them and the broken text\n"},
        RepairCase{{"ZeroBytesBetweenBlocks"}, ListStart + BlockA + std::string(512, '\0') + "\n" + BlockC + ListEnd,
                   BlocksAAndC, "3:1: 512 zero bytes stand here in place of lost text; dropped them\n"},
        // The end of a block whose start was lost is no block of its own:
        // the Disabled it may have lost would leave a program on that was off.
        RepairCase{{"ZeroBytesBeforeTheEndOfABlock"},
                   ListStart + BlockA + std::string(512, '\0') + "<Name>B</Name><Path>C:\\b.exe</Path></Launch.Addon>\n"
                       + BlockC + ListEnd,
                   BlocksAAndC,
                   "3:1: 512 zero bytes stand here in place of lost text, and the text after them up to line 3 is "
                   "broken; dropped them and the broken text\n"},
        // Counted as the bytes they are in the file.
        RepairCase{{"ZeroBytesInUtf16"}, asUtf16(ListStart + BlockA + std::string(256, '\0') + "\n" + BlockC + ListEnd),
                   BlocksAAndC, "3:1: 512 zero bytes stand here in place of lost text; dropped them\n"},
        // A character dropped between two dashes leaves "--", which a comment
        // cannot hold: spaced out like any other.
        RepairCase{{"DashesMeetWhereACharacterWasDropped"},
                   ListStart + "<!-- a-\x01-b -->\n<?1x c-\x02-d?>\n" + BlockA + ListEnd,
                   "#comment= a- -b \n#comment=1x c- -d\nLaunch.Addon=\n  Name=A\n  Path=C:\\a.exe\n",
                   "2:1: the comment starting here holds \"--\", which a comment cannot; wrote it as \"- -\"\n"
                   "2:1: a character XML cannot hold stands here; dropped it\n"
                   "3:1: a processing instruction without a valid name stands here; kept it as a comment\n"
                   "3:1: a character XML cannot hold stands here; dropped it\n"},
        RepairCase{{"NestedTooDeepNeverClosed"},
                   ListStart + BlockA + "<Launch.Addon><Name>Deep</Name>" + repeated("<x>", 300) + "\n" + BlockC
                       + ListEnd,
                   BlocksAAndC,
                   "3:1: elements are nested more than 256 levels deep in the add-on block \"Deep\" (line 3); "
                   "dropped it\n"}),
    RowLabel());

// Nothing invented: a tag the file breaks off in is no element, a value it
// breaks off in is no value, and a damaged block that keeps nothing to start
// a program by is no block.
INSTANTIATE_TEST_SUITE_P(
    NothingInvented, RepairedLists,
    testing::Values(
        RepairCase{{"TagCutAtTheEnd"}, ListStart + "<Launch.Addon>\n<Name>B</Name>\n<Pa", "Launch.Addon=\n  Name=B\n",
                   "4:1: the file ends inside the tag \"<Pa\"; dropped it\n"
                   "4:4: the file ends before the add-on block \"B\" opened on line 2 was closed; closed it\n"
                   "4:4: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        RepairCase{{"ClosingTagCutAtTheEnd"}, ListStart + "<Launch.Addon><Name>B</Name></Launch.Add",
                   "Launch.Addon=\n  Name=B\n",
                   "2:29: the file ends inside the closing tag \"</Launch.Add\"; dropped it\n"
                   "2:41: the file ends before the add-on block \"B\" opened on line 2 was closed; closed it\n"
                   "2:41: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        RepairCase{{"MarkupCutBeforeItShowsWhatItIs"}, ListStart + "<Launch.Addon><Name>B</Name><!-",
                   "Launch.Addon=\n  Name=B\n",
                   "2:29: the file ends inside the tag \"<!-\"; dropped it\n"
                   "2:32: the file ends before the add-on block \"B\" opened on line 2 was closed; closed it\n"
                   "2:32: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        // A Path cut short names another program.
        RepairCase{{"ValueCutAtTheEnd"}, ListStart + "<Launch.Addon><Name>B</Name><Path>C:\\Tools\\b",
                   "Launch.Addon=\n  Name=B\n",
                   "2:45: the file ends inside the value of <Path> opened on line 2; dropped <Path>\n"
                   "2:45: the file ends before the add-on block \"B\" opened on line 2 was closed; closed it\n"
                   "2:45: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        RepairCase{{"BlockStartAtTheEnd"}, ListStart + BlockA + "<Launch.Addon>\n",
                   "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n",
                   "3:1: what is left of the add-on block starting here holds no Name, no Path and no other value; "
                   "dropped it\n"
                   "4:1: the file ends before an add-on block without a name opened on line 3 was closed; closed it\n"
                   "4:1: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        RepairCase{{"BlockNeverClosedWithNothingInIt"}, ListStart + "<Launch.Addon>\n" + BlockA + ListEnd,
                   "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n",
                   "2:1: what is left of the add-on block starting here holds no Name, no Path and no other value; "
                   "dropped it\n"
                   "3:1: an add-on block without a name opened on line 2 was never closed; "
                   "closed it before the next block\n"},
        // Every block holds on/off values; they say nothing of a program.
        RepairCase{{"OnlyOnOffValuesLeft"},
                   ListStart + BlockA + "<Launch.Addon><Disabled>True</Disabled><NewConsole>False</NewConsole>",
                   "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n",
                   "3:1: what is left of the add-on block starting here holds no Name, no Path and no other value; "
                   "dropped it\n"
                   "3:70: the file ends before an add-on block without a name opened on line 3 was closed; closed it\n"
                   "3:70: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        RepairCase{{"BlankNameAndACommentLeft"}, ListStart + BlockA + "<Launch.Addon><Name> </Name><!-- B -->",
                   "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n",
                   "3:1: what is left of the add-on block starting here holds no Name, no Path and no other value; "
                   "dropped it\n"
                   "3:39: the file ends before an add-on block without a name opened on line 3 was closed; closed it\n"
                   "3:39: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        // A value a person wrote is worth keeping to find the program by.
        RepairCase{{"CommandLineLeftIsKept"}, ListStart + "<Launch.Addon><CommandLine>-quiet</CommandLine>",
                   "Launch.Addon=\n  CommandLine=-quiet\n",
                   "2:48: the file ends before an add-on block without a name opened on line 2 was closed; closed it\n"
                   "2:48: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"},
        // The text on both sides of a dropped block is one text, as a save
        // writes it and a load reads it.
        RepairCase{{"TextAroundADroppedBlockJoins"},
                   ListStart + BlockA + "see<Launch.Addon><Name></Name</Launch.Addon>below\n" + ListEnd,
                   "Launch.Addon=\n  Name=A\n  Path=C:\\a.exe\n#text=\nseebelow\n\n",
                   "3:4: what is left of the add-on block starting here holds no Name, no Path and no other value; "
                   "dropped it\n"
                   "3:24: the closing tag </Name> is not closed with \">\"; closed it\n"},
        // The damage did not reach it: kept as written, as the strict reader
        // reads it.
        RepairCase{{"IntactEmptyBlockIsKept"}, ListStart + "<Launch.Addon/>\n" + BlockA,
                   "Launch.Addon=\nLaunch.Addon=\n  Name=A\n  Path=C:\\a.exe\n",
                   "4:1: the file ends before the list <SimBase.Document> opened on line 1 was closed; closed it\n"}),
    RowLabel());

// Nothing of a list beside what is nested too deep: refused in the strict
// reader's words.
TEST(Recover, AListOfNothingButNestingTooDeepIsNoList)
{
    EntryTree tree;
    DocumentValues values;
    const std::string nested = repeated("<x>", 300) + repeated("</x>", 300);
    const Recovery recovery = recoverTree(tree, values, "<SimBase.Document>\n" + nested + "\n</SimBase.Document>");
    EXPECT_FALSE(recovery.recovered);
    EXPECT_EQ(recovery.noList, Recovery::NoList::TooDeep);
    EXPECT_EQ(recovery.nothingFound, "elements are nested more than 256 levels deep");
    EXPECT_TRUE(tree.empty());
}

// Characters that had to be decoded another way stand where they stand in
// the file, whatever its line ends.
TEST(Recover, DecodingRepairsStandInPlaceWithWindowsLineEnds)
{
    const std::string text = "<SimBase.Document>\n\n\n\n\n\n\n\n\n\n<Descr>M\xFCnchen</Descr>\n</SimBase.Document>\n";
    for (const std::string &bytes : {text, withCrLf(text)}) {
        EntryTree tree;
        DocumentValues values;
        EXPECT_EQ(repairList(recoverTree(tree, values, bytes)),
                  "11:9: characters that are not UTF-8 start here; read them as Windows-1252\n");
    }
}

} // namespace
} // namespace pellugo
