// Replacing a list on every system: a file marked read-only stays as it is,
// and files that merely stand where a temporary could go are never written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "document/AtomicFile.h"
#include "document/tests/support/TempFolder.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

unsigned long thisProcess()
{
#ifdef _WIN32
    return static_cast<unsigned long>(_getpid());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

TEST(AtomicFile, AReadOnlyFileIsRefusedAndKeptAsItWas)
{
    TempFolder folder;
    const fs::path file = folder.write("exe.xml", "old");
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    try {
        writeFileAtomically(file, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const FileWriteError &error) {
        EXPECT_NE(std::string(error.what()).find("the file is read-only"), std::string::npos) << error.what();
    }
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

// Another run of this process id (an earlier boot, another user's) may have
// left files at the names this run's temporaries would take.
TEST(AtomicFile, FilesAtATemporarysNameAreNeverWrittenOver)
{
    TempFolder folder;
    const fs::path file = folder.write("exe.xml", "old");
    constexpr unsigned Taken = 300;
    for (unsigned n = 0; n < Taken; ++n)
        folder.write(".exe.xml.tmp-" + std::to_string(thisProcess()) + "-" + std::to_string(n), "someone's");

    bool written = true;
    try {
        writeFileAtomically(file, "new");
    } catch (const FileWriteError &error) {
        // Every name the save tried was taken.
        written = false;
        EXPECT_NE(std::string(error.what()).find("cannot create a file"), std::string::npos) << error.what();
    }
    EXPECT_EQ(readBytes(file), written ? "new" : "old");
    for (unsigned n = 0; n < Taken; ++n)
        EXPECT_EQ(readBytes(folder / (".exe.xml.tmp-" + std::to_string(thisProcess()) + "-" + std::to_string(n))),
                  "someone's")
            << n;
    EXPECT_EQ(folder.names().size(), Taken + 1);
}

} // namespace
} // namespace pellugo
