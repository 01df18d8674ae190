#include <gtest/gtest.h>

#include <new>

#include "document/Load.h"
#include "document/Utf8.h"
#include "document/internal/XmlReader.h"
#include "document/tests/support/FindItem.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

std::string wrapped(std::string_view content)
{
    return "<SimBase.Document Type=\"Launch\" version=\"1,0\">" + std::string(content) + "</SimBase.Document>";
}

TEST(Load, UsualFileGivesItemsInFileOrderAndTheHeaderLine)
{
    TempFolder folder;
    auto loaded = loadFixture(folder, "two-addons.xml");
    const EntryTree &tree = loaded->tree;
    const DocumentValues &values = loaded->values;

    EXPECT_EQ(loaded->headerLine, "SimBase.Document  Type=Launch  Version=1,0");
    EXPECT_EQ(dump(tree),
              "Descr=Launch\n"
              "Filename=exe.xml\n"
              "Disabled=False\n"
              "Launch.ManualLoad=False\n"
              "Launch.Addon=\n"
              "  Disabled=False\n"
              "  ManualLoad=False\n"
              "  Name=Weather Engine\n"
              "  Path=C:\\Program Files (x86)\\Weather\\engine.exe\n"
              "  CommandLine=-fsx\n"
              "  NewConsole=True\n"
              "Launch.Addon=\n"
              "  Disabled=True\n"
              "  ManualLoad=False\n"
              "  Name=Traffic\n"
              "  Path=D:\\Tools\\traffic.exe\n");
    EXPECT_EQ(values.LaunchFileName.str(), (folder / "exe.xml").string().substr(0, 80));
    // Reading writes nothing.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

TEST(Load, EveryKindOfNodeBecomesAnItemThatKeepsItsContent)
{
    TempFolder folder;
    auto loaded = loadFixture(folder, "node-kinds.xml");
    const EntryTree &tree = loaded->tree;
    EXPECT_EQ(dump(tree),
              "Empty=\n"
              "SelfClosed=\n"
              "#comment= old weather add-on\n"
              "  <Launch.Addon><Name>Old</Name></Launch.Addon>\n"
              "  \n"
              "Launch.Addon=\n"
              "  #comment= keeps its console \n"
              "  Path=C:\\a&b\\x.exe\n"
              "  Mixed=\n"
              "    #text=before\n"
              "    Inner=x\n"
              "    #text=after\n"
              "  tool=run\n"
              "sim:Prefixed=v\n");
    EXPECT_EQ(findItem(tree, "#comment").kind(), NodeKind::Comment);
    EXPECT_EQ(findItem(tree, "Launch.Addon/tool").kind(), NodeKind::ProcessingInstruction);
}

// The root element, whatever its name, leads the header line; its Type and
// version fill the document's values, and a missing one keeps its value.
struct RootCase : TableRow {
    const char *text;
    const char *headerLine;
    const char *docType;
    const char *docVersion;
    const char *tree;
};

class RootElements : public testing::TestWithParam<RootCase> {};

TEST_P(RootElements, GiveTheHeaderLineAndTheDocumentValues)
{
    const RootCase &row = GetParam();
    TempFolder folder;
    auto loaded = loadText(folder, row.text);
    EXPECT_EQ(loaded->headerLine, row.headerLine);
    EXPECT_EQ(loaded->values.DocTypeValue.str(), row.docType);
    EXPECT_EQ(loaded->values.DocVersionValue.str(), row.docVersion);
    EXPECT_EQ(dump(loaded->tree), row.tree);
    EXPECT_EQ(loaded->tree.values().size(), loaded->tree.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RootElements,
    testing::Values(RootCase{"OtherName", "<Other Type=\"T\" version=\"2\"><A>1</A></Other>",
                             "Other  Type=T  Version=2", "T", "2", "A=1\n"},
                    RootCase{"VersionMissing", "<SimBase.Document Type=\"Mine\"><A>1</A></SimBase.Document>",
                             "SimBase.Document  Type=Mine  Version=1,0", "Mine", "1,0", "A=1\n"},
                    RootCase{"EmptyAttributes", "<SimBase.Document Type=\"\" version=\"\"/>",
                             "SimBase.Document  Type=  Version=", "", "", ""},
                    RootCase{"NoChildren", "<SimBase.Document Type=\"Launch\" version=\"1,0\"> \r\n </SimBase.Document>",
                             "SimBase.Document  Type=Launch  Version=1,0", "Launch", "1,0", ""},
                    // The parser hands ampersands in attributes on as "&#38;".
                    RootCase{"ReferencesInAttributes",
                             "<SimBase.Document Type=\"a &amp; b &#38; c &lt;&#233;\" version=\"&#38;#38;\"/>",
                             "SimBase.Document  Type=a & b & c <é  Version=&#38;", "a & b & c <é", "&#38;", ""}),
    RowLabel());

TEST(Load, ValuesAreTakenAsTheParserReturnsThem)
{
    TempFolder folder;
    auto loaded = loadText(folder, wrapped("<A>a &amp; b &lt;c&gt; &#233;</A><B>  padded  </B><C> </C>"));
    EXPECT_EQ(dump(loaded->tree), "A=a & b <c> é\nB=  padded  \nC=\n");
}

// A value written as CDATA, whole or in part, is the same value: every
// reader of Names and Paths sees it. Only beside other content does a CDATA
// section stay an item of its own.
TEST(Load, TextWrittenAsCDataIsTheElementsValue)
{
    TempFolder folder;
    auto loaded = loadText(folder, wrapped("<Name><![CDATA[My Tool]]></Name>"
                                           "<Path>C:\\<![CDATA[a&b]]>.exe</Path>"
                                           "<Args>\n  <![CDATA[-x <y>]]>\n</Args>"
                                           "<Mixed><![CDATA[a]]><Inner/>b</Mixed>"));
    EXPECT_EQ(dump(loaded->tree), "Name=My Tool\nPath=C:\\a&b.exe\nArgs=-x <y>\n"
                                  "Mixed=\n  #cdata-section=a\n  Inner=\n  #text=b\n");
    EXPECT_EQ(findItem(loaded->tree, "Mixed/#cdata-section").kind(), NodeKind::CData);
}

TEST(Load, LongAttributesAndPathsKeepTheirFirst80Characters)
{
    TempFolder folder;
    const std::string type(100, 't');
    const fs::path deep = folder / std::string(90, 'd');
    fs::create_directories(deep);
    std::ofstream(deep / "exe.xml") << "<SimBase.Document Type=\"" + type + "\" version=\"1,0\"/>";
    EntryTree tree;
    DocumentValues values;
    const std::string header = LoadTree(tree, values, deep / "exe.xml");
    EXPECT_EQ(values.DocTypeValue.str(), std::string(80, 't'));
    EXPECT_EQ(header, "SimBase.Document  Type=" + std::string(80, 't') + "  Version=1,0");
    EXPECT_EQ(values.LaunchFileName.str(), (deep / "exe.xml").string().substr(0, 80));
}

TEST(Load, EncodingsAreHonoured)
{
    for (const char *fixture : {"windows-1252.xml", "utf8-bom.xml", "utf16.xml"}) {
        SCOPED_TRACE(fixture);
        TempFolder folder;
        auto loaded = loadFixture(folder, fixture);
        EXPECT_EQ(dump(loaded->tree), "Launch.Addon=\n  Name=Flughafen Köln € Süd\n"
                                      "  Path=C:\\Programme\\Größe\\tool.exe\n");
    }
}

TEST(Load, Windows1252HighBytesBecomeTheirCharacters)
{
    TempFolder folder;
    // Declared under another of the code page's names, with the bytes that
    // differ from Latin-1 at both ends of their range.
    auto loaded = loadText(folder, "<?xml version=\"1.0\" encoding=\"cp1252\"?>"
                                   "<R><A>\x80\x8A\x9F\xA0\xE4\xFF</A></R>");
    EXPECT_EQ(dump(loaded->tree), "A=€ŠŸ\u00A0äÿ\n");
}

struct UnreadableCase : TableRow {
    const char *bytes;
};

class UnreadableFiles : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFiles, ThrowWithTheTreeEmptyAndTheValuesUnchanged)
{
    TempFolder folder;
    const fs::path file = folder.write("exe.xml", GetParam().bytes);
    EntryTree tree;
    tree.appendRoot("Left", "over");
    DocumentValues values;
    values.DocTypeValue = "Before";
    try {
        (void)LoadTree(tree, values, file);
        ADD_FAILURE() << "the file loaded";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.file(), file.string());
        EXPECT_FALSE(error.reason().empty());
    }
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(tree.values().empty());
    EXPECT_EQ(values.DocTypeValue.str(), "Before");
    EXPECT_EQ(values.LaunchFileName.str(), "exe.xml");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFiles,
    testing::Values(UnreadableCase{"Empty", ""},
                    UnreadableCase{"DeclarationOnly", "<?xml version=\"1.0\"?>\r\n"},
                    UnreadableCase{"NeverClosed", "<SimBase.Document><Launch.Addon><Name>x</Name>"},
                    UnreadableCase{"TwoRoots", "<A/><B/>"},
                    UnreadableCase{"InternalEntity",
                                   "<!DOCTYPE R [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><R><A>&b;</A></R>"}),
    RowLabel());

TEST(Load, ParseErrorsNameTheFileLineAndColumn)
{
    TempFolder folder;
    try {
        (void)loadText(folder, "<SimBase.Document>\n  <Path>x</Pth>\n</SimBase.Document>");
        FAIL() << "the file loaded";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.file(), (folder / "exe.xml").string());
        EXPECT_EQ(error.line(), 2u);
        EXPECT_GT(error.column(), 0u);
        EXPECT_EQ(std::string(error.what()).rfind((folder / "exe.xml").string() + ":2:", 0), 0u) << error.what();
    }
    // A file that cannot be opened has no place in it, and says why.
    try {
        (void)loadFile(folder / "missing.xml");
        FAIL() << "a missing file loaded";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.line(), 0u);
        EXPECT_EQ(std::string(error.what()), (folder / "missing.xml").string() + ": " + error.reason());
    }
}

TEST(Load, FoldersAndNamesBeyondAsciiKeepTheirNames)
{
    TempFolder folder;
    const fs::path inside = folder.path() / fs::path(u8"Größe ✈ Flüge");
    fs::create_directories(inside);
    fs::copy_file(testData("two-addons.xml"), inside / "exe.xml");
    EntryTree tree;
    DocumentValues values;
    (void)LoadTree(tree, values, inside / "exe.xml");
    EXPECT_EQ(tree.size(), 16u);
    EXPECT_EQ(values.LaunchFileName.str(), firstChars(pathText(inside / "exe.xml"), 80));
}

TEST(Load, AFailingHandlerStopsTheParseWithItsOwnError)
{
    struct Failing final : xml::SaxHandler {
        void startElement(std::string_view, const xml::Attributes &) override { throw std::bad_alloc(); }
        void endElement() override {}
        void characters(std::string_view) override {}
        void node(NodeKind, std::string, std::string) override {}
    } failing;
    EXPECT_THROW(xml::parse("<R><A>1</A></R>", "x", failing), std::bad_alloc);
}

} // namespace
} // namespace pellugo
