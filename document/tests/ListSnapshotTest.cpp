// A list read once: each kind of file gets its own fault, and everything the
// snapshot knows comes from the one read.

#include <gtest/gtest.h>

#include <string>

#include "document/ListSnapshot.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

struct SnapshotCase : TableRow {
    std::string bytes;
    ReadFault fault;
    bool recovered;     // the recovering reader found entries
    const char *error;  // the reason in plain words; empty: none
};

class Snapshots : public testing::TestWithParam<SnapshotCase> {};

TEST_P(Snapshots, NameTheKindOfFileAndKeepItsBytes)
{
    const SnapshotCase &row = GetParam();
    TempFolder folder;
    const fs::path file = folder.write("exe.xml", row.bytes);
    const ListSnapshot read(file, DocumentValues{});
    EXPECT_EQ(read.fault(), row.fault);
    EXPECT_EQ(read.recovered() != nullptr, row.recovered);
    EXPECT_EQ(read.error() ? read.error()->reason() : std::string(), row.error);
    EXPECT_EQ(read.bytes(), row.bytes);
    EXPECT_EQ(read.stamp().size, row.bytes.size());
    EXPECT_TRUE(read.stamp().sameContent(currentStamp(file)));
    // Only a list read strictly has a tree of its own.
    EXPECT_EQ(read.tree().empty(), row.fault != ReadFault::None);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Snapshots,
    testing::Values(
        SnapshotCase{{"Readable"}, "<SimBase.Document><A>1</A></SimBase.Document>", ReadFault::None, false, ""},
        SnapshotCase{{"NeverClosed"},
                     "<SimBase.Document><Launch.Addon><Name>x</Name>",
                     ReadFault::Damaged,
                     true,
                     "the file ends before the add-on block \"x\" opened on line 1 was closed"},
        SnapshotCase{{"Empty"}, "", ReadFault::NotALaunchList, false, "the file is empty"},
        SnapshotCase{{"OtherDocument"},
                     "<html><body>",
                     ReadFault::NotALaunchList,
                     false,
                     "the file holds another kind of XML document (<html>), not a launch list"},
        SnapshotCase{{"Binary"},
                     std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0\x01\0\0\0", 24),
                     ReadFault::Binary,
                     false,
                     "the file holds binary data, not a launch list"}),
    RowLabel());

TEST(Snapshots, NoFileAndAFolderAreToldApart)
{
    TempFolder folder;
    const ListSnapshot missing(folder / "exe.xml", DocumentValues{});
    EXPECT_EQ(missing.fault(), ReadFault::Missing);
    EXPECT_FALSE(missing.stamp().exists);

    fs::create_directory(folder / "exe.xml");
    const ListSnapshot notAFile(folder / "exe.xml", DocumentValues{});
    EXPECT_EQ(notAFile.fault(), ReadFault::NotRegular);
    EXPECT_EQ(notAFile.error()->reason(), "not a regular file");
    // Whatever stands there later is no change of a list that was never read.
    EXPECT_TRUE(notAFile.stamp().exists);
    EXPECT_TRUE(notAFile.stamp().sameContent(currentStamp(folder / "exe.xml")));
}

} // namespace
} // namespace pellugo
