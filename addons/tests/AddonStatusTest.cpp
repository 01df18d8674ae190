// Which of a list's programs run, over a folder laid out as /proc: the
// processes of one Wine prefix, their programs matched to the blocks'
// Paths, the simulator among them and its libraries.

#include "addons/AddonStatus.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

namespace fs = std::filesystem;
using test::RowLabel;
using test::TableRow;

constexpr long long BootTime = 1'800'000'000;

// A folder laid out as /proc: stat with the boot time, and per process its
// cmdline, environ and stat.
class FakeProc {
public:
    explicit FakeProc(fs::path folder) : m_folder(std::move(folder))
    {
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "stat") << "cpu  1 2 3 4\nbtime " << BootTime << "\nprocesses 99\n";
    }

    // A process whose command line is `argv` (NUL-separated, as the kernel
    // shows it), environment `env`, started `ticks` clock ticks after boot.
    void add(long id, long parent, const std::vector<std::string> &argv, const std::vector<std::string> &env,
             unsigned long long ticks, const std::string &comm = "prog") const
    {
        const fs::path folder = m_folder / std::to_string(id);
        fs::create_directories(folder);
        std::ofstream cmdline(folder / "cmdline", std::ios::binary);
        for (const std::string &arg : argv)
            cmdline << arg << '\0';
        std::ofstream environ(folder / "environ", std::ios::binary);
        for (const std::string &variable : env)
            environ << variable << '\0';
        // Fields 3 to 22: state, ppid, 17 others, starttime.
        std::ofstream(folder / "stat") << id << " (" << comm << ") S " << parent
                                        << " 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 " << ticks
                                        << " 1000 100 18446744073709551615\n";
    }

    // Another user's process: its command line reads, its environment does
    // not. The tests may run as root, who reads every file: a folder in
    // environ's place fails the read as well.
    void addOtherUsers(long id, const std::string &program) const
    {
        const fs::path folder = m_folder / std::to_string(id);
        fs::create_directories(folder / "environ");
        std::ofstream(folder / "cmdline", std::ios::binary) << program << '\0';
        std::ofstream(folder / "stat") << id << " (x) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 1 1 1\n";
    }

    void maps(long id, const std::string &text) const { std::ofstream(m_folder / std::to_string(id) / "maps") << text; }

    [[nodiscard]] const fs::path &folder() const { return m_folder; }

private:
    fs::path m_folder;
};

std::chrono::system_clock::time_point atTicks(unsigned long long ticks)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(BootTime)) +
           std::chrono::milliseconds(ticks * 1000 / static_cast<unsigned long long>(::sysconf(_SC_CLK_TCK)));
}

std::string listWith(const std::vector<std::string> &paths)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\n";
    for (std::size_t at = 0; at < paths.size(); ++at)
        text += "<Launch.Addon><Name>A" + std::to_string(at + 1) + "</Name><Path>" + paths[at] + "</Path></Launch.Addon>\n";
    return text + "</SimBase.Document>\n";
}

// One prefix with a running simulator and programs around it: beside it in
// the prefix, in another prefix, of another user, without WINEPREFIX.
class RunningInPrefix : public testing::Test {
protected:
    RunningInPrefix() : m_proc(m_prefix.root() / "proc")
    {
        const std::string inPrefix = "WINEPREFIX=" + m_prefix.prefix().string();
        fs::create_directories(m_prefix.root() / "other" / "dosdevices");
        const std::string otherPrefix = "WINEPREFIX=" + (m_prefix.root() / "other").string();
        // A home whose ~/.wine is the prefix, through a link.
        fs::create_directories(m_prefix.root() / "pilot");
        fs::create_directory_symlink(m_prefix.prefix(), m_prefix.root() / "pilot" / ".wine");
        const std::string viaHome = "HOME=" + (m_prefix.root() / "pilot").string();

        // The simulator; its name in stat holds blanks and parentheses.
        m_proc.add(100, 1, {"C:\\Sim\\Prepar3D.exe", "-x"}, {"HOME=/root", inPrefix}, 1000, "Prep (3) D.exe");
        m_proc.add(101, 100, {"C:\\Tools\\radar.exe"}, {inPrefix}, 1500);
        // Started by its unix path; the list names it in another letter case with "/".
        m_proc.add(102, 1, {(m_prefix.driveC() / "Tools" / "Map.exe").string()}, {inPrefix}, 2000);
        m_proc.add(103, 1, {"C:\\Tools\\early.exe"}, {inPrefix}, 500);
        m_proc.add(104, 1, {"C:\\Tools\\radar.exe"}, {otherPrefix}, 1600);
        m_proc.add(105, 1, {"C:\\Tools\\home.exe"}, {viaHome}, 1700);
        m_proc.add(106, 1, {"C:\\Tools\\nowhere.exe"}, {}, 1700);
        m_proc.addOtherUsers(107, "C:\\Tools\\radar.exe");
        m_proc.add(108, 2, {}, {}, 3);  // a kernel thread: no command line
        // Started by another program of the prefix that still runs.
        m_proc.add(109, 103, {"C:\\Tools\\child.exe"}, {inPrefix}, 2500);
        // Started through the starter: by the simulator's, and by one that another program started.
        m_proc.add(110, 100, {"C:\\Pellugo\\pellugo-start.exe", "--", "C:\\Tools\\deck.exe"}, {inPrefix}, 1100);
        m_proc.add(111, 110, {"C:\\Tools\\deck.exe"}, {inPrefix}, 1200);
        m_proc.add(112, 103, {"C:\\Pellugo\\pellugo-start.exe", "--", "C:\\Tools\\deck.exe"}, {inPrefix}, 1300);
        m_proc.add(113, 112, {"C:\\Tools\\deck.exe"}, {inPrefix}, 1400);
    }

    [[nodiscard]] ListStatus look(Mode mode, const std::vector<std::string> &paths,
                                  const std::vector<std::string> &programs = {"Prepar3D.exe"}) const
    {
        const test::TempFolder folder;
        const auto loaded = test::loadText(folder, listWith(paths));
        const WinePaths winePaths(m_prefix.prefix(), "/");
        const std::optional<ListStatus> status =
            lookAtList(loaded->tree, mode, m_proc.folder(), m_prefix.prefix(), winePaths, programs);
        EXPECT_TRUE(status);
        return status.value_or(ListStatus{});
    }

    test::TempPrefix m_prefix;
    FakeProc m_proc;
};

struct ExpectedRun {
    long id;
    bool after;
    std::optional<bool> bySimulator;  // nothing: cannot be told
};

struct ProgramCase : TableRow {
    const char *path;
    std::vector<ExpectedRun> runs;
};

class ProgramMatch : public RunningInPrefix, public testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramMatch, FindsTheProcessesOfTheBlocksProgram)
{
    const ListStatus status = look(Mode::Exe, {GetParam().path});
    ASSERT_TRUE(status.simulator);
    EXPECT_EQ(status.simulator->id, 100);
    EXPECT_EQ(status.simulator->started, atTicks(1000));
    ASSERT_EQ(status.addons.size(), 1u);
    const std::vector<ProgramRun> &runs = status.addons[0].runs;
    ASSERT_EQ(runs.size(), GetParam().runs.size());
    for (std::size_t at = 0; at < runs.size(); ++at) {
        const ExpectedRun &want = GetParam().runs[at];
        EXPECT_EQ(runs[at].process.id, want.id);
        EXPECT_EQ(runs[at].afterSimulator, want.after) << want.id;
        EXPECT_EQ(runs[at].startedBySimulator, want.bySimulator) << want.id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prefix, ProgramMatch,
    testing::Values(
        // 104 runs the same Windows path in another prefix, 107 is another user's.
        ProgramCase{{"WindowsArgvStartedBySimulator"}, "C:\\Tools\\radar.exe", {{101, true, true}}},
        // Wine starts each program apart from its starter: a parent that is
        // not a process of the prefix does not tell who started it.
        ProgramCase{{"UnixArgvThroughDriveC"}, "c:/tools/MAP.EXE", {{102, true, std::nullopt}}},
        ProgramCase{{"StartedByAnotherProgram"}, "C:\\Tools\\child.exe", {{109, true, false}}},
        ProgramCase{{"StartedBeforeSimulator"}, "C:\\Tools\\early.exe", {{103, false, false}}},
        ProgramCase{{"NoWinePrefixMeansHomeWine"}, "C:\\Tools\\home.exe", {{105, true, std::nullopt}}},
        ProgramCase{{"NeitherPrefixNorHomeIsNoPrefix"}, "C:\\Tools\\nowhere.exe", {}},
        ProgramCase{{"RelativePathMatchesTheEnd"}, "Tools\\early.exe", {{103, false, false}}},
        ProgramCase{{"RelativePathOnlyAtAFolder"}, "ols\\early.exe", {}},
        ProgramCase{{"NotRunning"}, "C:\\Tools\\missing.exe", {}},
        ProgramCase{{"EmptyPath"}, "", {}}),
    RowLabel());

TEST_F(RunningInPrefix, AStarterBlocksProcessesAreItsProgramsAndTheSimulatorStartedThemThroughTheStarter)
{
    const test::TempFolder folder;
    const auto loaded = test::loadText(folder, "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon>"
                                               "<Name>Deck</Name><Path>C:\\Pellugo\\pellugo-start.exe</Path>"
                                               "<CommandLine>--wait 5 -- \"C:\\Tools\\deck.exe\"</CommandLine>"
                                               "</Launch.Addon></SimBase.Document>");
    const WinePaths winePaths(m_prefix.prefix(), "/");
    const std::optional<ListStatus> status =
        lookAtList(loaded->tree, Mode::Exe, m_proc.folder(), m_prefix.prefix(), winePaths, {"Prepar3D.exe"});
    ASSERT_TRUE(status);
    const std::vector<ProgramRun> &runs = status->addons.at(0).runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].process.id, 111);
    EXPECT_EQ(runs[0].startedBySimulator, true);
    EXPECT_EQ(runs[1].process.id, 113);
    EXPECT_EQ(runs[1].startedBySimulator, false);
}

TEST_F(RunningInPrefix, CountsWhatCannotBeReadAndSkipsKernelThreads)
{
    const ListStatus status = look(Mode::Exe, {"C:\\Tools\\radar.exe"});
    EXPECT_EQ(status.unreadable, 1u);
}

TEST_F(RunningInPrefix, WithoutTheSimulatorNothingIsBeforeOrAfterIt)
{
    const ListStatus status = look(Mode::Exe, {"C:\\Tools\\radar.exe"}, {"fsx.exe"});
    EXPECT_FALSE(status.simulator);
    ASSERT_EQ(status.addons[0].runs.size(), 1u);
    EXPECT_FALSE(status.addons[0].runs[0].afterSimulator);
    EXPECT_FALSE(status.addons[0].runs[0].startedBySimulator);
}

TEST_F(RunningInPrefix, LibrariesInTheSimulatorsMaps)
{
    const std::string gauge = (m_prefix.driveC() / "Addons" / "Gauge.dll").string();
    m_proc.maps(100, "7f0000000000-7f0000001000 r--p 00000000 08:01 42   " + gauge + "\n" +
                         "7f0000001000-7f0000002000 r-xp 00001000 08:01 42   " + gauge + "\n" +
                         "7f0000003000-7f0000004000 rw-p 00000000 00:00 0    [heap]\n" +
                         "7f0000005000-7f0000006000 r-xp 00000000 08:01 43   " +
                         (m_prefix.driveC() / "Addons" / "Old.dll").string() + " (deleted)\n");
    const ListStatus status =
        look(Mode::Dll, {"C:\\ADDONS\\gauge.DLL", "C:\\Addons\\Other.dll", "C:\\Addons\\Old.dll", "Addons\\Gauge.dll"});
    ASSERT_EQ(status.addons.size(), 4u);
    EXPECT_EQ(status.addons[0].loaded, true);
    EXPECT_EQ(status.addons[1].loaded, false);
    EXPECT_EQ(status.addons[2].loaded, false) << "a file deleted since it was mapped is no longer the list's";
    EXPECT_EQ(status.addons[3].loaded, true);
    EXPECT_TRUE(status.addons[0].runs.empty());

    // Without the simulator nobody can say.
    const ListStatus without = look(Mode::Dll, {"C:\\Addons\\Gauge.dll"}, {"fsx.exe"});
    EXPECT_EQ(without.addons[0].loaded, std::nullopt);
}

TEST(ProcessTable, AFolderWithoutBootTimeCannotBeRead)
{
    const test::TempFolder folder;
    EXPECT_FALSE(readProcessTable(folder / "missing"));
    fs::create_directories(folder / "proc");
    EXPECT_FALSE(readProcessTable(folder / "proc"));
}

} // namespace
} // namespace pellugo
