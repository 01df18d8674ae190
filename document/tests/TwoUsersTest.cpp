// One list, two users: what an administrator's run left in a user's folder
// (a backup, Pellugo's record, the lock file of a writer that was killed)
// never blocks the user's own writer, and a folder the user may not write is
// said to be just that. Run as root, the second user is nobody (65534) in a
// process of its own; as anyone else these tests are skipped.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/AtomicFile.h"
#include "document/ListLock.h"
#include "document/SideCopies.h"
#include "document/tests/support/TempFolder.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// Runs `work` as nobody in a child process; its exit status: 0 when `work`
// returned true, 1 when false, 2 when it threw, 3 when the user could not be
// changed.
template <typename Work>
int asNobody(Work work)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
            _exit(3);
        try {
            _exit(work() ? 0 : 1);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uid_t ownerOf(const fs::path &file)
{
    struct stat found {};
    return ::stat(file.c_str(), &found) == 0 ? found.st_uid : static_cast<uid_t>(-1);
}

class TwoUsers : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a second user needs a run as root";
        fs::permissions(m_folder.path(), fs::perms(0755));
        fs::create_directory(home);
        ASSERT_EQ(::chown(home.c_str(), Nobody, Nobody), 0);
    }

    TempFolder m_folder;
    const fs::path home = m_folder / "home";
    const fs::path list = home / "exe.xml";
};

// Folders an administrator's run makes in a user's folder (the starter's
// in Local AppData) are the user's, whose own programs write in them later.
TEST_F(TwoUsers, FoldersAnAdministratorMakesAreTheUsers)
{
    const fs::path made = home / "AppData" / "Local" / "Pellugo";
    createFolders(made);
    EXPECT_EQ(ownerOf(home / "AppData"), Nobody);
    EXPECT_EQ(ownerOf(made), Nobody);
    EXPECT_EQ(asNobody([&] {
                  AtomicFile log(made / "starts.log", Durability::Relaxed, Links::Replace, Keeper::Pellugo);
                  log.write("started\n");
                  log.commit();
                  return true;
              }),
              0);
}

TEST_F(TwoUsers, WhatAnAdministratorsRunLeftNeverBlocksTheUsersWriter)
{
    // The administrator's runs: a list, two backups (so that there is a
    // dated one and a record), and the lock file of a writer that was killed.
    writeBackup(list, "one", std::nullopt);
    writeBackup(list, "two", std::nullopt);
    const fs::path record = home / ".exe.bak.history";
    ASSERT_TRUE(fs::exists(record));
    // Made in the user's folder, they are the user's.
    EXPECT_EQ(ownerOf(home / "exe.bak"), Nobody);
    EXPECT_EQ(ownerOf(record), Nobody);
    // As an older run left them: the administrator's own.
    ASSERT_EQ(::chown((home / "exe.bak").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown(record.c_str(), 0, 0), 0);
    const int lock = ::open(ListLock::lockPath(list).c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    ::close(lock);

    EXPECT_EQ(asNobody([&] {
                  const ListLock held(list, 2s);
                  writeBackup(list, "three", std::nullopt);
                  writeBackup(list, "four", std::nullopt);
                  return true;
              }),
              0);
    EXPECT_EQ(readBytes(home / "exe.bak"), "four");
    EXPECT_EQ(datedBackups(list).size(), 3u);
    EXPECT_FALSE(fs::exists(ListLock::lockPath(list)));
}

TEST_F(TwoUsers, AFolderTheUserMayNotWriteIsSaidToBeThat)
{
    ASSERT_EQ(::chown(home.c_str(), 0, 0), 0);
    EXPECT_EQ(asNobody([&] {
                  try {
                      const ListLock held(list, 2s);
                  } catch (const ListLockError &error) {
                      const std::string said = error.what();
                      return said.find("may not make files in the folder " + home.string()) != std::string::npos
                             && said.find("writers' lock") == std::string::npos;
                  }
                  return false;
              }),
              0);
}

} // namespace
} // namespace pellugo
