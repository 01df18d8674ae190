// The one way a writing verb writes a list: read before the writers' lock is
// taken, so that a change that changes nothing never waits for it, and read
// again under the lock when the list on disk is no longer the one read.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/ListFile.h"
#include "cli/Output.h"
#include "document/AddonBlocks.h"
#include "document/ListLock.h"
#include "document/tests/support/TempFolder.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

std::string listOf(const std::string &name)
{
    return "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr>"
           "<Launch.Addon><Disabled>False</Disabled><Name>"
           + name + "</Name><Path>C:\\Tools\\radio.exe</Path></Launch.Addon></SimBase.Document>";
}

ListWrite writeOf(const fs::path &list)
{
    ListWrite how;
    how.file = list;
    how.onlyChanges = true;
    return how;
}

// Sets block 1's Disabled to `value`.
ListChange disabling(const std::string &value, int &calls)
{
    return [&calls, value](ListSession &session, std::vector<std::string> &done) {
        ++calls;
        setField(session.tree(), blockRows(session.tree()).at(0), AddonField::Disabled, value);
        done.push_back("Disabled " + value);
        return 0;
    };
}

// Block 1's Disabled set to True, while a program that takes no lock writes
// `versionAt(call)` over the list, when it gives one, as the change is made
// for the call-th time (from 0) to the list as read.
ListChange disablingWhileChanged(const TempFolder &folder, int &calls,
                                 std::function<std::optional<std::string>(int call)> versionAt)
{
    return [&folder, &calls, versionAt, disable = disabling("True", calls)](ListSession &session,
                                                                            std::vector<std::string> &done) {
        if (const std::optional<std::string> version = versionAt(calls))
            folder.write("exe.xml", *version);
        return disable(session, done);
    };
}

TEST(WriteList, AChangeThatChangesNothingDoesNotWaitForAnotherWriter)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", listOf("Radio"));
    // Another writer is at work on the list, and stays.
    const ListLock other(list, std::chrono::milliseconds(0));
    int calls = 0;
    TextOutput out, err;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(writeList(writeOf(list), disabling("False", calls), out, out, err), 0) << err.text();
    // The lock's patience is 30 seconds; a wait would say so on err.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(out.text(), list.string() + ": Disabled False\n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readBytes(list), listOf("Radio"));
    EXPECT_FALSE(fs::exists(folder / "exe.bak"));
}

TEST(WriteList, AListChangedAfterItWasReadIsReadAgainAndNotWrittenOver)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", listOf("Radio"));
    int calls = 0;
    // The other program renames the block while the change is made to the
    // list as first read.
    const ListChange change = disablingWhileChanged(folder, calls, [](int call) {
        return call == 0 ? std::optional(listOf("Radio Deck")) : std::nullopt;
    });
    TextOutput out, err;
    ASSERT_EQ(writeList(writeOf(list), change, out, out, err), 0) << err.text();
    EXPECT_EQ(calls, 2);
    const std::string saved = readBytes(list);
    EXPECT_NE(saved.find("<Name>Radio Deck</Name>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Disabled>True</Disabled>"), std::string::npos) << saved;
    // The backup is of the version the change was made to.
    EXPECT_EQ(readBytes(folder / "exe.bak"), listOf("Radio Deck"));
    EXPECT_FALSE(fs::exists(folder / ".exe.xml.lock"));
}

TEST(WriteList, AListThatKeepsChangingIsLeftToTheOtherProgram)
{
    TempFolder folder;
    const fs::path list = folder.write("exe.xml", listOf("Radio"));
    int calls = 0;
    // The other program writes a new version every time.
    const ListChange change = disablingWhileChanged(
        folder, calls, [](int call) { return std::optional(listOf("Radio " + std::to_string(call))); });
    TextOutput out, err;
    EXPECT_EQ(writeList(writeOf(list), change, out, out, err), 1);
    // The read before the lock, then WriteAttempts reads under it.
    EXPECT_EQ(calls, 1 + WriteAttempts);
    EXPECT_NE(err.text().find("another program kept changing the list"), std::string::npos) << err.text();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(readBytes(list), listOf("Radio " + std::to_string(WriteAttempts)));
}

} // namespace
} // namespace pellugo
