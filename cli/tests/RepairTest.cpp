#include <gtest/gtest.h>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using namespace std::string_literals;
namespace fs = std::filesystem;

CliRun runCliOn(const std::vector<std::string> &args)
{
    return runCliWith(FixedEnvironment(), args);
}

constexpr const char *Damaged = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                                "  <Launch.Addon>\n"
                                "    <Name>Cloud Painter</Name>\n"
                                "    <Path>C:\\Tools\\Clouds\\painter.exe<\\Path>\n"
                                "  </Launch.Addon>\n"
                                "  <Launch.Addon>\n"
                                "    <Name>Radio Deck</Name>\n";

constexpr const char *DamagedRepairs =
    "FILE:4:38: repaired: the closing tag <\\Path> is written with a backslash; read it as </Path>\n"
    "FILE:8:1: repaired: the file ends before the add-on block \"Radio Deck\" opened on line 6 was closed; "
    "closed it\n"
    "FILE:8:1: repaired: the file ends before the list <SimBase.Document> opened on line 1 was closed; "
    "closed it\n";

constexpr const char *DamagedRepairedTree = "Launch.Addon=\n"
                                            "  Name=Cloud Painter\n"
                                            "  Path=C:\\Tools\\Clouds\\painter.exe\n"
                                            "Launch.Addon=\n"
                                            "  Name=Radio Deck\n";

// One repair command line on exe.xml in a fresh folder. In `target`, `out`
// and `err`, FILE stands for the list's path as given and DIR for the folder.
struct RepairCase : TableRow {
    std::string bytes;
    const char *target;  // OUT, or null to repair in place
    int status;
    std::string out;
    const char *err;       // a part of what is printed there
    const char *written;   // the tree of what FILE or OUT holds afterwards, or null when nothing is written
    std::vector<std::string> names;
};

class Repairs : public testing::TestWithParam<RepairCase> {};

TEST_P(Repairs, WriteOnlyTheRecoveredListAndKeepTheDamagedOriginal)
{
    const RepairCase &row = GetParam();
    TempFolder folder;
    const std::string file = folder.write("exe.xml", row.bytes).string();
    const auto given = [&](std::string text) {
        return replaced(replaced(std::move(text), "FILE", file), "DIR", folder.path().string());
    };
    std::vector<std::string> args{"repair", file};
    if (row.target)
        args.push_back(given(row.target));

    const CliRun run = runCliOn(args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, given(row.out));
    EXPECT_NE(run.err.find(given(row.err)), std::string::npos) << run.err;
    if (!*row.err) {
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(folder.names(), row.names);

    std::error_code noSuchFile;
    const bool inPlace = !row.target || fs::equivalent(args[2], file, noSuchFile);
    if (row.written) {
        const auto written = loadFile(inPlace ? fs::path(file) : fs::path(args[2]));
        EXPECT_EQ(dump(written->tree), row.written);
    }
    if (!row.written || !inPlace) {
        EXPECT_EQ(readBytes(file), row.bytes);
    }
    if (fs::exists(file + ".unreadable")) {
        EXPECT_EQ(readBytes(file + ".unreadable"), row.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Repairs,
    testing::Values(
        RepairCase{{"FineListLeftAlone"}, readBytes(testData("damaged/odd-layout-fine.xml")), nullptr, 0,
                   "FILE: nothing to repair: the list loads as it is\n", "", nullptr, {"exe.xml"}},
        RepairCase{{"FineListOutNotWritten"}, readBytes(testData("damaged/one-line-fine.xml")), "FILE.out", 0,
                   "FILE: nothing to repair: the list loads as it is\n", "", nullptr, {"exe.xml"}},
        RepairCase{{"DamagedToOut"}, Damaged, "FILE.out", 0, DamagedRepairs, "", DamagedRepairedTree,
                   {"exe.xml", "exe.xml.out"}},
        RepairCase{{"DamagedInPlace"}, Damaged, nullptr, 0,
                   DamagedRepairs + "FILE: the damaged original was kept in FILE.unreadable\n"s, "",
                   DamagedRepairedTree, {"exe.xml", "exe.xml.unreadable"}},
        // OUT naming FILE in another spelling is a repair in place.
        RepairCase{{"DamagedInPlaceByAnotherName"}, Damaged, "DIR/./exe.xml", 0,
                   DamagedRepairs + "FILE: the damaged original was kept in FILE.unreadable\n"s, "",
                   DamagedRepairedTree, {"exe.xml", "exe.xml.unreadable"}},
        RepairCase{{"NothingRecoverableInPlace"}, "\x7F" "ELF\x02\x01\x01\0\0\0"s, nullptr, 2, "",
                   "FILE: nothing could be recovered: the file holds binary data, not a launch list", nullptr,
                   {"exe.xml"}},
        RepairCase{{"NothingRecoverableToOut"}, "<html><body><p>Hello", "FILE.out", 2, "",
                   "FILE: nothing could be recovered: the file holds another kind of XML document (<html>)", nullptr,
                   {"exe.xml"}},
        RepairCase{{"OutFolderMissing"}, Damaged, "FILE.d/out.xml", 1, DamagedRepairs, "out.xml", nullptr,
                   {"exe.xml"}}),
    RowLabel());

TEST(Repair, AnEarlierKeptCopyWithOtherContentIsNeverReplaced)
{
    TempFolder folder;
    const std::string file = folder.write("exe.xml", Damaged).string();
    folder.write("exe.xml.unreadable", "an older list");
    const CliRun run = runCliOn({"repair", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(file + ": the damaged original was kept in " + file + ".unreadable-2\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(readBytes(file + ".unreadable"), "an older list");
    EXPECT_EQ(readBytes(file + ".unreadable-2"), Damaged);
}

TEST(Repair, AFileThatCannotBeOpenedIsExitStatusTwoAndNothingIsWritten)
{
    TempFolder folder;
    const std::string file = (folder / "missing.xml").string();
    const CliRun run = runCliOn({"repair", file, (folder / "out.xml").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    EXPECT_TRUE(folder.names().empty());
}

TEST(Repair, AWrongCommandLineIsExitStatusTwoAndWritesNothing)
{
    TempFolder folder;
    const std::string file = folder.write("exe.xml", Damaged).string();
    const std::string out = (folder / "out.xml").string();
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"repair"}, {"repair", file, out, out}, {"check", file, out}}) {
        const CliRun run = runCliOn(args);
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("For more, run pellugo-cli " + args[0] + " --help."), std::string::npos) << run.err;
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
    EXPECT_EQ(readBytes(file), Damaged);
}

} // namespace
} // namespace pellugo
