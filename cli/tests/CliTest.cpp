/*
 * Runs the command line end to end on files in temporary folders and checks what a user would
 * notice: exit status, standard output, error stream and the files left behind. A test sets up its
 * files, calls runCliOn with the arguments, then compares bytes and folder listings, so a stray
 * backup or half-written file shows up as well. Tests that need bare file names change the current
 * folder of the whole process through InFolder. Later runs in a test often build on files written
 * by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "cli/tests/support/CliRun.h"
#include "document/Utf8.h"
#include "document/tests/support/TempFolder.h"
#ifndef _WIN32
#include "document/tests/support/NonRegularFiles.h"
#endif

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

// A new FixedEnvironment is built for each call, so no environment object is carried from one run
// to the next.
CliRun runCliOn(const std::vector<std::string> &args)
{
    return runCliWith(FixedEnvironment(), args);
}

// All on one line on purpose to differ from the layout rewrite produces, which breaks the line
// after the root tag; a rewritten file can therefore be told from this one by its bytes.
const std::string ListBytes = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><A>1</A></SimBase.Document>";
// A list that does not load and that repair mends.
const std::string DamagedBytes = "<SimBase.Document><Launch.Addon><Name>a</Name></SimBase.Document>";

// The current folder is `folder` while it lives, for names given without one.
class InFolder {
public:
    // The old folder is read in the initializer, before the body changes it; the other way round
    // there would be nothing to go back to. Tests declare this after their TempFolder, so it is
    // destroyed first and the process has left the folder by the time TempFolder's destructor
    // runs.
    explicit InFolder(const fs::path &folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(m_before); }
    // A copy would switch the folder back when it died, while the first object was still in use.
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    fs::path m_before;
};

TEST(Cli, DumpPrintsTheHeaderLineAndOneEscapedLinePerItemWithoutWriting)
{
    TempFolder folder;
    folder.write("exe.xml", "<SimBase.Document Type=\"Launch\" version=\"1,0\">"
                            "<Launch.Addon><Name>a\tb\\c</Name><Path/></Launch.Addon></SimBase.Document>");
    const CliRun run = runCliOn({"dump", (folder / "exe.xml").string()});
    EXPECT_EQ(run.status, 0);
    // After the header come index, depth, name and text, parted by tabs. Tabs in the text are
    // escaped to keep the columns countable, and backslashes doubled so that an escaped tab
    // differs from a backslash followed by t. An empty element still gets its last tab.
    EXPECT_EQ(run.out, "SimBase.Document  Type=Launch  Version=1,0\n"
                       "0\t0\tLaunch.Addon\t\n"
                       "1\t1\tName\ta\\tb\\\\c\n"
                       "2\t1\tPath\t\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

// Copies the UTF-8 bytes one for one from char8_t to char, since a std::string cannot be built
// from a u8 literal directly: ü becomes the two bytes C3 BC.
std::string u8str(std::u8string_view text)
{
    return std::string(text.begin(), text.end());
}

// Arguments are UTF-8; a file is opened by that name also where the system's
// code page cannot spell it (Windows), and messages name it in UTF-8.
TEST(Cli, FileNamesBeyondAsciiAreOpenedAndNamedAsGiven)
{
    TempFolder folder;
    const fs::path dir = folder.path() / fs::path(u8"Fl\u00FCge \u2708 \u65E5\u672C");
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the first run.
    std::ofstream(dir / "exe.xml", std::ios::binary) << ListBytes;
    const std::string file = pathText(dir / "exe.xml");

    const CliRun dump = runCliOn({"dump", file});
    EXPECT_EQ(dump.status, 0) << dump.err;
    const CliRun rewrite = runCliOn({"rewrite", file});
    EXPECT_EQ(rewrite.status, 0) << rewrite.err;
    EXPECT_EQ(readBytes(dir / "exe.bak"), ListBytes);
    // The add-on block verbs write the same file they read, not one named
    // through a narrow code page beside it.
    const std::string rewritten = readBytes(dir / "exe.xml");
    const CliRun add = runCliOn({"add", "--file", file, "--name", "Tower", "--path", "C:\\ATC\\tower.exe"});
    EXPECT_EQ(add.status, 0) << add.err;
    const CliRun set = runCliOn({"set", "--file", file, "--name", "Tower", "Name", u8str(u8"T\u00FCrme")});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(readBytes(dir / "exe.xml").find(u8str(u8"<Name>T\u00FCrme</Name>")), std::string::npos);
    // Had neither add nor set made a backup, exe.bak would still be ListBytes; had only add made
    // one, it would be `rewritten`. By now it has to be the state between add and set.
    EXPECT_NE(readBytes(dir / "exe.bak"), rewritten);
    // Nothing was written under a mangled name beside the folder or in it.
    std::vector<std::string> beside;
    for (const auto &entry : fs::directory_iterator(folder.path()))
        beside.push_back(pathText(entry.path().filename()));
    EXPECT_EQ(beside, std::vector<std::string>{pathText(dir.filename())});
    for (const auto &entry : fs::directory_iterator(dir))
        EXPECT_TRUE(pathText(entry.path().filename()).starts_with("exe.")
                    || pathText(entry.path().filename()).starts_with(".exe."))
            << pathText(entry.path());
    const CliRun missing = runCliOn({"dump", pathText(dir / "none.xml")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(pathText(dir / "none.xml")), std::string::npos) << missing.err;
}

TEST(Cli, UnreadableFileIsExitStatusTwoAndLeftAlone)
{
    TempFolder folder;
    // The root is never closed, so the list does not load. Rewrite is tried beside dump because it
    // is the one that could do damage.
    const auto file = folder.write("exe.xml", "<SimBase.Document>");
    for (const char *verb : {"dump", "rewrite"}) {
        const CliRun run = runCliOn({verb, file.string()});
        EXPECT_EQ(run.status, 2) << verb;
        EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
    }
    EXPECT_EQ(readBytes(file), "<SimBase.Document>");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"exe.xml"});
}

TEST(Cli, RewriteWritesTheEditorsLayoutAndTheBackupOnlyInPlace)
{
    TempFolder folder;
    fs::copy_file(testData("two-addons.xml"), folder / "exe.xml");
    ASSERT_EQ(runCliOn({"rewrite", (folder / "exe.xml").string(), (folder / "out.xml").string()}).status, 0);
    // Written elsewhere, FILE does not change: nothing is written beside it.
    EXPECT_FALSE(fs::exists(folder / "exe.bak"));
    EXPECT_EQ(readBytes(folder / "exe.xml"), readBytes(testData("two-addons.xml")));
    // rfind with position 0 can match only at the start, so the result is 0 exactly when the text
    // begins this way.
    EXPECT_EQ(readBytes(folder / "out.xml")
                  .rfind("<!-- written by an installer -->\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n", 0),
              0u);

    // In place, a second rewrite changes nothing.
    ASSERT_EQ(runCliOn({"-d", "rewrite", (folder / "out.xml").string()}).status, 0);
    // The first run had -d and the next has not, so equal bytes also show that the mode leaves the
    // layout alone.
    const std::string once = readBytes(folder / "out.xml");
    ASSERT_EQ(runCliOn({"rewrite", (folder / "out.xml").string()}).status, 0);
    EXPECT_EQ(readBytes(folder / "out.xml"), once);
    EXPECT_EQ(readBytes(folder / "out.bak"), once);
}

TEST(Cli, FailuresSayWhatAndExitNonZero)
{
    TempFolder folder;
    // This FILE loads, so the failure can only come from OUT, whose folder "no" does not exist.
    // That is status 1; the wrong command lines below get 2.
    const auto file = folder.write("exe.xml", "<SimBase.Document><Bad/></SimBase.Document>");
    const CliRun missingFolder = runCliOn({"rewrite", file.string(), (folder / "no" / "out.xml").string()});
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_NE(missingFolder.err.find("out.xml"), std::string::npos);

    EXPECT_EQ(runCliOn({}).status, 2);
    EXPECT_EQ(runCliOn({"frobnicate"}).status, 2);
    EXPECT_EQ(runCliOn({"dump"}).status, 2);
    const CliRun help = runCliOn({"rewrite", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("rewrite FILE [OUT]"), std::string::npos);
}

TEST(Cli, VersionIsOneLineWithTheProjectsVersionAndNothingElseIsDone)
{
    // The rest of the command line is not looked at: no file is read.
    const CliRun version = runCliOn({"-d", "dump", "no-such-list.xml", "--version"});
    EXPECT_EQ(version.status, 0);
    // The version macro has to be a string literal, as it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(version.out, "pellugo-cli " PELLUGO_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(Cli, DoubleDashEndsTheOptions)
{
    TempFolder folder;
    folder.write("-d", ListBytes);
    // The file must be given as a bare "-d"; with a folder in front, the argument would no longer
    // begin with a dash and would test nothing.
    const InFolder inside(folder.path());

    // Before "--", -d is the option, and dump is left without a FILE.
    EXPECT_EQ(runCliOn({"dump", "-d"}).status, 2);
    const CliRun dumped = runCliOn({"dump", "--", "-d"});
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(dumped.out, "SimBase.Document  Type=Launch  Version=1,0\n0\t0\tA\t1\n");
    // The first -d is the option. After "--" the words are the command, FILE "-d" and OUT
    // "--help", so a file called --help is written.
    EXPECT_EQ(runCliOn({"-d", "--", "rewrite", "-d", "--help"}).status, 0);
    EXPECT_EQ(readBytes(folder / "--help").rfind("<SimBase.Document", 0), 0u);

    // After "--" nothing is an option, not even --help; an unknown option is
    // refused rather than taken for a file to write.
    const CliRun help = runCliOn({"--", "--help"});
    EXPECT_EQ(help.status, 2);
    EXPECT_EQ(help.out, "");
    const CliRun unknown = runCliOn({"rewrite", "-d", "-x"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option \"-x\""), std::string::npos) << unknown.err;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"--help", "-d"}));
}

TEST(Cli, OutDashWritesTheListToStandardOutputAndNothingElse)
{
    TempFolder folder;
    fs::copy_file(testData("two-addons.xml"), folder / "exe.xml");
    folder.write("dll.xml", DamagedBytes);
    // These two files are the yardstick: the same commands with OUT "-" must later print exactly
    // these bytes.
    ASSERT_EQ(runCliOn({"rewrite", (folder / "exe.xml").string(), (folder / "saved.xml").string()}).status, 0);
    ASSERT_EQ(runCliOn({"repair", (folder / "dll.xml").string(), (folder / "repaired.xml").string()}).status, 0);
    const InFolder inside(folder.path());

    const CliRun rewritten = runCliOn({"rewrite", "exe.xml", "-"});
    EXPECT_EQ(rewritten.status, 0) << rewritten.err;
    EXPECT_EQ(rewritten.out, readBytes(folder / "saved.xml"));
    // The repairs go to the error stream, out of the list's way.
    const CliRun repaired = runCliOn({"repair", "dll.xml", "-"});
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(repaired.out, readBytes(folder / "repaired.xml"));
    // The message starts with the name as given, which is why the run uses a bare dll.xml,
    // followed by the line number.
    EXPECT_EQ(repaired.err.rfind("dll.xml:1:", 0), 0u) << repaired.err;
    EXPECT_NE(repaired.err.find(": repaired: "), std::string::npos) << repaired.err;
    // A list that loads needs no repair, and then nothing is printed at all, not even an unchanged
    // copy.
    const CliRun loads = runCliOn({"repair", "exe.xml", "-"});
    EXPECT_EQ(loads.status, 0);
    EXPECT_EQ(loads.out, "");

    EXPECT_EQ(readBytes(folder / "dll.xml"), DamagedBytes);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dll.xml", "exe.xml", "repaired.xml", "saved.xml"}));
    // A file called - is ./-; as FILE, - alone is refused rather than
    // rewritten onto standard output.
    EXPECT_EQ(runCliOn({"rewrite", "exe.xml", "./-"}).out, "");
    EXPECT_EQ(readBytes(folder / "-"), readBytes(folder / "saved.xml"));
    // A file called "-" exists by now, so a rewrite that took the word for a file name would find
    // one to read and leave a backup.
    const CliRun dashFile = runCliOn({"rewrite", "-"});
    EXPECT_EQ(dashFile.status, 2);
    EXPECT_EQ(dashFile.out, "");
    EXPECT_EQ(readBytes(folder / "-"), readBytes(folder / "saved.xml"));
    EXPECT_FALSE(fs::exists(folder / "-.bak"));
}

#ifndef _WIN32
class NotRegularFiles : public testing::TestWithParam<SpecialFileCase> {};

TEST_P(NotRegularFiles, AsFileAreExitStatusTwoAndAsOutOneAndStayAsTheyWere)
{
    TempFolder folder;
    const auto list = folder.write("exe.xml", ListBytes);
    const auto damaged = folder.write("dll.xml", DamagedBytes);
    const fs::path node = folder / "node";
    if (!canMake(GetParam()))
        GTEST_SKIP() << "making device nodes needs root";
    ASSERT_TRUE(GetParam().make(node));
    // symlink_status does not follow links, so a link at `node` is compared as a link and not as
    // its target.
    const fs::file_type kind = fs::symlink_status(node).type();
    // Opening some special files, a FIFO for one, can block until another process opens the other
    // end, so the guard has to be there before the first run.
    HangGuard guard;

    for (const char *verb : {"dump", "check", "rewrite", "repair"}) {
        const CliRun run = runCliOn({verb, node.string()});
        EXPECT_EQ(run.status, 2) << verb;
        EXPECT_NE(run.err.find(node.string() + ": not a regular file"), std::string::npos) << verb << ": " << run.err;
    }
    // Repair gets the damaged list because it writes nothing for one that loads, and would then
    // not reach OUT.
    for (const auto &[verb, file] : {std::pair{"rewrite", list}, std::pair{"repair", damaged}}) {
        const CliRun run = runCliOn({verb, file.string(), node.string()});
        EXPECT_EQ(run.status, 1) << verb;
        EXPECT_NE(run.err.find(node.string() + "\": not a regular file"), std::string::npos) << verb << ": " << run.err;
    }
    EXPECT_EQ(fs::symlink_status(node).type(), kind);
    EXPECT_EQ(readBytes(list), ListBytes);
    EXPECT_EQ(readBytes(damaged), DamagedBytes);
    // A command that fails writes nothing, not even the backup of its FILE.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dll.xml", "exe.xml", "node"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularFiles, specialFileKinds(), RowLabel());
#endif

} // namespace
} // namespace pellugo
