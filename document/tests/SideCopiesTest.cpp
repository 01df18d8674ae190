#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "document/AtomicFile.h"
#include "document/SideCopies.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TimeZone.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

TEST(SideCopies, BackupIsTheFileByteForByteBesideIt)
{
    TempFolder folder;
    fs::copy_file(testData("two-addons.xml"), folder / "exe.xml");
    writeBackup(folder / "exe.xml");
    // Declaration, comments outside the root and the layout are all kept.
    EXPECT_EQ(readBytes(folder / "exe.bak"), readBytes(testData("two-addons.xml")));

    // dll.xml gets its own backup; the two never overwrite each other.
    fs::copy_file(testData("node-kinds.xml"), folder / "dll.xml");
    writeBackup(folder / "dll.xml");
    EXPECT_EQ(readBytes(folder / "dll.bak"), readBytes(testData("node-kinds.xml")));
    EXPECT_EQ(readBytes(folder / "exe.bak"), readBytes(testData("two-addons.xml")));

    // A long path keeps its backup beside the full path.
    const fs::path deep = folder / std::string(90, 'd');
    fs::create_directories(deep);
    fs::copy_file(testData("two-addons.xml"), deep / "exe.xml");
    writeBackup(deep / "exe.xml");
    EXPECT_TRUE(fs::exists(deep / "exe.bak"));

    // So does one with names beyond ASCII.
    const fs::path inside = folder.path() / fs::path(u8"Größe ✈ Flüge");
    fs::create_directories(inside);
    fs::copy_file(testData("two-addons.xml"), inside / "exe.xml");
    writeBackup(inside / "exe.xml");
    EXPECT_EQ(readBytes(inside / "exe.bak"), readBytes(testData("two-addons.xml")));
}

TEST(SideCopies, AFailedBackupNamesTheBackup)
{
    TempFolder folder;
    folder.write("exe.xml", "<R/>");
    // A folder where the backup should go makes its write fail, even for root.
    fs::create_directory(folder / "exe.bak");
    try {
        writeBackup(folder / "exe.xml");
        FAIL() << "the backup was written";
    } catch (const FileWriteError &error) {
        EXPECT_NE(std::string(error.what()).find("exe.bak"), std::string::npos) << error.what();
    }
}

struct BackupCase : TableRow {
    const char *file;
    const char *backup;
};

class BackupNames : public testing::TestWithParam<BackupCase> {};

TEST_P(BackupNames, ReplaceTheExtensionOfTheLastName)
{
    EXPECT_EQ(backupPath(GetParam().file).string(), GetParam().backup);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, BackupNames,
    testing::Values(BackupCase{"Exe", "C:\\FSX\\exe.xml", "C:\\FSX\\exe.bak"},
                    BackupCase{"Dll", "/home/p/FSX/dll.xml", "/home/p/FSX/dll.bak"},
                    BackupCase{"NoExtension", "/home/p/launch", "/home/p/launch.bak"},
                    BackupCase{"DotInFolderOnly", "/home/p.q/launch", "/home/p.q/launch.bak"},
                    BackupCase{"DotInWindowsFolder", "C:\\a.b\\launch", "C:\\a.b\\launch.bak"},
                    BackupCase{"DriveOnly", "C:exe.xml", "C:exe.bak"},
                    BackupCase{"TwoDots", "exe.old.xml", "exe.old.bak"}),
    RowLabel());

TEST(SideCopies, KeptCopiesNeverReplaceOneWithOtherContent)
{
    TempFolder folder;
    const fs::path file = folder.write("exe.xml", "<broken");
    const fs::path first = keepUnreadableCopy(file);
    const fs::path again = keepUnreadableCopy(file);
    folder.write("exe.xml", "<broken differently");
    const fs::path other = keepUnreadableCopy(file);
    EXPECT_EQ(first, folder / "exe.xml.unreadable");
    EXPECT_EQ(again, folder / "exe.xml.unreadable");
    EXPECT_EQ(other, folder / "exe.xml.unreadable-2");
    EXPECT_EQ(readBytes(folder / "exe.xml.unreadable"), "<broken");
    EXPECT_EQ(readBytes(folder / "exe.xml.unreadable-2"), "<broken differently");
}

// Backups are named by the local time they were written; the tests write
// them at fixed times, read in UTC.
class BackupHistory : public testing::Test {
protected:
    void SetUp() override
    {
        useUtcAsLocalTime();
    }

    // Writes `bytes` as the list and its backup, as at a start, and dates the
    // new backup at minute `minute` of 2026-12-15 06:00 UTC.
    void start(const std::string &bytes, int minute)
    {
        folder.write("exe.xml", bytes);
        writeBackup(folder / "exe.xml");
        fs::last_write_time(folder / "exe.bak", at(minute));
    }

    static fs::file_time_type at(int minute)
    {
        using namespace std::chrono;
        // Half a minute in, so that the clocks' conversions cannot cross a minute.
        const sys_seconds when = sys_days{year{2026} / 12 / 15} + hours{6} + minutes{minute} + seconds{30};
        return time_point_cast<fs::file_time_type::duration>(when - system_clock::now()
                                                              + fs::file_time_type::clock::now());
    }

    std::vector<std::string> dated() const
    {
        std::vector<std::string> names;
        for (const fs::path &path : datedBackups(folder / "exe.xml"))
            names.push_back(path.filename().string());
        return names;
    }

    TempFolder folder;
};

TEST_F(BackupHistory, AReplacedBackupThatDiffersIsKeptUnderItsDate)
{
    start("first", 4);
    // The same content again replaces nothing worth keeping.
    start("first", 5);
    EXPECT_EQ(dated(), std::vector<std::string>{});
    EXPECT_EQ(readBytes(folder / "exe.bak"), "first");

    start("second", 9);
    EXPECT_EQ(dated(), std::vector<std::string>{"exe.2026-12-15-0605.bak"});
    EXPECT_EQ(readBytes(folder / "exe.2026-12-15-0605.bak"), "first");
    EXPECT_EQ(readBytes(folder / "exe.bak"), "second");
}

// Nothing moves before the new backup and the record that names the old
// one are both written: a record that cannot be written leaves the old
// backup where it was, and no dated copy beside it.
TEST_F(BackupHistory, AFailedRecordMovesNothing)
{
    start("first", 4);
    fs::create_directory(folder / ".exe.bak.history");
    folder.write("exe.xml", "second");
    EXPECT_THROW(writeBackup(folder / "exe.xml"), FileWriteError);
    EXPECT_EQ(readBytes(folder / "exe.bak"), "first");
    EXPECT_EQ(dated(), std::vector<std::string>{});
    fs::remove(folder / ".exe.bak.history");
    writeBackup(folder / "exe.xml");
    EXPECT_EQ(dated(), std::vector<std::string>{"exe.2026-12-15-0604.bak"});
    EXPECT_EQ(readBytes(folder / "exe.bak"), "second");
}

TEST_F(BackupHistory, TheNewestTenAreKeptInTheOrderTheyWereWritten)
{
    for (int i = 0; i < 14; ++i)
        start("version " + std::to_string(i), i / 2);  // two backups in each minute
    const std::vector<std::string> kept = dated();
    ASSERT_EQ(kept.size(), KeptBackups);
    // 13 replaced backups written at minutes 0,0,1,1,...,6: the oldest three go.
    EXPECT_EQ(kept.front(), "exe.2026-12-15-0601-2.bak");
    EXPECT_EQ(kept[1], "exe.2026-12-15-0602.bak");
    EXPECT_EQ(kept.back(), "exe.2026-12-15-0606.bak");
    EXPECT_EQ(readBytes(folder / kept.back()), "version 12");
    EXPECT_EQ(readBytes(folder / "exe.bak"), "version 13");
    // Files that only look alike are never counted or removed.
    folder.write("exe.2026-12-15-06.bak", "mine");
    folder.write("dll.2026-12-15-0600.bak", "dll");
    start("version 14", 30);
    EXPECT_EQ(dated().size(), KeptBackups);
    EXPECT_TRUE(fs::exists(folder / "exe.2026-12-15-06.bak"));
    EXPECT_TRUE(fs::exists(folder / "dll.2026-12-15-0600.bak"));
}

TEST_F(BackupHistory, WithinOneMinuteTheNewestTenAreKept)
{
    for (int i = 0; i < 15; ++i)
        start("version " + std::to_string(i), 7);
    // Fourteen superseded versions: the newest ten stay, each under its own name.
    const std::vector<std::string> kept = dated();
    ASSERT_EQ(kept.size(), KeptBackups);
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(readBytes(folder / kept[i]), "version " + std::to_string(i + 4)) << kept[i];
    EXPECT_EQ(readBytes(folder / "exe.bak"), "version 14");
}

// Only what Pellugo can show it wrote is removed: not a user's own file under
// a backup's name, not a folder, not a link, not a backup the user changed.
TEST_F(BackupHistory, PruningRemovesOnlyPellugosOwnBackups)
{
    folder.write("exe.2026-12-15-0600.bak", "the user's own");
    fs::create_directory(folder / "exe.2026-12-15-0600-2.bak");
#ifndef _WIN32
    folder.write("target", "a link's target");
    fs::create_symlink(folder / "target", folder / "exe.2026-12-15-0600-3.bak");
#endif
    start("version 0", 0);
    start("version 1", 0);
    const fs::path changedByUser = folder / dated().front();
    folder.write(changedByUser.filename().string(), "edited by hand");
    for (int i = 2; i < 30; ++i)
        start("version " + std::to_string(i), 0);

    EXPECT_EQ(readBytes(folder / "exe.2026-12-15-0600.bak"), "the user's own");
    EXPECT_TRUE(fs::is_directory(folder / "exe.2026-12-15-0600-2.bak"));
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(folder / "exe.2026-12-15-0600-3.bak"));
    EXPECT_EQ(readBytes(folder / "target"), "a link's target");
#endif
    EXPECT_EQ(readBytes(changedByUser), "edited by hand");
    const std::vector<std::string> kept = dated();
    ASSERT_EQ(kept.size(), KeptBackups);
    EXPECT_EQ(readBytes(folder / kept.back()), "version 28");
}

// Dated backups the record does not know (a folder copied without it) are
// counted and pruned in their turn by their names and what they hold; a
// file of such a name that holds no list is never one of them.
TEST_F(BackupHistory, UnrecordedDatedBackupsArePrunedInTheirTurn)
{
    const std::string list = "<SimBase.Document></SimBase.Document>";
    for (int minute = 10; minute < 22; ++minute)
        folder.write("exe.2026-12-15-06" + std::to_string(minute) + ".bak", list + std::to_string(minute));
    folder.write("exe.2026-12-15-0600.bak", "the user's own notes");
    start("before", 30);
    start("after", 31);

    const std::vector<std::string> kept = dated();
    ASSERT_EQ(kept.size(), KeptBackups);
    EXPECT_EQ(kept.front(), "exe.2026-12-15-0613.bak");
    EXPECT_EQ(kept.back(), "exe.2026-12-15-0630.bak");
    for (const char *gone : {"exe.2026-12-15-0610.bak", "exe.2026-12-15-0611.bak", "exe.2026-12-15-0612.bak"})
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    EXPECT_EQ(readBytes(folder / "exe.2026-12-15-0600.bak"), "the user's own notes");
}

// Every kind of copy, newest first by when it was written; names that only
// look like a copy's, folders and links are none.
TEST_F(BackupHistory, SideCopiesOfAListNewestFirst)
{
    start("first", 1);
    start("second", 3);
    start("third", 5);
    const std::pair<const char *, int> kept[] = {
        {"exe.xml.unreadable", 2}, {"exe.xml.unreadable-2", 4}, {"exe.xml.changed", 0}};
    for (const auto &[name, minute] : kept) {
        folder.write(name, name);
        fs::last_write_time(folder / name, at(minute));
    }
    for (const char *lookAlike : {"exe.xml.unreadable-1", "exe.xml.unreadable-02", "exe.xml.changed-x",
                                  "exe.xml.changedx", "dll.xml.changed", "exe.2026-12-15-0610.bak"})
        folder.write(lookAlike, "not a copy");
    fs::create_directory(folder / "exe.xml.changed-3");
#ifndef _WIN32
    fs::create_symlink(folder / "exe.xml", folder / "exe.xml.unreadable-4");
#endif

    std::string listed;
    for (const SideCopy &copy : sideCopiesOf(folder / "exe.xml")) {
        const char *kinds[] = {"backup", "dated", "unreadable", "changed"};
        listed += std::string(kinds[static_cast<int>(copy.kind)]) + " " + copy.path.filename().string() + "\n";
        EXPECT_EQ(copy.path.parent_path(), folder.path());
    }
    EXPECT_EQ(listed, "backup exe.bak\n"
                      "unreadable exe.xml.unreadable-2\n"
                      "dated exe.2026-12-15-0603.bak\n"
                      "unreadable exe.xml.unreadable\n"
                      "dated exe.2026-12-15-0601.bak\n"
                      "changed exe.xml.changed\n");
    EXPECT_TRUE(sideCopiesOf(folder / "other.xml").empty());

    // With the record lost, the dated backups are listed by their names and
    // what they hold; the look-alike, no list, is still not one of them.
    fs::remove(folder / ".exe.bak.history");
    folder.write("exe.2026-12-15-0603.bak", "<SimBase.Document><A>1</A></SimBase.Document>");
    std::string unrecorded;
    for (const SideCopy &copy : sideCopiesOf(folder / "exe.xml")) {
        if (copy.kind == SideCopyKind::DatedBackup)
            unrecorded += copy.path.filename().string() + "\n";
    }
    EXPECT_EQ(unrecorded, "exe.2026-12-15-0603.bak\n");
}

// Whether a backup is written again, told by what is on disk: a backup
// holding the list's bytes already stays as it is (its time too), one that
// differs is replaced and kept among the dated backups. Pellugo's record of
// the backup it wrote decides without reading while the backup is still that
// file; the rows that swap its bytes behind the record's back show which
// way it decided.
struct RewriteCase : TableRow {
    const char *before;      // the backup there, written by hand
    bool recorded;           // ... then written by Pellugo twice, so that its record is there
    const char *swappedIn;   // then its bytes swapped for these, of the same size
    bool keepTime;           // ... leaving its time as it was
    const char *after;       // the backup once the list "listbytes" is backed up
    const char *dated;       // the dated backup that keeps the old one; null: none
};

class BackupAgain : public testing::TestWithParam<RewriteCase> {};

TEST_P(BackupAgain, IsWrittenOnlyWhenItDiffers)
{
    const RewriteCase &row = GetParam();
    useUtcAsLocalTime();
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", "listbytes");
    const fs::path backup = folder.write("exe.bak", row.before);
    if (row.recorded) {
        writeBackup(list);
        writeBackup(list);
    }
    const auto longAgo = fs::last_write_time(backup) - std::chrono::hours(24 * 400);
    if (row.swappedIn) {
        const auto written = fs::last_write_time(backup);
        folder.write("exe.bak", row.swappedIn);
        fs::last_write_time(backup, row.keepTime ? written : longAgo);
    } else {
        fs::last_write_time(backup, longAgo);
    }
    const auto time = fs::last_write_time(backup);

    writeBackup(list);
    EXPECT_EQ(readBytes(backup), row.after);
    const std::vector<fs::path> dated = datedBackups(list);
    if (!row.dated) {
        EXPECT_TRUE(dated.empty());
        EXPECT_EQ(fs::last_write_time(backup), time);
    } else {
        ASSERT_EQ(dated.size(), 1u);
        EXPECT_EQ(readBytes(dated[0]), row.dated);
        EXPECT_EQ(fs::last_write_time(dated[0]), time);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupAgain,
    testing::Values(RewriteCase{{"SameBytes"}, "listbytes", false, nullptr, false, "listbytes", nullptr},
                    RewriteCase{{"OtherBytesSameSize"}, "listBYTES", false, nullptr, false, "listbytes", "listBYTES"},
                    RewriteCase{{"OtherSize"}, "list", false, nullptr, false, "listbytes", "list"},
                    RewriteCase{{"SameBytesRecorded"}, "listbytes", true, nullptr, false, "listbytes", nullptr},
                    // Same size and time as recorded: the record is trusted, nothing is read.
                    RewriteCase{{"RecordTells"}, "listbytes", true, "LISTBYTES", true, "LISTBYTES", nullptr},
                    // Another time than recorded: read to compare, and kept.
                    RewriteCase{{"RecordCannotTell"}, "listbytes", true, "LISTBYTES", false, "listbytes",
                                "LISTBYTES"},
                    RewriteCase{{"RecordedOtherSize"}, "listbytes", true, "list", true, "listbytes", "list"}),
    RowLabel());

} // namespace
} // namespace pellugo
