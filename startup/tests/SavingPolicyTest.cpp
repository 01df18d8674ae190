#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "document/ListLock.h"
#include "document/Vocabulary.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "startup/LaunchListPolicy.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

const std::string Mine = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr></SimBase.Document>";
const std::string Theirs = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr>"
                           "<Launch.Addon><Name>Theirs</Name></Launch.Addon></SimBase.Document>";

void write(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// The list opened as the editor opens it, for a second program to change.
struct Session {
    TempPrefix prefix;
    fs::path file;
    StartupState state;
    EntryTree tree;
    OpenedList opened;

    explicit Session(const std::string *bytes)
    {
        prefix.writeReg("user.reg", PilotAppData);
        const fs::path folder = prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX";
        fs::create_directories(folder);
        file = folder / "exe.xml";
        if (bytes)
            write(file, *bytes);
        state = runStartup({}, prefix.environment());
        opened = openLaunchList(tree, state);
    }
};

struct ChangeCase : TableRow {
    bool fileAtStart;
    // What the other program does: write these bytes, or delete the file (null).
    const std::string *writes;
    DiskChange expected;
};

class SecondWriters : public testing::TestWithParam<ChangeCase> {};

TEST_P(SecondWriters, AreNoticedByContent)
{
    const ChangeCase &row = GetParam();
    Session session(row.fileAtStart ? &Mine : nullptr);
    EXPECT_EQ(diskChange(session.opened, session.state), DiskChange::None);
    if (row.writes)
        write(session.file, *row.writes);
    else
        fs::remove(session.file);
    EXPECT_EQ(diskChange(session.opened, session.state), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondWriters,
    testing::Values(ChangeCase{{"OtherContent"}, true, &Theirs, DiskChange::Changed},
                    // Written again with the same bytes: nothing to protect.
                    ChangeCase{{"SameContentAgain"}, true, &Mine, DiskChange::None},
                    ChangeCase{{"Deleted"}, true, nullptr, DiskChange::Deleted},
                    ChangeCase{{"Created"}, false, &Theirs, DiskChange::Appeared},
                    ChangeCase{{"StillMissing"}, false, nullptr, DiskChange::None}),
    RowLabel());

TEST(SavingPolicy, SameSizeAndTimeButOtherBytesIsAChange)
{
    Session session(&Mine);
    const auto time = fs::last_write_time(session.file);
    std::string other = Mine;
    other[other.find("Launch</Descr>")] = 'l';
    write(session.file, other);
    fs::last_write_time(session.file, time);
    EXPECT_EQ(diskChange(session.opened, session.state), DiskChange::Changed);
}

TEST(SavingPolicy, AChangedFileIsOnlyOverwrittenAsTheUserSawItAndKeptFirst)
{
    Session session(&Mine);
    addAddonBlock(session.tree, Mode::Exe);
    write(session.file, Theirs);

    // Unasked, nothing is written: the attempt says what happened.
    std::optional<ListLock> lock(std::in_place, session.file, WriterPatience);
    const SaveOutcome unasked = saveLaunchList(session.tree, session.state, session.opened, *lock);
    EXPECT_FALSE(unasked.saved);
    EXPECT_EQ(unasked.change, DiskChange::Changed);
    EXPECT_EQ(readBytes(session.file), Theirs);

    // Changed again after the question: the answer was for another version.
    const std::string third = Theirs + "\n";
    write(session.file, third);
    const SaveOutcome stale = saveLaunchList(session.tree, session.state, session.opened, *lock, unasked.found);
    EXPECT_FALSE(stale.saved);
    EXPECT_EQ(readBytes(session.file), third);

    const SaveOutcome overwritten = saveLaunchList(session.tree, session.state, session.opened, *lock, stale.found);
    EXPECT_TRUE(overwritten.saved);
    EXPECT_EQ(readBytes(session.file.string() + ".changed"), third);
    EXPECT_NE(readBytes(session.file).find("<Name>AddOn</Name>"), std::string::npos);
    // What was written is what the next save is checked against.
    EXPECT_EQ(diskChange(session.opened, session.state), DiskChange::None);

    // Unchanged since: nothing is kept.
    EXPECT_TRUE(saveLaunchList(session.tree, session.state, session.opened, *lock).saved);
    lock.reset();
    EXPECT_FALSE(fs::exists(session.file.string() + ".changed-2"));
    // The writers' lock is gone once let go.
    EXPECT_FALSE(fs::exists(ListLock::lockPath(session.file)));
}

TEST(SavingPolicy, TheQuestionSaysWhatHappenedAndOffersThreeAnswers)
{
    Session session(&Mine);
    const ChangedQuestion changed = changedQuestion(DiskChange::Changed, session.state);
    EXPECT_EQ(changed.text, "Another program changed exe.xml since Pellugo read the list.\n"
                            "Overwrite keeps its present version beside it, then writes this list; Reload discards "
                            "the changes made here and loads exe.xml as it is now.");
    EXPECT_EQ(changed.overwrite, "Overwrite");
    EXPECT_EQ(changed.reload, "Reload");
    EXPECT_EQ(changed.cancel, "Cancel");
    EXPECT_EQ(changedQuestion(DiskChange::Deleted, session.state).text,
              "Another program deleted exe.xml since Pellugo read the list.\n"
              "Overwrite writes it anew; Reload discards the changes made here and loads exe.xml as it is now.");

    FixedEnvironment german = session.prefix.environment();
    german.variables["LANG"] = "de_DE.UTF-8";
    const StartupState state = runStartup({}, german);
    const ChangedQuestion created = changedQuestion(DiskChange::Appeared, state);
    EXPECT_EQ(created.text, "Ein anderes Programm hat exe.xml angelegt, seit Pellugo die Liste gelesen hat.\n"
                            "Überschreiben bewahrt ihre jetzige Fassung daneben auf und schreibt dann diese Liste; "
                            "Neu laden verwirft die Änderungen hier und lädt exe.xml, wie sie jetzt ist.");
    EXPECT_EQ(created.overwrite, "Überschreiben");
    EXPECT_EQ(created.reload, "Neu laden");
    EXPECT_EQ(created.cancel, "Abbrechen");
}

TEST(SavingPolicy, OpeningAgainLoadsTheFileAsItIsNow)
{
    Session session(&Mine);
    addAddonBlock(session.tree, Mode::Exe);
    write(session.file, Theirs);
    session.opened = openLaunchList(session.tree, session.state);
    EXPECT_EQ(session.tree.size(), 3u);
    EXPECT_EQ(session.tree.value(*session.tree.roots()[1]->children()[0]), "Theirs");
    EXPECT_EQ(diskChange(session.opened, session.state), DiskChange::None);
    EXPECT_EQ(readBytes(session.file.parent_path() / "exe.bak"), Theirs);
}

} // namespace
} // namespace pellugo
