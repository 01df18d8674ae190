// Starter blocks on the command line: add with start options, start-options,
// the selectors, and the starter's copy in the list's Wine prefix.

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/Loaded.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

const char *const Starter = R"(C:\users\pilot\AppData\Local\Pellugo\pellugo-start.exe)";

// A prefix whose user has a Local AppData, with a list, and Pellugo's copy
// of the starter beside the program.
class StarterBlocks : public testing::Test {
protected:
    StarterBlocks()
    {
        m_prefix.writeReg("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\pilot\\AppData\\Roaming"
"Local AppData"="C:\\users\\pilot\\AppData\\Local"
)");
        writeOwnStarter("MZ starter 1");
    }

    void writeOwnStarter(const std::string &bytes) const
    {
        std::ofstream(m_prefix.root() / "bin" / "pellugo-start.exe", std::ios::binary) << bytes;
    }
    fs::path deployed() const { return m_prefix.driveC() / "users/pilot/AppData/Local/Pellugo/pellugo-start.exe"; }
    fs::path list() const { return m_prefix.root() / "work" / "exe.xml"; }

    CliRun run(std::vector<std::string> args) const
    {
        args.insert(args.begin() + 1, {"--file", list().string()});
        return runCliWith(m_prefix.environment(), args);
    }

    // Each block's Path and CommandLine, "Path | CommandLine", one a line.
    std::string blocks() const
    {
        std::string text;
        const auto loaded = loadFile(list());
        for (const auto &root : loaded->tree.roots()) {
            std::string path, commandLine;
            for (const auto &child : root->children()) {
                if (child->name() == "Path")
                    path = loaded->tree.value(*child);
                if (child->name() == "CommandLine")
                    commandLine = loaded->tree.value(*child);
            }
            if (root->name() == "Launch.Addon")
                text += path + " | " + commandLine + "\n";
        }
        return text;
    }

    TempPrefix m_prefix;
};

TEST_F(StarterBlocks, AddAndStartOptionsWriteStarterBlocksOfTheProgramAndMakeThemPlainAgain)
{
    CliRun done = run({"add", "--name", "Radar", "--path", R"(C:\Tools\radar.exe)", "--args", R"(/x "a b")", "--wait",
                       "20", "--close-with-simulator"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_NE(done.out.find(std::string("copied the starter to ") + Starter), std::string::npos) << done.out;
    EXPECT_EQ(blocks(), Starter + std::string(R"( | --wait 20 --close-with-simulator -- "C:\Tools\radar.exe" /x "a b")")
                            + "\n");
    std::ifstream copy(deployed(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "MZ starter 1");

    // The same program again is the same block: its start options stay.
    done = run({"add", "--name", "Radar 2", "--path", R"(C:\Tools\radar.exe)"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(blocks(), Starter + std::string(R"( | --wait 20 --close-with-simulator -- "C:\Tools\radar.exe" /x "a b")")
                            + "\n");

    // A --path selector finds it by its program; only the options given are on.
    done = run({"start-options", "--path", R"(c:/tools/RADAR.exe)", "--once", "--after", "Sim Link.exe"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_NE(done.out.find(R"(add-on block 1 "Radar 2" now starts C:\Tools\radar.exe through the starter with )"
                            R"(--after "Sim Link.exe" --once)"),
              std::string::npos)
        << done.out;
    EXPECT_EQ(blocks(), Starter + std::string(R"( | --after "Sim Link.exe" --once -- "C:\Tools\radar.exe" /x "a b")")
                            + "\n");
    EXPECT_EQ(run({"disable", "--path", R"(C:\Tools\radar.exe)"}).status, 0);

    done = run({"start-options", "--index", "1", "--plain"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(blocks(), "C:\\Tools\\radar.exe | /x \"a b\"\n");
    done = run({"start-options", "--index", "1", "--plain"});
    EXPECT_NE(done.out.find("nothing changed"), std::string::npos) << done.out;
}

TEST_F(StarterBlocks, TheStarterIsCopiedWhenMissingAndReplacedOnlyByANewerOne)
{
    std::ofstream(list()) << "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon><Name>A</Name>"
                             "<Path>C:\\A\\a.exe</Path></Launch.Addon></SimBase.Document>";
    // A dry run copies nothing.
    EXPECT_EQ(run({"start-options", "--index", "1", "--dry-run"}).status, 0);
    EXPECT_FALSE(fs::exists(deployed()));
    EXPECT_EQ(run({"start-options", "--index", "1"}).status, 0);
    ASSERT_TRUE(fs::exists(deployed()));

    const auto readDeployed = [&] {
        std::ifstream in(deployed(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path own = m_prefix.root() / "bin" / "pellugo-start.exe";
    writeOwnStarter("MZ starter 0");
    fs::last_write_time(own, fs::last_write_time(deployed()) - std::chrono::hours(1));
    EXPECT_EQ(run({"start-options", "--index", "1", "--wait", "5"}).status, 0);
    EXPECT_EQ(readDeployed(), "MZ starter 1");

    writeOwnStarter("MZ starter 2");
    fs::last_write_time(own, fs::last_write_time(deployed()) + std::chrono::hours(1));
    const CliRun done = run({"start-options", "--index", "1", "--wait", "6"});
    EXPECT_NE(done.out.find("replaced the starter at"), std::string::npos) << done.out;
    EXPECT_EQ(readDeployed(), "MZ starter 2");
    // The copy has its original's time, so that an update of Pellugo built later is newer than it.
    EXPECT_EQ(fs::last_write_time(deployed()), fs::last_write_time(own));

    fs::remove(own);
    const CliRun missing = run({"start-options", "--index", "1", "--once"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("pellugo-start.exe is not installed beside pellugo"), std::string::npos) << missing.err;
}

TEST_F(StarterBlocks, ACmdStartBlockBecomesAStarterBlockThatStartsItAlike)
{
    std::ofstream(list()) << "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon><Name>A</Name>"
                             "<Path>C:\\Windows\\System32\\cmd.exe</Path>"
                             "<CommandLine>/C START \"\" /MIN \"C:\\T\\a.exe\" -x</CommandLine>"
                             "</Launch.Addon></SimBase.Document>";
    // Selected by the program it starts.
    const CliRun done = run({"start-options", "--path", R"(C:\T\a.exe)"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(blocks(), Starter + std::string(R"( | --sim-folder --minimized -- "C:\T\a.exe" -x)") + "\n");
}

// A list named in a Proton prefix is that prefix's, whichever prefix a
// search would choose: the simulator there must find the starter its blocks
// name, in that prefix's Local AppData.
TEST_F(StarterBlocks, AListInAnotherPrefixGetsItsOwnPrefixsStarter)
{
    FixedEnvironment env = m_prefix.environment();
    env.variables.erase("WINEPREFIX");
    fs::create_directory_symlink(m_prefix.prefix(), m_prefix.root() / "home" / ".wine");
    const fs::path proton = m_prefix.root() / "library/steamapps/compatdata/314160/pfx";
    fs::create_directories(proton / "drive_c");
    fs::create_directories(proton / "dosdevices");
    fs::create_directory_symlink("../drive_c", proton / "dosdevices" / "c:");
    std::ofstream(proton / "user.reg") << R"(WINE REGISTRY Version 2

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\steamuser\\AppData\\Roaming"
"Local AppData"="C:\\users\\steamuser\\AppData\\Local"
)";
    const fs::path list = proton / "drive_c/users/steamuser/AppData/Roaming/Microsoft/FSX/exe.xml";
    fs::create_directories(list.parent_path());

    const CliRun done = runCliWith(env, {"add", "--file", list.string(), "--name", "Radar", "--path",
                                         R"(C:\Tools\radar.exe)", "--wait", "5"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_TRUE(fs::exists(proton / "drive_c/users/steamuser/AppData/Local/Pellugo/pellugo-start.exe"));
    EXPECT_FALSE(fs::exists(deployed()));
    std::ifstream written(list, std::ios::binary);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(written), {})
                  .find(R"(<Path>C:\users\steamuser\AppData\Local\Pellugo\pellugo-start.exe</Path>)"),
              std::string::npos);
}

TEST_F(StarterBlocks, WrongStartOptionsAreRefused)
{
    std::ofstream(list()) << "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon><Name>A</Name>"
                             "<Path>C:\\A\\a.exe</Path></Launch.Addon></SimBase.Document>";
    const struct {
        std::vector<std::string> args;
        int status;
        const char *err;
    } cases[] = {
        {{"start-options", "--index", "1", "--plain", "--once"}, 2, "--plain cannot be combined with --once"},
        {{"start-options", "--index", "1", "--wait", "soon"}, 2, "--wait takes the seconds to wait, from 0 to 86400"},
        {{"start-options", "--index", "1", "--wait", "86401"}, 2, "--wait takes the seconds"},
        {{"start-options", "--once"}, 2, "start-options takes --name NAME, --path PATH or --index N"},
        {{"start-options", "--index", "2"}, 1, "there is no add-on block 2"},
        {{"add", "--name", "B", "--path", "C:\\B\\b.exe", "--block", "x.xml"}, 2, "--block cannot be combined"},
        {{"-d", "start-options", "--index", "1"}, 2, "start options are for exe.xml only"},
    };
    for (const auto &wrong : cases) {
        const CliRun done = run(wrong.args);
        EXPECT_EQ(done.status, wrong.status) << wrong.err;
        EXPECT_NE(done.err.find(wrong.err), std::string::npos) << done.err;
    }
}

} // namespace
} // namespace pellugo
