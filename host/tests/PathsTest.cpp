/*
 * Tests the mapping between Windows paths and host paths in both directions, against a temporary
 * prefix with real folders and drive links. In the table suites each row is a struct, and the test
 * body builds a fresh fixture, turns the row's host path into a full one and compares the result.
 * Rows name host paths relative to the temporary folder, because its place differs from run to
 * run. The prefix tests are left out on Windows; those for forbidden characters and IdentityPaths
 * run everywhere.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/Paths.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// The Wine mapping goes through a prefix built with symbolic links; it is
// used only on POSIX hosts.
#ifndef _WIN32

// A prefix with C: and Z:, a D: drive outside the prefix, a folder whose
// case differs from what Windows programs write, and a current folder on C:.
class WinePathsTest {
public:
    // C: and Z: come with TempPrefix; only D: is added here. The folders are spelled in mixed case
    // on purpose, as the rows that write them differently expect the spelling on disk.
    WinePathsTest()
    {
        fs::create_directories(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX");
        fs::create_directories(prefix.driveC() / "work");
        fs::create_directories(prefix.root() / "data/Addons");
        // A relative link target counts from the folder that holds the link: two steps up from
        // prefix/dosdevices is the temporary folder, so D: leads to its data folder.
        fs::create_directory_symlink("../../data", prefix.prefix() / "dosdevices" / "d:");
        fs::create_directory_symlink(prefix.driveC() / "users", prefix.root() / "users-link");
        // Gives the row that asks for "EXE.XML" an existing file whose case it can take over.
        prefix.touch(prefix.driveC() / "work/exe.xml");
    }

    // Must stay declared before `paths`, which is initialised from it. Both are ready before the
    // constructor body runs, so the D: rows rely on WinePaths seeing a link made after it was
    // built.
    TempPrefix prefix;
    WinePaths paths{prefix.prefix(), prefix.driveC() / "work"};
};

struct ToHostCase : TableRow {
    const char *windows;
    const char *host;  // below the temporary folder
};

class WindowsToHostTest : public testing::TestWithParam<ToHostCase> {};

TEST_P(WindowsToHostTest, MapsThroughTheDriveLinks)
{
    const WinePathsTest fixture;
    // Paths compare by their names and not by the file they lead to. The result for C: must
    // therefore be spelled through drive_c and not through dosdevices/c:.
    EXPECT_EQ(fixture.paths.hostPathFor(GetParam().windows), fixture.prefix.root() / GetParam().host);
}

// Names that exist take their case from the disk, missing ones keep the case given. A path without
// a drive letter uses C:, the drive of the current folder. "C:sub" has no backslash after the
// colon and so starts in drive_c/work, while "D:addons" starts at the root of D:, as the current
// folder is on another drive. A drive without a link and a UNC path both stay below dosdevices.
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsToHostTest,
    testing::Values(
        ToHostCase{"ExactCase", R"(C:\users\pilot\AppData)", "prefix/drive_c/users/pilot/AppData"},
        ToHostCase{"OtherCase", R"(c:\USERS\Pilot\appdata\ROAMING)", "prefix/drive_c/users/pilot/AppData/Roaming"},
        ToHostCase{"NewFileInExistingFolder", R"(C:\Users\Pilot\AppData\Roaming\Microsoft\FSX\New.xml)",
                   "prefix/drive_c/users/pilot/AppData/Roaming/Microsoft/FSX/New.xml"},
        ToHostCase{"MissingFoldersKeepTheirCase", R"(C:\users\Missing\Deeper\x.exe)",
                   "prefix/drive_c/users/Missing/Deeper/x.exe"},
        ToHostCase{"ForwardSlashesAndDoubleSeparators", "C:/users//pilot/", "prefix/drive_c/users/pilot"},
        ToHostCase{"DotsResolved", R"(C:\users\..\users\.\pilot)", "prefix/drive_c/users/pilot"},
        ToHostCase{"DotDotStopsAtTheRoot", R"(C:\..\..\users)", "prefix/drive_c/users"},
        ToHostCase{"OtherDrive", R"(D:\addons\a.exe)", "data/Addons/a.exe"},
        ToHostCase{"DriveWithoutLink", R"(Q:\x)", "prefix/dosdevices/q:/x"},
        ToHostCase{"RootedAtTheCurrentDrive", R"(\Microsoft\FSX\exe.xml)", "prefix/drive_c/Microsoft/FSX/exe.xml"},
        ToHostCase{"Relative", "exe.xml", "prefix/drive_c/work/exe.xml"},
        ToHostCase{"RelativeOtherCase", "EXE.XML", "prefix/drive_c/work/exe.xml"},
        ToHostCase{"DriveRelativeOnTheCurrentDrive", "C:sub", "prefix/drive_c/work/sub"},
        ToHostCase{"DriveRelativeOnAnotherDrive", "D:addons", "data/Addons"},
        ToHostCase{"Unc", R"(\\server\share\x)", "prefix/dosdevices/unc/server/share/x"}),
    RowLabel());

struct ToWindowsCase : TableRow {
    const char *host;  // absolute; "../" relative to the current folder; else below the temporary folder
    const char *windows;
};

class HostToWindowsTest : public testing::TestWithParam<ToWindowsCase> {};

TEST_P(HostToWindowsTest, NamesTheClosestDrive)
{
    const WinePathsTest fixture;
    const std::string_view given = GetParam().host;
    // Paths starting with "../" are passed on as they are, to be resolved from the current folder
    // drive_c/work. Joined to the temporary folder they would start in the wrong place.
    const fs::path host = given.starts_with('/') || given.starts_with("../") ? fs::path(given)
                                                                              : fixture.prefix.root() / given;
    EXPECT_EQ(fixture.paths.windowsPathFor(host), GetParam().windows);
}

// Everything in the temporary folder also lies below Z:, the host's root, so the rows for C: and
// D: show that the closer drive wins. In "../../../data/Addons" the three steps lead from work to
// drive_c, to the prefix and to the temporary folder, and data is where D: starts.
INSTANTIATE_TEST_SUITE_P(
    Paths, HostToWindowsTest,
    testing::Values(
        ToWindowsCase{"BelowDriveC", "prefix/drive_c/users/pilot/x.exe", R"(C:\users\pilot\x.exe)"},
        ToWindowsCase{"DriveCItself", "prefix/drive_c", R"(C:\)"},
        ToWindowsCase{"ThroughTheLinkItself", "prefix/dosdevices/c:/users", R"(C:\users)"},
        ToWindowsCase{"ThroughAnotherLinkToDriveC", "users-link/pilot", R"(C:\users\pilot)"},
        ToWindowsCase{"OtherDrive", "data/Addons/a.exe", R"(D:\Addons\a.exe)"},
        ToWindowsCase{"NotYetExisting", "prefix/drive_c/new/file.exe", R"(C:\new\file.exe)"},
        ToWindowsCase{"Dots", "prefix/drive_c/users/../users/./pilot", R"(C:\users\pilot)"},
        ToWindowsCase{"Relative", "../../../data/Addons", R"(D:\Addons)"},
        ToWindowsCase{"OutsideAnyDriveButRoot", "/usr/share/x", R"(Z:\usr\share\x)"}),
    RowLabel());

// Which host paths a drive of the prefix reaches. The fixture's prefix has
// C: and D:; Z: is the host's root unless a row links it elsewhere or drops it.
struct ReachCase : TableRow {
    // A value starting with a slash is used as it is, so "/" stands for the host's root; any other
    // is joined to the temporary folder.
    const char *z;        // where z: leads: "/", a folder below the temporary folder, or nullptr for no z:
    const char *host;     // absolute, or below the temporary folder
    const char *windows;  // nullptr: no drive reaches it
};

class ReachableTest : public testing::TestWithParam<ReachCase> {};

TEST_P(ReachableTest, OnlyThroughDrivesThePrefixHas)
{
    const ReachCase &row = GetParam();
    const WinePathsTest fixture;
    const fs::path root = fixture.prefix.root();
    // Neither folder lies below C: or D:. "media" serves as a target for z:, and "elsewhere" is
    // where a link inside drive_c leads out to.
    fs::create_directories(root / "media");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", fixture.prefix.driveC() / "outward");
    const fs::path z = fixture.prefix.prefix() / "dosdevices" / "z:";
    // Removes the link and not what it points to. It has to go first even when z: is set again,
    // since a link cannot be created over an existing name.
    fs::remove(z);
    if (row.z)
        fs::create_directory_symlink(row.z[0] == '/' ? fs::path(row.z) : root / row.z, z);
    const std::string_view given = row.host;
    const fs::path host = given.starts_with('/') ? fs::path(given) : root / given;

    const std::optional<std::string> reached = fixture.paths.reachableWindowsPathFor(host);
    // When a drive reaches the path, both functions must give the same name. They part only when
    // none does: reachableWindowsPathFor then returns nothing.
    if (row.windows) {
        EXPECT_EQ(reached, std::optional<std::string>(row.windows));
        EXPECT_EQ(fixture.paths.windowsPathFor(host), row.windows);
    } else {
        EXPECT_EQ(reached, std::nullopt);
        // Callers that need a name keep the whole path below Z:.
        EXPECT_TRUE(fixture.paths.windowsPathFor(host).starts_with("Z:\\"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReachableTest,
    testing::Values(
        ReachCase{"BelowDriveC", "/", "prefix/drive_c/users/pilot/x.exe", R"(C:\users\pilot\x.exe)"},
        ReachCase{"BelowDriveCWithoutZ", nullptr, "prefix/drive_c/users/pilot/x.exe", R"(C:\users\pilot\x.exe)"},
        ReachCase{"OtherDriveWithoutZ", nullptr, "data/Addons/a.exe", R"(D:\Addons\a.exe)"},
        ReachCase{"OutsideTheDrivesThroughZ", "/", "/usr/share/x.exe", R"(Z:\usr\share\x.exe)"},
        ReachCase{"OutsideTheDrivesWithoutZ", nullptr, "/usr/share/x.exe", nullptr},
        ReachCase{"ThePrefixBesideDriveCWithoutZ", nullptr, "prefix/x.exe", nullptr},
        ReachCase{"ThroughALinkToDriveCWithoutZ", nullptr, "users-link/pilot/x.exe", R"(C:\users\pilot\x.exe)"},
        ReachCase{"ThroughALinkOutOfDriveCWithoutZ", nullptr, "prefix/drive_c/outward/x.exe",
                  R"(C:\outward\x.exe)"},
        ReachCase{"BelowAZOnAFolder", "media", "media/x.exe", R"(Z:\x.exe)"},
        ReachCase{"OutsideAZOnAFolder", "media", "/usr/share/x.exe", nullptr}),
    RowLabel());

// The names of a host path that its Windows form cannot hold. Besides the
// fixture's C:, D: and Z: (the host's root), E: leads to a folder whose own
// name holds a colon.
struct ForbiddenCase : TableRow {
    const char *host;  // absolute; "../" relative to the current folder; else below the temporary folder
    const char *name;  // nullptr: every name written is one Windows allows
    // Unused when `name` is nullptr; those rows fill in 0.
    char character;
};

class ForbiddenNameTest : public testing::TestWithParam<ForbiddenCase> {};

TEST_P(ForbiddenNameTest, CountsOnlyTheNamesBelowTheDrivesRoot)
{
    const ForbiddenCase &row = GetParam();
    const WinePathsTest fixture;
    // The colon is in the name of the folder that E: leads to, so it appears in the host path but
    // not in the Windows path.
    fs::create_directories(fixture.prefix.root() / "wine:games");
    fs::create_directory_symlink(fixture.prefix.root() / "wine:games", fixture.prefix.prefix() / "dosdevices" / "e:");
    const std::string_view given = row.host;
    const fs::path host = given.starts_with('/') || given.starts_with("../") ? fs::path(given)
                                                                              : fixture.prefix.root() / given;

    // Both the name and the character must match, so finding the right name for the wrong reason
    // fails the test.
    const std::optional<ForbiddenName> expected =
        row.name ? std::optional<ForbiddenName>(ForbiddenName{row.name, row.character}) : std::nullopt;
    EXPECT_EQ(fixture.paths.forbiddenNameIn(host), expected);
}

// The search goes from the drive's root downwards and stops at the first bad name: "a|b/c?d.exe"
// reports "a|b" with '|', not the '?' further on. Within a name the first bad character counts, so
// "<b>*.exe" reports '<'. A folder taken back by ".." is gone before the names are checked.
// Neither the colon of wine:games nor that of the link e: counts, but x*.exe below them is still
// found.
INSTANTIATE_TEST_SUITE_P(
    Paths, ForbiddenNameTest,
    testing::Values(
        ForbiddenCase{"BackslashInAFileBelowZ", R"(/opt/tools/back\slash.exe)", R"(back\slash.exe)", '\\'},
        ForbiddenCase{"ColonInAFolderBelowDriveC", "prefix/drive_c/Tools/a:b/x.exe", "a:b", ':'},
        ForbiddenCase{"TheFirstNameThatHoldsOne", "/opt/a|b/c?d.exe", "a|b", '|'},
        ForbiddenCase{"TheFirstCharacterOfTheName", "/opt/<b>*.exe", "<b>*.exe", '<'},
        ForbiddenCase{"RelativeToTheCurrentFolder", "../say \"hi\".exe", "say \"hi\".exe", '"'},
        ForbiddenCase{"AllowedPunctuationAndLetters", "prefix/drive_c/Program Files (x86)/Flügel #1 & [2];'~%.exe",
                      nullptr, 0},
        ForbiddenCase{"DotsResolvedFirst", "prefix/drive_c/a:b/../x.exe", nullptr, 0},
        // The drive's own folder and those above it never show in the Windows form.
        ForbiddenCase{"DriveFolderNamedWithAColon", "wine:games/Tools/x.exe", nullptr, 0},
        ForbiddenCase{"ThroughTheDriveLinkItself", "prefix/dosdevices/e:/Tools/x.exe", nullptr, 0},
        ForbiddenCase{"BelowADriveFolderNamedWithAColon", "wine:games/Tools/x*.exe", "x*.exe", '*'}),
    RowLabel());

TEST(WinePathsRoundTripTest, ExistingCaseComesBack)
{
    const WinePathsTest fixture;
    // Written in capitals throughout, so the mixed case in the next check can only have come from
    // the folders on disk.
    const fs::path host = fixture.paths.hostPathFor(R"(C:\USERS\PILOT\APPDATA\ROAMING\MICROSOFT\FSX)");
    EXPECT_EQ(fixture.paths.windowsPathFor(host), R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX)");
    // The Windows form built from an existing path must lead back to exactly that path, including
    // its case.
    EXPECT_EQ(fixture.paths.hostPathFor(fixture.paths.windowsPathFor(host)), host);
}

TEST(WinePathsRoundTripTest, WithoutDriveZTheWholePathGoesBelowZ)
{
    const TempPrefix prefix;
    // TempPrefix makes a z: link of its own, so it is removed here to get a prefix without one.
    fs::remove(prefix.prefix() / "dosdevices" / "z:");
    const WinePaths paths(prefix.prefix(), prefix.root() / "work");
    EXPECT_EQ(paths.windowsPathFor("/usr/share/x"), R"(Z:\usr\share\x)");
    // Losing z: does not affect paths below a drive the prefix still has.
    EXPECT_EQ(paths.windowsPathFor(prefix.driveC() / "x"), R"(C:\x)");
}

#endif

TEST(ForbiddenWindowsCharacterTest, EveryCharacterLinuxAllowsAndWindowsNot)
{
    // Each character is tried alone in the middle of a name, and printed when its check fails. The
    // slash is not among them, as it separates names and cannot be part of one.
    for (const char forbidden : std::string_view(R"(\:*?"<>|)"))
        EXPECT_EQ(forbiddenWindowsCharacter(std::string("a") + forbidden + "b.exe"), forbidden) << forbidden;
    // The empty name and a non-ASCII letter must pass too; the bytes of a UTF-8 letter are not to
    // be mistaken for forbidden characters.
    for (const char *allowed : {"", "plain.exe", "Flügel.exe", "with space, comma; and (parens) [1] {2} #3 %4% &5.exe",
                                "dots...and'quotes'`~!@$^=+-_.exe"})
        EXPECT_EQ(forbiddenWindowsCharacter(allowed), std::nullopt) << allowed;
}

TEST(IdentityPathsTest, LeavesPathsAsTheyAre)
{
    const IdentityPaths paths;
    EXPECT_EQ(paths.hostPathFor("exe.xml"), fs::path("exe.xml"));
    // Both sides are built with the / operator and string(), so the expected text has the host's
    // own separator and the test holds on Windows as well.
    EXPECT_EQ(paths.windowsPathFor(fs::path("dir") / "exe.xml"), (fs::path("dir") / "exe.xml").string());
    EXPECT_EQ(paths.reachableWindowsPathFor(fs::path("dir") / "exe.xml"), (fs::path("dir") / "exe.xml").string());
    EXPECT_EQ(paths.forbiddenNameIn(fs::path("dir") / "exe.xml"), std::nullopt);
}

} // namespace
} // namespace pellugo
