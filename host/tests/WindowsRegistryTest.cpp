// The Win32 registry behind the Registry interface, read back after `reg add`
// (Windows' own tool) wrote the values: both views of HKEY_LOCAL_MACHINE,
// value types, text beyond ASCII, keys that are not there.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "document/WindowsText.h"
#include "document/tests/support/TableTest.h"
#include "host/Registry.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

constexpr const char *TestKey = "Software\\PellugoRegistryTest";

// Runs `reg` with `arguments`; true when it succeeded.
bool reg(const std::string &arguments)
{
    const std::wstring command = L"reg " + wideOf(arguments) + L" >NUL 2>&1";
    return _wsystem(command.c_str()) == 0;
}

// The registry key the test writes, removed before and after.
class WindowsRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        TearDown();
        if (!reg(std::string("add HKCU\\") + TestKey + " /f"))
            GTEST_SKIP() << "reg add cannot write HKEY_CURRENT_USER here";
    }
    void TearDown() override
    {
        (void)reg(std::string("delete HKCU\\") + TestKey + " /f");
        (void)reg(std::string("delete HKLM\\") + TestKey + " /f /reg:64");
        (void)reg(std::string("delete HKLM\\") + TestKey + " /f /reg:32");
    }

    const std::shared_ptr<const Registry> registry = openWindowsRegistry();

    std::unique_ptr<RegistryKeyChain> testKey(RootKey root, RegistryView view = RegistryView::Native) const
    {
        auto chain = registry->chain(root, view);
        chain->openKey("Software");
        chain->openKey("PellugoRegistryTest");
        return chain;
    }
};

struct ValueCase : TableRow {
    const char *type;      // as reg add names it
    const char *data;      // as given to reg add
    const char *expected;  // what readText returns; nullptr: it throws
};

class WindowsRegistryValues : public WindowsRegistry, public testing::WithParamInterface<ValueCase> {};

TEST_P(WindowsRegistryValues, ReadAsStoredOrRefusedByName)
{
    const ValueCase &row = GetParam();
    ASSERT_TRUE(reg(std::string("add HKCU\\") + TestKey + " /v Value /t " + row.type + " /d \"" + row.data + "\" /f"));
    const auto key = testKey(RootKey::CurrentUser);
    EXPECT_TRUE(key->hasValue("value"));  // names compare without letter case
    if (row.expected) {
        EXPECT_EQ(key->readText("Value"), row.expected);
    } else {
        try {
            (void)key->readText("Value");
            ADD_FAILURE() << "a " << row.type << " was read as text";
        } catch (const RegistryError &error) {
            EXPECT_EQ(std::string(error.what()), wrongTypeMessage("Value"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, WindowsRegistryValues,
    testing::Values(ValueCase{"Plain", "REG_SZ", "C:\\Users\\Pilot\\AppData\\Roaming", "C:\\Users\\Pilot\\AppData\\Roaming"},
                    ValueCase{"Empty", "REG_SZ", "", ""},
                    ValueCase{"BeyondAscii", "REG_SZ", "C:\\Benutzer\\J\xC3\xBCrgen\\\xE6\x97\xA5\xE6\x9C\xAC",
                              "C:\\Benutzer\\J\xC3\xBCrgen\\\xE6\x97\xA5\xE6\x9C\xAC"},
                    // Kept as stored: the variables are not expanded. (A variable
                    // the command line knows would be expanded before reg sees it.)
                    ValueCase{"Expandable", "REG_EXPAND_SZ", "%PELLUGO_FOLDER%\\AppData", "%PELLUGO_FOLDER%\\AppData"},
                    ValueCase{"Number", "REG_DWORD", "7", nullptr},
                    ValueCase{"Binary", "REG_BINARY", "00ff", nullptr},
                    ValueCase{"SeveralStrings", "REG_MULTI_SZ", "a\\0b", nullptr}),
    RowLabel());

TEST_F(WindowsRegistry, MissingValuesAndKeysAreNamed)
{
    const auto key = testKey(RootKey::CurrentUser);
    EXPECT_FALSE(key->hasValue("Nothing"));
    EXPECT_THROW((void)key->readText("Nothing"), RegistryError);

    auto missing = registry->chain(RootKey::CurrentUser, RegistryView::Native);
    missing->openKey("Software");
    missing->openKey("PellugoNoSuchKey");  // a failed open keeps Software current
    EXPECT_FALSE(missing->hasValue("Value"));
    try {
        (void)missing->readText("Value");
        ADD_FAILURE() << "a missing value was read";
    } catch (const RegistryError &error) {
        EXPECT_EQ(std::string(error.what()), missingValueMessage("Value"));
    }
}

TEST_F(WindowsRegistry, EachViewOfTheMachineKeyReadsItsOwnValue)
{
    if (!reg(std::string("add HKLM\\") + TestKey + " /v Path /d C:\\Native /f /reg:64")
        || !reg(std::string("add HKLM\\") + TestKey + " /v Path /d C:\\Bits32 /f /reg:32"))
        GTEST_SKIP() << "writing HKEY_LOCAL_MACHINE needs an administrator";
    ASSERT_TRUE(registry->hasSeparate32BitView());
    // The 64-bit view, also for a 32-bit program on a 64-bit system.
    EXPECT_EQ(testKey(RootKey::LocalMachine, RegistryView::Native)->readText("Path"), "C:\\Native");
    EXPECT_EQ(testKey(RootKey::LocalMachine, RegistryView::Bits32)->readText("Path"), "C:\\Bits32");
}

} // namespace
} // namespace pellugo
