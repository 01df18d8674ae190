// What stands at a list's name or at a copy's name: only a regular file is
// read or replaced, a link at a copy's name is replaced rather than followed,
// and the temporaries of a run that was killed do not stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "document/AtomicFile.h"
#include "document/Load.h"
#include "document/Recover.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Vocabulary.h"
#include "document/internal/FileReader.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/NonRegularFiles.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

const std::string ListBytes = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><A>1</A></SimBase.Document>";

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

class NotRegularFiles : public testing::TestWithParam<SpecialFileCase> {};

TEST_P(NotRegularFiles, AreRefusedAsListsAtOnceAndNothingIsWritten)
{
    TempFolder folder;
    const fs::path list = folder / "exe.xml";
    if (!canMake(GetParam()))
        GTEST_SKIP() << "making device nodes needs root";
    ASSERT_TRUE(GetParam().make(list));
    const std::vector<std::string> before = folder.names();
    HangGuard guard;

    const auto expectRefused = [&](const char *what, auto &&read) {
        try {
            read();
            ADD_FAILURE() << what << " read it";
        } catch (const LoadError &error) {
            EXPECT_EQ(error.file(), list.string()) << what;
            EXPECT_EQ(error.reason(), "not a regular file") << what;
        }
    };
    expectRefused("LoadTree", [&] { (void)loadFile(list); });
    expectRefused("recoverTreeFromFile", [&] {
        EntryTree tree;
        DocumentValues values;
        (void)recoverTreeFromFile(tree, values, list);
    });
    expectRefused("writeBackup", [&] { writeBackup(list); });
    expectRefused("keepUnreadableCopy", [&] { (void)keepUnreadableCopy(list); });
    EXPECT_EQ(folder.names(), before);
}

// A name looked at as a regular file may be another file's by the time it
// is opened: what was opened decides, and a pipe is not waited on.
TEST_P(NotRegularFiles, AreRefusedWhenTheyTakeTheNameOfAFileLookedAtBefore)
{
    TempFolder folder;
    const fs::path list = folder / "exe.xml";
    if (!canMake(GetParam()))
        GTEST_SKIP() << "making device nodes needs root";
    ASSERT_TRUE(GetParam().make(list));
    HangGuard guard;
    try {
        FileReader in(list, fs::file_status(fs::file_type::regular));
        ADD_FAILURE() << "it was opened for reading";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.file(), list.string());
    }
}

TEST_P(NotRegularFiles, AreNeverReplacedBySavesOrCopies)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", ListBytes);
    if (!canMake(GetParam()))
        GTEST_SKIP() << "making device nodes needs root";
    ASSERT_TRUE(GetParam().make(folder / "out.xml"));
    ASSERT_TRUE(GetParam().make(folder / "exe.bak"));
    const std::vector<std::string> before = folder.names();
    const fs::file_type kind = fs::symlink_status(folder / "out.xml").type();
    HangGuard guard;

    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    try {
        SaveTree(tree, DocumentValues{}, folder / "out.xml");
        ADD_FAILURE() << "saved";
    } catch (const SaveError &error) {
        EXPECT_TRUE(contains(error.what(), (folder / "out.xml").string() + "\": not a regular file")) << error.what();
    }
    try {
        writeBackup(list);
        ADD_FAILURE() << "the backup was written";
    } catch (const FileWriteError &error) {
        EXPECT_TRUE(contains(error.what(), (folder / "exe.bak").string() + "\": not a regular file")) << error.what();
    }
    EXPECT_EQ(fs::symlink_status(folder / "out.xml").type(), kind);
    EXPECT_EQ(fs::symlink_status(folder / "exe.bak").type(), kind);
    EXPECT_EQ(folder.names(), before);
    EXPECT_EQ(readBytes(list), ListBytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularFiles, specialFileKinds(), RowLabel());

TEST(Links, ToAFileAreReadAsThatFileAndToAnythingElseRefused)
{
    TempFolder folder;
    const fs::path real = folder.write("real.xml", ListBytes);
    fs::create_symlink(real, folder / "exe.xml");
    EXPECT_EQ(dump(loadFile(folder / "exe.xml")->tree), "A=1\n");
    writeBackup(folder / "exe.xml");
    EXPECT_EQ(readBytes(folder / "exe.bak"), ListBytes);

    // A link to a device is read no more than the device: reading only, so
    // /dev/null itself serves.
    fs::create_symlink("/dev/null", folder / "dll.xml");
    try {
        (void)loadFile(folder / "dll.xml");
        ADD_FAILURE() << "read";
    } catch (const LoadError &error) {
        EXPECT_EQ(error.reason(), "not a regular file");
    }

    // The list itself is written through its link, but not into a pipe.
    ASSERT_TRUE(makePipe(folder / "pipe"));
    fs::create_symlink("pipe", folder / "piped.xml");
    HangGuard guard;
    EntryTree tree;
    EXPECT_THROW(SaveTree(tree, DocumentValues{}, folder / "piped.xml"), SaveError);
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
    EXPECT_TRUE(fs::is_symlink(folder / "piped.xml"));

    // A link to a list that is not there yet: the list is made where it
    // points and the link stays; pointing into a folder that is missing,
    // nothing is written and the folder is named.
    fs::create_directory(folder / "real");
    fs::create_symlink("real/new.xml", folder / "new.xml");
    SaveTree(tree, DocumentValues{}, folder / "new.xml");
    EXPECT_TRUE(fs::is_symlink(folder / "new.xml"));
    EXPECT_TRUE(fs::is_regular_file(folder / "real" / "new.xml"));
    fs::create_symlink("gone/new.xml", folder / "lost.xml");
    try {
        SaveTree(tree, DocumentValues{}, folder / "lost.xml");
        ADD_FAILURE() << "written";
    } catch (const SaveError &error) {
        EXPECT_NE(std::string(error.what()).find((folder / "gone").string()), std::string::npos) << error.what();
    }
    EXPECT_TRUE(fs::is_symlink(folder / "lost.xml"));
}

// What a link at a side copy's name points to.
enum class LinkTarget { OtherFile, SameBytesAsTheList, Nothing, Folder, Pipe };

struct LinkCase : TableRow {
    LinkTarget target;
};

class LinksAtCopies : public testing::TestWithParam<LinkCase> {};

TEST_P(LinksAtCopies, AreReplacedByTheCopyAndTheirTargetsStayAsTheyWere)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", ListBytes);
    fs::create_directory(folder / "elsewhere");
    const LinkTarget target = GetParam().target;
    for (const char *name : {"backup", "unreadable"}) {
        const fs::path pointee = folder / "elsewhere" / name;
        switch (target) {
        case LinkTarget::OtherFile: folder.write(std::string("elsewhere/") + name, "mine"); break;
        case LinkTarget::SameBytesAsTheList: folder.write(std::string("elsewhere/") + name, ListBytes); break;
        case LinkTarget::Nothing: break;
        case LinkTarget::Folder: fs::create_directory(pointee); break;
        case LinkTarget::Pipe: ASSERT_TRUE(makePipe(pointee)); break;
        }
    }
    fs::create_symlink("elsewhere/backup", folder / "exe.bak");
    fs::create_symlink("elsewhere/unreadable", folder / "exe.xml.unreadable");
    const auto statusOf = [&](const char *name) { return fs::symlink_status(folder / "elsewhere" / name).type(); };
    const fs::file_type targetKind = statusOf("backup");
    HangGuard guard;

    writeBackup(list);
    EXPECT_EQ(keepUnreadableCopy(list), folder / "exe.xml.unreadable");
    for (const char *copy : {"exe.bak", "exe.xml.unreadable"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / copy))) << copy;
        EXPECT_EQ(readBytes(folder / copy), ListBytes) << copy;
    }
    for (const char *name : {"backup", "unreadable"}) {
        EXPECT_EQ(statusOf(name), targetKind) << name;
        if (target == LinkTarget::OtherFile) {
            EXPECT_EQ(readBytes(folder / "elsewhere" / name), "mine") << name;
        }
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"elsewhere", "exe.bak", "exe.xml", "exe.xml.unreadable"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, LinksAtCopies,
                         testing::Values(LinkCase{"OtherFile", LinkTarget::OtherFile},
                                         LinkCase{"SameBytesAsTheList", LinkTarget::SameBytesAsTheList},
                                         LinkCase{"Nothing", LinkTarget::Nothing},
                                         LinkCase{"Folder", LinkTarget::Folder},
                                         LinkCase{"Pipe", LinkTarget::Pipe}),
                         RowLabel());

TEST(Temporaries, OnlyThoseOfGoneRunsForTheSameFileAreRemoved)
{
    TempFolder folder;
    const std::optional<pid_t> gone = unusedPid();
    ASSERT_TRUE(gone);
    const std::string dead = std::to_string(*gone);
    const std::string alive = std::to_string(::getpid());
    // Removed: a gone run's unfinished list, its empty start, its backup.
    const std::vector<std::pair<std::string, std::string>> removedWith = {
        {".exe.xml.tmp-" + dead + "-0", ListBytes},
        {".exe.xml.tmp-" + dead + "-12", ""},
        {".exe.bak.tmp-" + dead + "-3", std::string("\xFF\xFE<\0S\0i\0m\0B\0a\0s\0e\0.\0D\0o\0c\0u\0m\0e\0n\0t\0>\0", 36)},
    };
    std::vector<std::string> removed;
    for (const auto &[name, bytes] : removedWith)
        removed.push_back(name);
    std::vector<std::string> kept = {
        ".exe.xml.tmp-" + alive + "-7",        // a run still going (this one)
        ".exe.xml.tmp-1-0",                    // pid 1 always runs
        ".dll.xml.tmp-" + dead + "-0",         // another list's
        ".exe.xml.tmp-" + dead + "-0.keep",    // not a temporary's name
        ".exe.xml.tmp-" + dead + "-x",
        ".exe.xml.tmp-" + dead,
        ".exe.xml.tmp--" + dead + "-0",
        ".exe.xml.tmp-0-0",
        "exe.xml.tmp-" + dead + "-0",
        ".exe.xml.tmp-" + dead + "-5",         // a gone run's name, but someone else's bytes
        ".exe.xml.tmp-" + dead + "-1",         // a folder
        ".exe.xml.tmp-" + dead + "-2",         // a link
    };
    for (const auto &[name, bytes] : removedWith)
        folder.write(name, bytes);
    for (std::size_t i = 0; i + 2 < kept.size(); ++i)
        folder.write(kept[i], "left behind");
    fs::create_directory(folder / kept[kept.size() - 2]);
    folder.write("target", "mine");
    fs::create_symlink("target", folder / kept.back());
    folder.write("exe.xml", ListBytes);

    EntryTree tree;
    addHeaderBlock(tree, "exe.xml");
    SaveTree(tree, DocumentValues{}, folder / "exe.xml");
    writeBackup(folder / "exe.xml");

    kept.insert(kept.end(), {"exe.bak", "exe.xml", "target"});
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folder.names(), kept);
    EXPECT_EQ(readBytes(folder / "target"), "mine");
}

} // namespace
} // namespace pellugo
