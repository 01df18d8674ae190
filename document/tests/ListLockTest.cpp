// The writers' lock: one holder at a time, a bounded wait, every name of a
// list locks the same file, and nothing is left behind, even by a writer
// that is killed.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "document/ListLock.h"
#include "document/tests/support/TempFolder.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(ListLock, ASecondWriterSaysOnceThatItWaitsThenGivesUpNamingTheList)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", "<SimBase.Document/>");
    std::optional<ListLock> held(std::in_place, list, 0ms);
    int waits = 0;
    try {
        const ListLock second(list, 200ms, [&] { ++waits; });
        FAIL() << "a second holder";
    } catch (const ListLockError &error) {
        EXPECT_NE(std::string(error.what()).find("exe.xml: cannot take the writers' lock"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(waits, 1);

    // Let go, the lock is there for the next writer, and its file is gone.
    held.reset();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
    const ListLock next(list, 0ms, [&] { ++waits; });
    EXPECT_EQ(waits, 1);
}

TEST(ListLock, EveryNameOfAListLocksTheSameFile)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", "<SimBase.Document/>");
    fs::create_directory(folder / "sub");
    const fs::path roundabout = folder / "sub" / ".." / "exe.xml";
    EXPECT_EQ(ListLock::lockPath(list), ListLock::lockPath(roundabout));
    EXPECT_EQ(ListLock::lockPath(list).filename(), fs::path(".exe.xml.lock"));
#ifndef _WIN32
    // A link to the list, as Wine setups often have, is the list.
    fs::create_symlink(list, folder / "link.xml");
    EXPECT_EQ(ListLock::lockPath(folder / "link.xml"), ListLock::lockPath(list));
#endif
    const ListLock held(list, 0ms);
    EXPECT_THROW(ListLock(roundabout, 0ms), ListLockError);
}

TEST(ListLock, AMissingListCanBeLockedBeforeItIsCreated)
{
    TempFolder folder;
    const ListLock held(folder / "exe.xml", 0ms);
    EXPECT_THROW(ListLock(folder / "exe.xml", 0ms), ListLockError);
}

#ifndef _WIN32
TEST(ListLock, AKilledHolderLeavesNothingToRemoveByHand)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", "<SimBase.Document/>");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const ListLock held(list, 0ms);
        (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_THROW(ListLock(list, 0ms), ListLockError);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Its lock file may still be there; the lock on it is not.
    const ListLock next(list, 0ms);
}
#endif

} // namespace
} // namespace pellugo
