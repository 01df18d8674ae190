// Writing a list in place: an OUT that is FILE itself under another name, a
// hard link, is written as FILE is, with the copies kept beside it; a list
// that may not be written is left as it was, with nothing new beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

CliRun runCliOn(const std::vector<std::string> &args)
{
    return runCliWith(FixedEnvironment(), args);
}

// A list that loads, written in another layout than the editor's, so that
// rewriting it changes its bytes.
const std::string Loads = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr>"
                          "<Launch.Addon><Disabled>False</Disabled><Name>Radio</Name>"
                          "<Path>C:\\Tools\\radio.exe</Path></Launch.Addon></SimBase.Document>";
// A list that does not load and that repair mends.
const std::string Damaged = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr>"
                            "<Launch.Addon><Name>Radio</Name><Path>C:\\Tools\\radio.exe</Path></SimBase.Document>";

// rewrite or repair of exe.xml with OUT a hard link to it, at `link` in the
// folder (which may be in a subfolder).
struct HardLinkCase : TableRow {
    const char *verb;
    const std::string *bytes;
    const char *link;
    const char *kept;  // the copy beside exe.xml of what it held
};

class HardLinkedOut : public testing::TestWithParam<HardLinkCase> {};

TEST_P(HardLinkedOut, IsTheListItselfWrittenInPlace)
{
    const HardLinkCase &row = GetParam();
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", *row.bytes);
    // What the verb makes of the list, printed rather than written.
    const CliRun printed = runCliOn({row.verb, list.string(), "-"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    ASSERT_NE(printed.out, *row.bytes);
    const fs::path link = folder / row.link;
    fs::create_directories(link.parent_path());
    fs::create_hard_link(list, link);

    const CliRun run = runCliOn({row.verb, list.string(), link.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The new version went to FILE's name after the list was kept beside it,
    // as for a write in place; written to OUT's name alone, exe.xml would
    // still hold its old bytes and nothing would be kept.
    EXPECT_EQ(readBytes(list), printed.out);
    EXPECT_EQ(readBytes(folder / row.kept), *row.bytes);
    std::vector<std::string> names{"exe.xml", row.kept, fs::path(row.link).begin()->string()};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, HardLinkedOut,
    testing::Values(HardLinkCase{{"Rewrite"}, "rewrite", &Loads, "out.xml", "exe.bak"},
                    HardLinkCase{{"RewriteLinkElsewhere"}, "rewrite", &Loads, "other/exe.xml", "exe.bak"},
                    HardLinkCase{{"Repair"}, "repair", &Damaged, "out.xml", "exe.xml.unreadable"},
                    HardLinkCase{{"RepairLinkElsewhere"}, "repair", &Damaged, "other/exe.xml", "exe.xml.unreadable"}),
    RowLabel());

// A writing verb on a list without write permission; FILE stands for its path.
struct ReadOnlyCase : TableRow {
    const std::string *bytes;
    std::vector<std::string> args;
};

class ReadOnlyList : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyList, IsRefusedAndNothingIsWrittenBesideIt)
{
    const ReadOnlyCase &row = GetParam();
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", *row.bytes);
    // Refused for every user, root too, whom the system would let write.
    fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> args;
    for (const std::string &arg : row.args)
        args.push_back(replaced(arg, "FILE", list.string()));

    const CliRun run = runCliOn(args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(list.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(list), *row.bytes);
    EXPECT_EQ(fs::status(list).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // No backup, no kept copy, no temporary, no lock.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, ReadOnlyList,
    testing::Values(
        ReadOnlyCase{{"Add"}, &Loads, {"add", "--file", "FILE", "--name", "New", "--path", "C:\\New\\new.exe"}},
        ReadOnlyCase{{"AddSamePath"}, &Loads, {"add", "--file", "FILE", "--name", "New", "--path", "C:\\Tools\\radio.exe"}},
        ReadOnlyCase{{"Remove"}, &Loads, {"remove", "--file", "FILE", "--name", "Radio"}},
        ReadOnlyCase{{"Disable"}, &Loads, {"disable", "--file", "FILE", "--name", "Radio"}},
        ReadOnlyCase{{"Set"}, &Loads, {"set", "--file", "FILE", "--name", "Radio", "Name", "Tuned"}},
        ReadOnlyCase{{"RewriteInPlace"}, &Loads, {"rewrite", "FILE"}},
        ReadOnlyCase{{"RepairInPlace"}, &Damaged, {"repair", "FILE"}},
        ReadOnlyCase{{"AddRepairingFirst"}, &Damaged,
                     {"add", "--repair", "--file", "FILE", "--name", "New", "--path", "C:\\New\\new.exe"}}),
    RowLabel());

} // namespace
} // namespace pellugo
