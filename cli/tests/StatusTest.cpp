// `pellugo-cli status` finds a real process that names a Windows program as
// a Wine process does: its command line's first word is the Windows path,
// its WINEPREFIX the list's prefix.

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/TempFolder.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// `sleep 30` started as "C:\Tools\radar.exe" in the Wine prefix `prefix`,
// ended when the test is.
class FakeWineProgram {
public:
    // The strings are built before fork, so the child, which works on its own copy of memory, has
    // nothing left to do but execve.
    explicit FakeWineProgram(const fs::path &prefix)
    {
        const std::string variable = "WINEPREFIX=" + prefix.string();
        char argv0[] = "C:\\Tools\\radar.exe";
        char seconds[] = "30";
        // The kernel shows argv as the command line, whatever file is executed: /bin/sleep runs,
        // but its first word reads C:\Tools\radar.exe. The second word is sleep's own argument, 30
        // seconds.
        char *argv[] = {argv0, seconds, nullptr};
        char *envp[] = {const_cast<char *>(variable.c_str()), nullptr};
        m_pid = fork();
        if (m_pid == 0) {
            execve("/bin/sleep", argv, envp);
            // Reached only when execve fails. _exit skips the exit handlers and stream buffers the
            // child copied from the test program, which exit would run and flush a second time.
            _exit(127);
        }
    }
    ~FakeWineProgram()
    {
        // A failed fork leaves -1 here, and kill(-1, ...) would signal every process the user may
        // signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Collects the ended child, which would otherwise stay in the process table as a
            // zombie.
            waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same process id a second time.
    FakeWineProgram(const FakeWineProgram &) = delete;
    FakeWineProgram &operator=(const FakeWineProgram &) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }

    // Until exec the child still shows the test's command line.
    [[nodiscard]] bool waitForExec() const
    {
        // 200 tries with 10 ms between them give the child about 2 seconds.
        for (int tries = 0; tries < 200; ++tries) {
            std::string first;
            // The words in cmdline end in a NUL byte, so reading up to '\0' yields the first one
            // alone. The file is opened anew on each try, since its content changes at exec.
            std::getline(std::ifstream("/proc/" + std::to_string(m_pid) + "/cmdline"), first, '\0');
            if (first == "C:\\Tools\\radar.exe")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t m_pid = -1;
};

// Radar's path differs from the started process's in letter case and slashes, so finding it needs
// a comparison of Windows paths, not of texts. Map is not started.
constexpr const char *List = R"(<?xml version="1.0" encoding="Windows-1252"?>
<SimBase.Document Type="Launch" version="1,0">
  <Launch.Addon>
    <Name>Radar</Name>
    <Path>c:/tools/RADAR.exe</Path>
  </Launch.Addon>
  <Launch.Addon>
    <Name>Map</Name>
    <Path>C:\Tools\map.exe</Path>
  </Launch.Addon>
</SimBase.Document>
)";

TEST(Status, FindsTheRunningProgramOfTheListsPrefix)
{
    const TempPrefix prefix;
    const fs::path list = prefix.driveC() / "lists" / "exe.xml";
    fs::create_directories(list.parent_path());
    std::ofstream(list) << List;
    const FakeWineProgram radar(prefix.prefix());
    ASSERT_GT(radar.pid(), 0);
    ASSERT_TRUE(radar.waitForExec());
    const std::string pid = std::to_string(radar.pid());

    const CliRun text = runCliWith(prefix.environment(), {"status", "--file", list.string()});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("simulator\t"), std::string::npos) << text.out;
    // The text begins with the end of the simulator's line, so the check also fixes that block 1
    // follows it directly. It stops at "since " because the time differs from run to run.
    EXPECT_NE(text.out.find("\tdoes not run\n1\tRadar\tc:/tools/RADAR.exe\truns\tprocess " + pid + " since "),
              std::string::npos)
        << text.out;
    // Backslashes come out doubled in this tab-separated text: C:\Tools\map.exe is printed as
    // C:\\Tools\\map.exe.
    EXPECT_NE(text.out.find("2\tMap\tC:\\\\Tools\\\\map.exe\tdoes not run\n"), std::string::npos) << text.out;

    const CliRun json = runCliWith(prefix.environment(), {"status", "--json", "--file", list.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json parsed = Json::parse(json.out);
    EXPECT_EQ(parsed["simulator"]["running"], false);
    EXPECT_EQ(parsed["addons"][0]["running"], true);
    EXPECT_EQ(parsed["addons"][0]["processes"][0]["process"], radar.pid());
    // There is no simulator start to compare with, as no simulator runs.
    EXPECT_TRUE(parsed["addons"][0]["processes"][0]["afterSimulator"].is_null());
    EXPECT_EQ(parsed["addons"][1]["running"], false);
}

TEST(Status, ProgramsOfAnotherPrefixDoNotCount)
{
    const TempPrefix prefix;
    const TempPrefix other;
    const fs::path list = prefix.driveC() / "exe.xml";
    std::ofstream(list) << List;
    const FakeWineProgram radar(other.prefix());
    ASSERT_TRUE(radar.waitForExec());

    const CliRun run = runCliWith(prefix.environment(), {"status", "--file", list.string()});
    // A program that does not run is an answer, not an error, so the status stays 0.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1\tRadar\tc:/tools/RADAR.exe\tdoes not run\n"), std::string::npos) << run.out;
}

TEST(Status, SaysWhyItCannotLook)
{
    const TempPrefix prefix;
    const TempFolder outside;
    std::ofstream(outside / "exe.xml") << List;
    std::ofstream(prefix.driveC() / "exe.xml") << "<SimBase.Document><Launch.Addon>";
    // The list outside is sound; what is lacking is a prefix, as neither the list's place nor
    // WINEPREFIX leads to one.
    FixedEnvironment noPrefix = prefix.environment();
    noPrefix.variables["WINEPREFIX"] = (prefix.root() / "none").string();

    const CliRun nowhere = runCliWith(noPrefix, {"status", "--file", (outside / "exe.xml").string()});
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("lies in no Wine prefix"), std::string::npos) << nowhere.err;

    const CliRun damaged = runCliWith(prefix.environment(), {"status", "--file", (prefix.driveC() / "exe.xml").string()});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_TRUE(damaged.out.empty()) << damaged.out;
}

} // namespace
} // namespace pellugo
