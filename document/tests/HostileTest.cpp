// Broken and hostile launch files: each ends in a clear error or a correct
// load, nothing is written but the backup of a file that loaded or the kept
// copy of one that did not, and the launch file itself is never touched.

#include <gtest/gtest.h>

#include <fstream>

#include "document/Load.h"
#include "document/Save.h"
#include "document/tests/support/FindItem.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

std::string nested(std::size_t depth)
{
    std::string text = "<SimBase.Document>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</SimBase.Document>";
}

std::string utf16WithoutBom()
{
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><R><A>x</A></R>";
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct HostileCase : TableRow {
    std::string bytes;
    // Empty: the file must be refused. Otherwise the tree it must load to.
    const char *loadsTo;
};

class HostileFiles : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, EndInAClearErrorOrACorrectLoad)
{
    const HostileCase &hostile = GetParam();
    TempFolder folder;
    const auto file = folder.write("exe.xml", hostile.bytes);
    EntryTree tree;
    DocumentValues values;
    std::string error;
    try {
        (void)LoadTree(tree, values, file);
    } catch (const LoadError &failure) {
        error = failure.what();
    }

    EXPECT_EQ(readBytes(file), hostile.bytes);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
    EXPECT_EQ(tree.size(), tree.values().size());
    if (*hostile.loadsTo) {
        ASSERT_EQ(error, "");
        EXPECT_EQ(dump(tree), hostile.loadsTo);
        // What loaded can be saved and loads again the same.
        EntryTree again;
        DocumentValues againValues;
        (void)loadTreeFromText(again, againValues, layOutTree(tree, values), "saved");
        EXPECT_EQ(dump(again), dump(tree));
    } else {
        EXPECT_NE(error, "") << dump(tree);
        EXPECT_TRUE(tree.empty());
    }
}

const std::string Head = "<SimBase.Document Type=\"Launch\" version=\"1,0\">";
const std::string Tail = "</SimBase.Document>";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFiles,
    testing::Values(
        HostileCase{"RootStartTagMissing", "<Descr>Launch</Descr>" + Tail, ""},
        HostileCase{"AddonNeverClosed", Head + "<Launch.Addon><Name>x</Name>" + Tail, ""},
        HostileCase{"SeveralRoots", Head + Tail + Head + Tail, ""},
        HostileCase{"EntryAfterTheRoot", Head + Tail + "<Launch.Addon/>", ""},
        HostileCase{"CommentClosedWrongly", Head + "<!-- old --!>" + Tail, ""},
        HostileCase{"BackslashEndTag", Head + "<Path>x<\\Path>" + Tail, ""},
        HostileCase{"Empty", "", ""},
        HostileCase{"BlanksOnly", " \r\n\t ", ""},
        HostileCase{"DeclarationOnly", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>", ""},
        HostileCase{"InvalidUtf8", Head + "<Name>\xC3\x28</Name>" + Tail, ""},
        HostileCase{"ByteUndefinedInWindows1252",
                    "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>" + Head + "<Name>\x81</Name>" + Tail, ""},
        HostileCase{"NulByte", Head + "<Name>a" + std::string(1, '\0') + "b</Name>" + Tail, ""},
        HostileCase{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?>" + Head + Tail, ""},
        HostileCase{"DeepNesting", nested(100000), ""},
        HostileCase{"ExponentialEntity",
                    "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                    "<R><A>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</A></R>",
                    ""},
        HostileCase{"UndeclaredEntityWithExternalDtd",
                    "<!DOCTYPE R SYSTEM \"launch.dtd\"><R><Path>C:\\a&foo;b</Path></R>", ""},
        HostileCase{"DeclaredEntityWithExternalDtd",
                    "<!DOCTYPE R SYSTEM \"x\" [<!ENTITY e \"secret\">]><R><A>x&e;y</A></R>", ""},
        HostileCase{"EntityInAttribute", "<!DOCTYPE R [<!ENTITY a \"x\">]><R Type=\"&a;\"/>", ""},
        HostileCase{"BomContradictsDeclaration",
                    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Windows-1252\"?><R><A>\xC3\xA4</A></R>", "A=ä\n"},
        HostileCase{"Utf16WithoutBom", utf16WithoutBom(), "A=x\n"},
        HostileCase{"PrefixWithoutNamespace", Head + "<sim:Name>x</sim:Name>" + Tail, "sim:Name=x\n"},
        HostileCase{"DoctypeWithoutEntities", "<!DOCTYPE R><R><A>1</A></R>", "A=1\n"}),
    RowLabel());

// An external entity naming a secret file: the text before and after the
// file's path.
struct ExternalEntityCase : TableRow {
    const char *before;
    const char *after;
};

class ExternalEntities : public testing::TestWithParam<ExternalEntityCase> {};

TEST_P(ExternalEntities, LeaveTheirContentNowhere)
{
    TempFolder folder;
    folder.write("secret.txt", "TOP-SECRET");
    const std::string text = GetParam().before + (folder / "secret.txt").string() + GetParam().after;
    const auto file = folder.write("exe.xml", text);
    EntryTree tree;
    DocumentValues values;
    try {
        (void)LoadTree(tree, values, file);
        ADD_FAILURE() << "a file with an external entity loaded";
    } catch (const LoadError &error) {
        EXPECT_EQ(std::string(error.what()).find("TOP-SECRET"), std::string::npos);
    }
    EXPECT_EQ(dump(tree).find("TOP-SECRET"), std::string::npos);
    for (const auto &name : folder.names()) {
        if (name != "secret.txt") {
            EXPECT_EQ(readBytes(folder / name).find("TOP-SECRET"), std::string::npos) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalEntities,
    testing::Values(ExternalEntityCase{"PathInAnElement",
                                       "<!DOCTYPE SimBase.Document [<!ENTITY s SYSTEM \"",
                                       "\">]><SimBase.Document Type=\"Launch\" version=\"1,0\"><A>&s;</A></SimBase.Document>"},
                    ExternalEntityCase{"FileUrlInTheRootAttributeAndAnElement",
                                       "<!DOCTYPE R [<!ENTITY s SYSTEM \"file://",
                                       "\">]><R Type=\"&s;\"><A>&s;</A></R>"}),
    RowLabel());

// A value of many megabytes within the bound loads whole; a file past the
// bound (a disk image, a device dumped to a file) is refused before it is
// read, naming the file.
TEST(HostileFiles, HugeFileLoadsWholeUpToTheBound)
{
    TempFolder folder;
    constexpr std::size_t Megabyte = 1 << 20;
    const auto write = [&](const std::string &name, std::size_t megabytes) {
        const auto file = folder / name;
        std::ofstream out(file, std::ios::binary);
        out << Head << "<Name>";
        const std::string chunk(Megabyte, 'x');
        for (std::size_t i = 0; i < megabytes; ++i)
            out << chunk;
        out << "</Name>" << Tail;
        return file;
    };
    EntryTree tree;
    DocumentValues values;
    (void)LoadTree(tree, values, write("within.xml", 60));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.value(findItem(tree, "Name")).size(), 60 * Megabyte);

    const auto past = write("past.xml", 65);
    try {
        (void)LoadTree(tree, values, past);
        FAIL() << "a list past the bound was read";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.file(), past.string());
        EXPECT_EQ(error.reason(), "is 65 MB, more than any launch list holds: Pellugo reads at most 64 MB of one");
    }
}

} // namespace
} // namespace pellugo
