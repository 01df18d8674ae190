// pellugo-start.exe as the simulator starts it: a stand-in simulator starts
// the blocks of an exe.xml from its own folder and ends; stand-in add-ons
// record where and when they started and whether they were asked to close;
// the starter's log says what it did. The bounds are generous: Wine starts
// programs slowly, and a loaded machine more slowly still.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "addons/StartOptions.h"
#include "document/WindowsText.h"

namespace pellugo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

unsigned long long nowTicks()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// FILETIME counts steps of 100 ns, so a wait of 3 s is 30,000,000 ticks.
constexpr unsigned long long TicksPerSecond = 10'000'000;

// A file that does not exist yet reads as empty text, so the polling checks can call this before
// an add-on or the starter has written anything.
std::string readText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a stand-in add-on recorded.
struct Record {
    std::string folder;
    unsigned long long started = 0;
    bool askedToClose = false;
    bool minimized = false;
};

// Lines that have not been written leave their fields at the defaults, so a record can be read
// again and again while the add-on is still running.
Record readRecord(const fs::path &file)
{
    Record record;
    std::istringstream lines(readText(file));
    for (std::string line; std::getline(lines, line);) {
        // The add-on writes in text mode, which ends lines with "\r\n", while readText reads in
        // binary mode and keeps the "\r".
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.starts_with("folder "))
            record.folder = line.substr(7);
        else if (line.starts_with("started "))
            record.started = std::stoull(line.substr(8));
        else if (line == "asked to close")
            record.askedToClose = true;
        else if (line == "minimized")
            record.minimized = true;
    }
    return record;
}

// Waits up to `limit` for `done`.
template <typename Done>
bool waitFor(Done done, std::chrono::milliseconds limit = 30s)
{
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        if (done())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    // One last look after the deadline, for a condition that became true during the final sleep.
    return done();
}

// Returns the process handle, which the caller must close, or null when the program does not
// start. The program path is quoted here because it may hold spaces; `arguments` must arrive
// already quoted. The command line is a local string because CreateProcessW needs a buffer it may
// write to.
HANDLE startProgram(const fs::path &program, const std::wstring &arguments)
{
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// A simulator's folder with the stand-in simulator, an add-on's folder with
// the stand-in add-ons, the starter where Pellugo puts it, and its log.
class StarterRun : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int count = 0;
        // The process id keeps test programs that run at once apart, and the counter keeps the
        // tests of one program apart, as in "pellugo-starter-4120-2".
        m_root = fs::path(temp) / ("pellugo-starter-" + std::to_string(GetCurrentProcessId()) + "-"
                                   + std::to_string(++count));
        fs::remove_all(m_root);
        for (const char *folder : {"Sim", "Add on", "Local/Pellugo", "Records"})
            fs::create_directories(m_root / folder);
        // Can only be resolved once the folder exists. The tests compare recorded and logged
        // folders with m_root, so it has to be in its final form before other paths are built from
        // it.
        m_root = fs::canonical(m_root);
        fs::copy_file(PELLUGO_STAND_IN_SIMULATOR, m_root / "Sim" / "FlightSimulator.exe");
        fs::copy_file(PELLUGO_STAND_IN_ADDON, addon());
        // The same program under a second name, so that --after, --once and the log can tell two
        // add-ons apart.
        fs::copy_file(PELLUGO_STAND_IN_ADDON, addon("late.exe"));
        fs::copy_file(PELLUGO_STAND_IN_CONSOLE_ADDON, addon("console.exe"));
        fs::copy_file(PELLUGO_STARTER, starter());
        // Set in this process and inherited by the simulator and then by the starters, which
        // therefore write their log below m_root and not in the user's own folder.
        SetEnvironmentVariableW(L"LOCALAPPDATA", (m_root / "Local").wstring().c_str());
    }

    void TearDown() override
    {
        // With an error code the removal does not throw; an add-on that is still running keeps its
        // program file from being deleted.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path addon(const char *name = "companion.exe") const { return m_root / "Add on" / name; }
    fs::path starter() const { return m_root / "Local" / "Pellugo" / StarterFileName; }
    fs::path record(const char *name) const { return m_root / "Records" / name; }
    fs::path log() const { return m_root / "Local" / "Pellugo" / "starts.log"; }
    std::string windowsPath(const fs::path &path) const { return utf8Of(path.wstring()); }

    // A starter block: `options`, then `program` recording to `record`.
    // The stand-in add-on ends by itself after `seconds`; `more` follows.
    std::string starterBlock(const std::string &options, const fs::path &program, const char *recordName,
                             int seconds = 15, const std::string &more = {}) const
    {
        StartOptions none;
        // The qualified name is needed because this member function hides the one in the
        // namespace. It gets default options; the ones under test are put in front of its command
        // line as text, so the starter has to parse them.
        const BlockCommand block = pellugo::starterBlock(
            windowsPath(starter()), none, windowsPath(program),
            quoteWindowsArgument(windowsPath(record(recordName))) + " " + std::to_string(seconds) + more);
        return xmlBlock(block.path, options + (options.empty() ? "" : " ") + block.commandLine);
    }

    // Only the command line is escaped: its quotes would become &quot; and an ampersand &amp;.
    // `path` goes in as it is, so it must not hold characters that XML reserves.
    static std::string xmlBlock(const std::string &path, const std::string &commandLine)
    {
        std::string escaped;
        for (const char c : commandLine)
            escaped += c == '"' ? "&quot;" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
        return "  <Launch.Addon>\n    <Name>Add-on</Name>\n    <Path>" + path + "</Path>\n    <CommandLine>" + escaped
            + "</CommandLine>\n  </Launch.Addon>\n";
    }

    // Starts the stand-in simulator on a list of `blocks` that runs `holdMs`,
    // waits for it to end, and returns when it started.
    unsigned long long runSimulator(const std::string &blocks, int holdMs = 500)
    {
        const fs::path list = m_root / "Sim" / "exe.xml";
        std::ofstream(list, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
            << "  <Descr>Launch</Descr>\n  <Filename>exe.xml</Filename>\n" << blocks << "</SimBase.Document>\n";
        // Taken before the process is created, so it is a lower bound for whatever the simulator
        // starts.
        const unsigned long long started = nowTicks();
        const HANDLE simulator = startProgram(m_root / "Sim" / "FlightSimulator.exe",
                                              L"\"" + list.wstring() + L"\" " + std::to_wstring(holdMs));
        EXPECT_NE(simulator, nullptr);
        if (simulator) {
            EXPECT_EQ(WaitForSingleObject(simulator, 60000), WAIT_OBJECT_0);
            DWORD code = 1;
            GetExitCodeProcess(simulator, &code);
            EXPECT_EQ(code, 0u);
            CloseHandle(simulator);
        }
        return started;
    }

    // Whether the log has a line about `program` that holds `words`.
    bool logSays(const char *program, const std::string &words) const
    {
        // The log is read anew on each call, and name and words must be on the same line. For
        // "[4120] late.exe: waiting 3 s" the name is sought as "] late.exe: ", so a mention of
        // late.exe in another program's text does not count.
        std::istringstream lines(readText(log()));
        for (std::string line; std::getline(lines, line);)
            if (line.find(std::string("] ") + program + ": ") != std::string::npos
                && line.find(words) != std::string::npos)
                return true;
        return false;
    }

    // The folder is the first line an add-on writes, so lines such as "minimized" or "asked to
    // close" may still be to come when this turns true.
    bool recorded(const char *name) const { return !readRecord(record(name)).folder.empty(); }

    fs::path m_root;
};

// Runs one add-on three times at once, through the starter with a wait, through it with
// --sim-folder, and directly; the separate record files tell the runs apart.
TEST_F(StarterRun, StartsInTheProgramsFolderOrTheSimulatorsAfterTheWait)
{
    const unsigned long long simulatorStarted = runSimulator(
        starterBlock("--wait 3", addon(), "waited") + starterBlock("--sim-folder", addon(), "sim-folder")
        + xmlBlock(windowsPath(addon()), quoteWindowsArgument(windowsPath(record("direct"))) + " 15"));
    ASSERT_TRUE(waitFor([&] { return recorded("waited") && recorded("sim-folder") && recorded("direct"); }));

    const Record waited = readRecord(record("waited"));
    EXPECT_EQ(fs::path(waited.folder), m_root / "Add on");
    // The starter counts the 3 s from its own start, which comes after simulatorStarted. The upper
    // bound of 20 s leaves room for slow process starts.
    EXPECT_GE(waited.started, simulatorStarted + 3 * TicksPerSecond);
    EXPECT_LT(waited.started, simulatorStarted + 20 * TicksPerSecond);
    EXPECT_EQ(fs::path(readRecord(record("sim-folder")).folder), m_root / "Sim");
    // What the simulator does without the starter.
    EXPECT_EQ(fs::path(readRecord(record("direct")).folder), m_root / "Sim");

    EXPECT_TRUE(logSays("companion.exe", "started by FlightSimulator.exe (process "));
    EXPECT_TRUE(logSays("companion.exe", "waiting 3 s"));
    EXPECT_TRUE(logSays("companion.exe", "started as process "));
    EXPECT_TRUE(logSays("companion.exe", "in " + windowsPath(m_root / "Add on")));
    EXPECT_TRUE(logSays("companion.exe", "in the simulator's folder"));
}

// The awaited program is itself held back 3 s by its own starter, so the first one has to go on
// polling. It then stays for 15 s, long enough for a look every second to find it.
TEST_F(StarterRun, StartsAfterAProgramThatStartsLater)
{
    runSimulator(starterBlock("--after late.exe", addon(), "after")
                 + starterBlock("--wait 3", addon("late.exe"), "late"));
    ASSERT_TRUE(waitFor([&] { return recorded("after") && recorded("late"); }));
    EXPECT_GE(readRecord(record("after")).started, readRecord(record("late")).started);
    EXPECT_TRUE(logSays("companion.exe", "waiting for late.exe to run"));
    EXPECT_TRUE(logSays("companion.exe", "late.exe runs"));
}

// Whether this process can make a window: Wine needs a display for it.
bool windowsCanBeMade()
{
    // The system registers the STATIC class itself, so this needs no window class of its own.
    const HWND window = CreateWindowW(L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (window)
        DestroyWindow(window);
    return window != nullptr;
}

TEST_F(StarterRun, AsksAWindowedProgramToCloseWhenTheSimulatorEnds)
{
    if (!windowsCanBeMade())
        GTEST_SKIP() << "no window can be made here (Wine without a display)";
    // The simulator stays for 2 s so that the add-on can make its window before it is asked to
    // close. The second block has no --close-with-simulator, and its add-on ends by itself after 5
    // s.
    runSimulator(starterBlock("--close-with-simulator", addon(), "windowed")
                     + starterBlock("", addon("late.exe"), "left-running", 5),
                 2000);
    EXPECT_TRUE(waitFor([&] { return readRecord(record("windowed")).askedToClose; })) << readText(log());
    // Needs its own wait: the add-on records the request before it exits, and the starter logs the
    // exit code only once it has seen the process end.
    EXPECT_TRUE(waitFor([&] { return logSays("companion.exe", "exited with code 0"); })) << readText(log());
    EXPECT_TRUE(logSays("companion.exe", "the simulator ended; asked to close: WM_CLOSE to 1 window"));
    EXPECT_TRUE(logSays("companion.exe", "closed"));
    // Without the option the add-on runs on.
    EXPECT_TRUE(recorded("left-running"));
    EXPECT_FALSE(readRecord(record("left-running")).askedToClose);
    EXPECT_FALSE(logSays("late.exe", "asked to close"));
}

TEST_F(StarterRun, AsksWhatALauncherStartedToCloseWhenTheSimulatorEnds)
{
    if (!windowsCanBeMade())
        GTEST_SKIP() << "no window can be made here (Wine without a display)";
    runSimulator(starterBlock("--close-with-simulator", addon(), "launcher", 15, " launch"), 3000);
    // The launcher passes its own record name with ".child" added, so the request shows up in this
    // second file.
    EXPECT_TRUE(waitFor([&] { return readRecord(record("launcher.child")).askedToClose; })) << readText(log());
    EXPECT_TRUE(logSays("companion.exe", "the processes it started run on: 1"));
    EXPECT_TRUE(waitFor([&] { return logSays("companion.exe", "closed"); })) << readText(log());
}

// The add-on records the request found in its STARTUPINFO, not the state of its window, so this
// test does not skip when no window can be made.
TEST_F(StarterRun, StartsAWindowedProgramMinimised)
{
    runSimulator(starterBlock("--minimized", addon(), "minimized", 5) + starterBlock("", addon("late.exe"), "shown", 5));
    ASSERT_TRUE(waitFor([&] { return recorded("minimized") && recorded("shown"); }));
    // "minimized" is written after the folder line that recorded() looks for, so it may come a
    // little later.
    EXPECT_TRUE(waitFor([&] { return readRecord(record("minimized")).minimized; }, 5s));
    EXPECT_FALSE(readRecord(record("shown")).minimized);
}

TEST_F(StarterRun, AsksAConsoleProgramToCloseWhenTheSimulatorEndsAndEndsOneThatRunsOn)
{
    // The stubborn add-on must outlast the simulator's 2 s and the starter's 10 s of grace, 12 s
    // in all. It is given 40 s; if it ended by itself within the grace, the log would say "closed"
    // instead.
    runSimulator(starterBlock("--close-with-simulator", addon("console.exe"), "console")
                     + starterBlock("--close-with-simulator", addon("late.exe"), "stubborn", 40, " stubborn"),
                 2000);
    EXPECT_TRUE(waitFor([&] { return readRecord(record("console")).askedToClose; })) << readText(log());
    EXPECT_TRUE(waitFor([&] { return logSays("console.exe", "exited with code 0"); })) << readText(log());
    EXPECT_TRUE(logSays("console.exe", "the simulator ended; asked to close: Ctrl+C to its console"));
    // One that does not close is ended 10 s after it was asked.
    EXPECT_TRUE(waitFor([&] { return logSays("late.exe", "ended: it still ran 10 s after it was asked to close"); },
                        40s))
        << readText(log());
}

// Three starts that must fail or be skipped, each with its own log line: a program that runs
// already, one that does not exist, and a command line with "soon" where --wait needs a number.
// The last is logged under "-", as no program name is known.
TEST_F(StarterRun, StartsNothingWhenTheProgramRunsAlreadyOrIsMissing)
{
    const HANDLE running = startProgram(addon(), L"\"" + record("running").wstring() + L"\" 15");
    ASSERT_NE(running, nullptr);
    // The add-on has to be running before the simulator starts, or --once would find nothing and
    // start a second one.
    ASSERT_TRUE(waitFor([&] { return recorded("running"); }));
    runSimulator(starterBlock("--once", addon(), "once")
                 + starterBlock("", m_root / "Add on" / "missing.exe", "missing")
                 + xmlBlock(windowsPath(starter()), "--wait soon -- x.exe"));
    EXPECT_TRUE(waitFor([&] {
        return logSays("companion.exe", "not started: it runs already")
            && logSays("missing.exe", "failed: " + windowsPath(m_root / "Add on" / "missing.exe") + " does not start: ")
            && logSays("-", "failed: the command line cannot be read: --wait takes the seconds");
    })) << readText(log());
    EXPECT_FALSE(fs::exists(record("once")));
    // Ends the add-on now instead of letting it run out its 15 s, during which its program file
    // could not be removed.
    TerminateProcess(running, 0);
    CloseHandle(running);
}

} // namespace
} // namespace pellugo
