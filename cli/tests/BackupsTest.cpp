#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>

#include <nlohmann/json.hpp>

#include "cli/ListFile.h"
#include "cli/tests/support/CliRun.h"
#include "document/SideCopies.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TimeZone.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// `args` with FILE standing for the list exe.xml in `folder` and "DIR/" for
// the folder's path with the system's separator after it.
std::vector<std::string> given(const TempFolder &folder, std::vector<std::string> args)
{
    for (std::string &arg : args)
        arg = replaced(replaced(arg, "FILE", (folder / "exe.xml").string()), "DIR/", (folder.path() / "").string());
    return args;
}

// A list as an installer found it, in Windows-1252 ("Caf\xE9" is "Café"),
// and as it left it: a block added, one disabled.
const std::string Before = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
                           "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                           "  <Descr>Launch</Descr>\n"
                           "  <Launch.Addon><Name>Caf\xE9</Name><Path>C:\\Tools\\cafe.exe</Path></Launch.Addon>\n"
                           "  <Launch.Addon><Name>Radio</Name><Path>C:\\Tools\\radio.exe</Path>"
                           "<Disabled>False</Disabled></Launch.Addon>\n"
                           "</SimBase.Document>\n";

const std::string After = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
                          "  <Descr>Launch</Descr>\r\n"
                          "  <Launch.Addon><Name>Caf\xC3\xA9</Name><Path>C:\\Tools\\cafe.exe</Path></Launch.Addon>\r\n"
                          "  <Launch.Addon><Name>Radio</Name><Path>C:\\Tools\\radio.exe</Path>"
                          "<Disabled>True</Disabled></Launch.Addon>\r\n"
                          "  <Launch.Addon><Name>Scenery</Name><Path>C:\\Scenery\\tool.exe</Path></Launch.Addon>\r\n"
                          "</SimBase.Document>\r\n";

// Before, damaged: its first Path closed with a backslash, its end cut off.
const std::string Damaged = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                            "  <Descr>Launch</Descr>\n"
                            "  <Launch.Addon><Name>Caf\xC3\xA9</Name><Path>C:\\Tools\\cafe.exe<\\Path></Launch.Addon>\n"
                            "  <Launch.Addon><Name>Radio</Name><Path>C:\\Tools\\radio.exe</Path>"
                            "<Disabled>False</Disabled></Launch.Addon>\n";

// What --repair restores of Damaged: its blocks in the saved layout.
const std::string DamagedRepaired = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
                                    "  <Descr>Launch</Descr>\r\n"
                                    "  <Launch.Addon>\r\n"
                                    "    <Name>Caf\xC3\xA9</Name>\r\n"
                                    "    <Path>C:\\Tools\\cafe.exe</Path>\r\n"
                                    "  </Launch.Addon>\r\n"
                                    "  <Launch.Addon>\r\n"
                                    "    <Name>Radio</Name>\r\n"
                                    "    <Path>C:\\Tools\\radio.exe</Path>\r\n"
                                    "    <Disabled>False</Disabled>\r\n"
                                    "  </Launch.Addon>\r\n"
                                    "</SimBase.Document>\r\n";

const std::string Binary("\x00\x01\x02\xFF", 4);

// 2026-12-15 06:MM:30.5 UTC as a file's time: half a second in, so that
// going between the system's clock and the file clock by their readings
// now cannot move it into the second before or after.
fs::file_time_type at(int minute)
{
    using namespace std::chrono;
    const sys_time<milliseconds> when =
        sys_days{year{2026} / 12 / 15} + hours{6} + minutes{minute} + seconds{30} + milliseconds{500};
    return time_point_cast<fs::file_time_type::duration>(when - system_clock::now() + fs::file_time_type::clock::now());
}

// Beside the list: its backup, one dated backup, a damaged kept copy and
// one that is no list at all, each written at another time.
TEST(Backups, EveryKindNewestFirstWithWhatItHolds)
{
    useUtcAsLocalTime();
    TempFolder folder;
    const fs::path list = folder / "exe.xml";
    folder.write("exe.xml", Before);
    writeBackup(list);
    fs::last_write_time(folder / "exe.bak", at(1));
    folder.write("exe.xml", After);
    writeBackup(list);
    fs::last_write_time(folder / "exe.bak", at(5));
    fs::last_write_time(folder.write("exe.xml.unreadable", Damaged), at(3));
    fs::last_write_time(folder.write("exe.xml.changed-2", Binary), at(4));

    const CliRun run = runIn(folder, {"backups", "--file", list.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto path = [&](const char *name) { return escaped((folder / name).string()) + "\n"; };
    const std::string lines[] = {
        "backup\t2026-12-15 06:05:30\t3 add-on blocks\t" + path("exe.bak"),
        "changed\t2026-12-15 06:04:30\tunreadable: ",
        "unreadable\t2026-12-15 06:03:30\tdamaged, 2 add-on blocks recoverable\t" + path("exe.xml.unreadable"),
        "dated\t2026-12-15 06:01:30\t2 add-on blocks\t" + path("exe.2026-12-15-0601.bak"),
    };
    std::size_t from = 0;
    for (const std::string &line : lines) {
        const std::size_t found = run.out.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\nin\n" << run.out;
        from = found + line.size();
    }
    EXPECT_NE(run.out.find("\t" + path("exe.xml.changed-2")), std::string::npos) << run.out;

    const Json json = Json::parse(runIn(folder, {"backups", "--json", "--file", list.string()}).out);
    EXPECT_EQ(json["file"], list.string());
    const Json &backups = json["backups"];
    ASSERT_EQ(backups.size(), 4u);
    EXPECT_EQ(backups[0]["time"], "2026-12-15T06:05:30Z");
    const std::vector<std::tuple<const char *, bool, Json>> expected{
        {"backup", true, 3}, {"changed", false, nullptr}, {"unreadable", false, 2}, {"dated", true, 2}};
    for (std::size_t at = 0; at < expected.size(); ++at) {
        const auto &[kind, loads, blocks] = expected[at];
        EXPECT_EQ(backups[at]["kind"], kind);
        EXPECT_EQ(backups[at]["loads"], loads);
        EXPECT_EQ(backups[at]["blocks"], blocks);
        EXPECT_EQ(backups[at]["problem"].is_null(), loads) << at;
    }
}

// diff with the list exe.xml and its copies in a fresh folder: exit status,
// what it prints on standard output (FILE and DIR stand for the list and
// the folder) and a part of standard error.
struct DiffCase : TableRow {
    std::optional<std::string> backup;  // exe.bak
    std::optional<std::string> list;
    std::vector<std::string> args;
    int status;
    std::string out;
    const char *err;
};

class Diff : public testing::TestWithParam<DiffCase> {};

TEST_P(Diff, SaysWhatChangedSinceTheBackupWithDiffsExitStatus)
{
    const DiffCase &row = GetParam();
    TempFolder folder;
    if (row.backup)
        folder.write("exe.bak", *row.backup);
    if (row.list)
        folder.write("exe.xml", *row.list);
    folder.write("binary.bak", Binary);
    const std::vector<std::string> names = folder.names();
    const CliRun run = runIn(folder, given(folder, row.args));
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, given(folder, {row.out})[0]);
    EXPECT_NE(run.err.find(given(folder, {row.err})[0]), std::string::npos) << run.err;
    if (!*row.err) {
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(folder.names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Diff,
    testing::Values(
        // The same entries in another encoding and layout are the same list.
        DiffCase{{"Same"}, Before,
                 replaced(replaced(Before.substr(Before.find('\n') + 1), "\n", "\r\n"), "Caf\xE9", "Caf\xC3\xA9"),
                 {"diff", "--file", "FILE"}, 0, "", ""},
        DiffCase{{"WhatAnInstallerChanged"}, Before, After, {"diff", "--file", "FILE"}, 1,
                 "added add-on block 3 \"Scenery\" (C:\\Scenery\\tool.exe)\n"
                 "add-on block 2 \"Radio\" (C:\\Tools\\radio.exe): Disabled changed from \"False\" to \"True\"\n",
                 ""},
        // A bare name that is not in the working folder is a copy beside the list.
        DiffCase{{"BackupNamedBesideTheList"}, After, Before, {"diff", "--file", "FILE", "exe.bak"}, 1,
                 "removed add-on block 3 \"Scenery\" (C:\\Scenery\\tool.exe)\n"
                 "add-on block 2 \"Radio\" (C:\\Tools\\radio.exe): Disabled changed from \"True\" to \"False\"\n",
                 ""},
        DiffCase{{"NoBackup"}, std::nullopt, After, {"diff", "--file", "FILE"}, 2, "",
                 "FILE: there is no backup DIR/exe.bak to compare it with"},
        DiffCase{{"GivenBackupMissing"}, Before, After, {"diff", "--file", "FILE", "DIR/exe.old"}, 2, "",
                 "DIR/exe.old: there is no such file"},
        DiffCase{{"ListMissing"}, Before, std::nullopt, {"diff", "--file", "FILE"}, 2, "",
                 "FILE: there is no such file"},
        // A BACKUP given is read in place of the .bak.
        DiffCase{{"GivenBackupWithNothingToRecover"}, Before, After, {"diff", "--file", "FILE", "DIR/binary.bak"}, 2, "",
                 "DIR/binary.bak"},
        // A damaged side is compared as it is recovered, and never counts as
        // the same list: these two differ in their bytes.
        DiffCase{{"DamagedListRecoveredIsNoDifferenceButNotTheSame"}, Before, Damaged, {"diff", "--file", "FILE"},
                 1, "", "FILE:3:"},
        DiffCase{{"DamagedListComparedAsRecovered"}, After, Damaged, {"diff", "--file", "FILE"}, 1,
                 "removed add-on block 3 \"Scenery\" (C:\\Scenery\\tool.exe)\n"
                 "add-on block 2 \"Radio\" (C:\\Tools\\radio.exe): Disabled changed from \"True\" to \"False\"\n",
                 "; compared what the recovering reader finds in it\n"}),
    RowLabel());

TEST(Diff, JsonIsOneObject)
{
    TempFolder folder;
    folder.write("exe.bak", Before);
    const std::string list = folder.write("exe.xml", After).string();
    const CliRun run = runIn(folder, {"diff", "--json", "--file", list});
    EXPECT_EQ(run.status, 1);
    const Json json = Json::parse(run.out);
    EXPECT_EQ(json["backup"], (folder / "exe.bak").string());
    EXPECT_EQ(json["fileRecovered"], false);
    EXPECT_EQ(json["header"], Json::array());
    EXPECT_EQ(json["removed"], Json::array());
    EXPECT_EQ(json["added"], Json::parse(R"([{"index": 3, "name": "Scenery", "path": "C:\\Scenery\\tool.exe"}])"));
    EXPECT_EQ(json["changed"], Json::parse(R"([{"index": 2, "previousIndex": 2, "name": "Radio",
        "path": "C:\\Tools\\radio.exe",
        "changes": [{"kind": "element", "name": "Disabled", "before": "False", "after": "True"}]}])"));
    EXPECT_EQ(json["moved"], Json::array());
}

// restore COPY on exe.xml in a fresh folder, the copy written as copy.xml:
// exit status, the list's bytes afterwards (nothing: there as it was), where
// the version it replaced went, and a part of what is said (standard output
// when it succeeds, else standard error).
struct RestoreCase : TableRow {
    std::optional<std::string> list;
    std::string copy;
    std::vector<std::string> flags;
    int status;
    std::optional<std::string> restored;
    const char *kept;  // the file holding the list's old bytes; null: none
    const char *says;
};

class Restore : public testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, PutsTheCopyInPlaceAndKeepsWhatItReplaces)
{
    const RestoreCase &row = GetParam();
    TempFolder folder;
    if (row.list)
        folder.write("exe.xml", *row.list);
    folder.write("copy.xml", row.copy);
    const std::vector<std::string> names = folder.names();
    std::vector<std::string> args{"restore", "--file", "FILE", "DIR/copy.xml"};
    args.insert(args.end(), row.flags.begin(), row.flags.end());

    const CliRun run = runIn(folder, given(folder, args));
    EXPECT_EQ(run.status, row.status);
    EXPECT_NE((run.status == 0 ? run.out : run.err).find(given(folder, {row.says})[0]), std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(readBytes(folder / "copy.xml"), row.copy);
    if (!row.restored) {
        EXPECT_EQ(folder.names(), names);
        EXPECT_EQ(readBytes(folder / "exe.xml"), row.list.value_or(""));
        return;
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readBytes(folder / "exe.xml"), *row.restored);
    if (row.kept) {
        EXPECT_EQ(readBytes(folder / row.kept), *row.list);
    }
    std::vector<std::string> written = names;
    for (const char *name : {"exe.xml", row.kept}) {
        if (name && std::find(written.begin(), written.end(), name) == written.end())
            written.push_back(name);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(folder.names(), written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Restore,
    testing::Values(
        // Byte for byte, declaration and encoding included.
        RestoreCase{{"CopyThatLoadsAsItIs"}, After, Before, {}, 0, Before, "exe.bak",
                    "FILE: restored from DIR/copy.xml\nFILE: the version it replaced is kept in DIR/exe.bak\n"},
        RestoreCase{{"RepairGivenForACopyThatLoads"}, After, Before, {"--repair"}, 0, Before, "exe.bak", "restored"},
        RestoreCase{{"MissingListIsCreated"}, std::nullopt, Before, {}, 0, Before, nullptr,
                    "FILE: created from DIR/copy.xml\n"},
        // A list that does not load cannot have a backup: its bytes are kept as
        // repair keeps them.
        RestoreCase{{"DamagedListIsKeptAsUnreadable"}, Damaged, Before, {}, 0, Before, "exe.xml.unreadable",
                    "the version it replaced is kept in DIR/exe.xml.unreadable\n"},
        RestoreCase{{"BinaryListIsKeptAsUnreadable"}, Binary, Before, {}, 0, Before, "exe.xml.unreadable",
                    "restored"},
        RestoreCase{{"DamagedCopyIsRefused"}, After, Damaged, {}, 2, std::nullopt, nullptr,
                    "DIR/copy.xml:3:"},
        RestoreCase{{"DamagedCopyRefusalSuggestsRepair"}, After, Damaged, {}, 2, std::nullopt, nullptr,
                    "give --repair"},
        RestoreCase{{"DamagedCopyRepaired"}, After, Damaged, {"--repair"}, 0, DamagedRepaired, "exe.bak",
                    "DIR/copy.xml:3:"},
        RestoreCase{{"NothingToRecover"}, After, Binary, {"--repair"}, 2, std::nullopt, nullptr,
                    "DIR/copy.xml: nothing could be recovered"},
        RestoreCase{{"CopyThatIsNoList"}, After, "just some words", {}, 2, std::nullopt, nullptr, "DIR/copy.xml"},
        RestoreCase{{"SameBytesWriteNothing"}, Before, Before, {}, 0, std::nullopt, nullptr,
                    "FILE: already holds what DIR/copy.xml holds; nothing was written\n"}),
    RowLabel());

// A copy of another kind of file is no list to put in the list's place: a
// SimConnect.xml, or a dll.xml's blocks for exe.xml; --force restores it
// all the same.
TEST(Restore, ACopyOfAnotherKindIsRefusedUnlessForced)
{
    const std::vector<std::pair<std::string, std::string>> copies{
        {"<SimBase.Document Type=\"SimConnect\" version=\"1,0\"><SimConnect.Comm><Protocol>IPv4</Protocol>"
         "</SimConnect.Comm></SimBase.Document>",
         "is a SimConnect.xml file, not a launch list"},
        {"<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon><Name>Nav</Name><Path>C:\\nav.dll</Path>"
         "<DLLStartName>Start</DLLStartName><DLLStopName>Stop</DLLStopName></Launch.Addon></SimBase.Document>",
         "is a dll.xml: its add-on blocks hold DLLStartName, which exe.xml's do not"},
    };
    for (const auto &[copy, says] : copies) {
        TempFolder folder;
        const std::string list = folder.write("exe.xml", Before).string();
        const std::string other = folder.write("other.xml", copy).string();
        const CliRun refused = runIn(folder, {"restore", "--file", list, "other.xml"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, "pellugo-cli: " + other + " " + says + "; nothing was restored to " + list
                                   + "; give --force to restore it all the same\n");
        EXPECT_EQ(readBytes(list), Before);
        EXPECT_EQ(runIn(folder, {"restore", "--file", list, "other.xml", "--force"}).status, 0);
        EXPECT_EQ(readBytes(list), copy);
    }
}

// A BACKUP given by its name alone is the copy beside the list, whatever
// the working folder holds under that name; one with a folder is as given.
TEST(Restore, ABareNameIsTheCopyBesideTheList)
{
    TempFolder folder;
    const fs::path beside = folder / "sim";
    fs::create_directory(beside);
    const std::string list = (beside / "exe.xml").string();
    folder.write("sim/exe.xml", After);
    folder.write("sim/exe.bak", Before);
    folder.write("exe.bak", After);  // in the working folder: not the list's
    const CliRun run = runIn(folder, {"restore", "--file", list, "exe.bak"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(list), Before);
    EXPECT_NE(run.out.find("restored from " + (beside / "exe.bak").string()), std::string::npos) << run.out;

    EXPECT_EQ(runIn(folder, {"restore", "--file", list, "./exe.bak"}).status, 0);
    EXPECT_EQ(readBytes(list), After);
}

TEST(Restore, MissingCopyChangesNothing)
{
    TempFolder folder;
    const std::string list = folder.write("exe.xml", After).string();
    const CliRun run = runIn(folder, {"restore", "--file", list, (folder / "exe.bak").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pellugo-cli: " + (folder / "exe.bak").string() + ": there is no such file\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

// The .bak is read before it is replaced, so restoring it twice is an undo
// and a redo, each version kept on the way.
TEST(Restore, FromTheBackupTwiceIsUndoAndRedo)
{
    TempFolder folder;
    const fs::path list = folder / "exe.xml";
    folder.write("exe.xml", Before);
    writeBackup(list);
    folder.write("exe.xml", After);
    const std::vector<std::string> args{"restore", "--file", list.string(), (folder / "exe.bak").string()};

    ASSERT_EQ(runIn(folder, args).status, 0);
    EXPECT_EQ(readBytes(list), Before);
    EXPECT_EQ(readBytes(folder / "exe.bak"), After);
    ASSERT_EQ(datedBackups(list).size(), 1u);
    EXPECT_EQ(readBytes(datedBackups(list)[0]), Before);

    ASSERT_EQ(runIn(folder, args).status, 0);
    EXPECT_EQ(readBytes(list), After);
    EXPECT_EQ(readBytes(folder / "exe.bak"), Before);
    EXPECT_EQ(datedBackups(list).size(), 2u);
}

// What restore would write, printed instead: the bytes the real run then
// writes, and nothing on disk before it.
TEST(Restore, DryRunPrintsTheBytesAndWritesNothing)
{
    for (const auto &[copy, flags] : {std::pair{Before, std::vector<std::string>{}},
                                      std::pair{Damaged, std::vector<std::string>{"--repair"}}}) {
        TempFolder folder;
        const std::string list = folder.write("exe.xml", After).string();
        folder.write("copy.xml", copy);
        std::vector<std::string> args{"restore", "--file", list, (folder / "copy.xml").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        args.push_back("--dry-run");
        const CliRun dry = runIn(folder, args);
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"copy.xml", "exe.xml"}));
        EXPECT_EQ(readBytes(list), After);
        EXPECT_NE(dry.err.find(list + ": would be restored from "), std::string::npos) << dry.err;

        args.pop_back();
        EXPECT_EQ(runIn(folder, args).status, 0);
        EXPECT_EQ(readBytes(list), dry.out);
    }
}

} // namespace
} // namespace pellugo
