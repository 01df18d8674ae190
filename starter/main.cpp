// pellugo-start.exe: starts the program of a starter block as its options
// say, and writes what it did to its log. It never shows a window: the
// simulator may be in full screen.
//
//   pellugo-start.exe [--wait SECONDS] [--after PROGRAM.exe] [--sim-folder]
//                     [--close-with-simulator] [--minimized] [--once] -- PROGRAM [ARGUMENTS]

#include <windows.h>

#include <string>

#include "addons/StartOptions.h"
#include "starter/Processes.h"
#include "starter/StartLog.h"
#include "starter/Win32Text.h"

using namespace pellugo;

namespace {

// How long --after waits for its program, and how long a program asked to
// close has before it is ended.
constexpr ULONGLONG AfterLimitMs = 10ULL * 60 * 1000;
constexpr DWORD CloseLimitMs = 10 * 1000;

std::string seconds(ULONGLONG milliseconds)
{
    return std::to_string((milliseconds + 500) / 1000) + " s";
}

std::wstring fullPathOf(const std::wstring &path)
{
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return path;
    full.resize(length);
    return full;
}

std::wstring folderOf(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

class Start {
public:
    Start(ParentProcess parent, BlockStart start, ULONGLONG began)
        : m_parent(std::move(parent)), m_start(std::move(start)), m_began(began), m_log(startLogFolder())
    {
    }

    int run()
    {
        const std::string name(windowsFileName(m_start.program));
        m_log.setProgram(name.empty() ? "-" : name);
        m_log.write("started by " + (m_parent.name.empty() ? std::string("an unknown process") : m_parent.name)
                    + " (process " + std::to_string(m_parent.id) + ")");
        if (!m_start.problem.empty()) {
            m_log.write("failed: the command line cannot be read: " + m_start.problem);
            return 2;
        }
        const StartOptions &options = m_start.options;
        if (options.closeWithSimulator && !m_parent.handle)
            m_log.write("the simulator's process cannot be watched: it ended, or cannot be opened");
        if (!waitForStart())
            return 0;

        const std::wstring program = fullPathOf(wideOf(m_start.program));
        if (options.once && programRuns(program)) {
            m_log.write("not started: it runs already");
            return 0;
        }
        std::wstring commandLine = wideOf(quoteWindowsArgument(utf8Of(program), true));
        if (!m_start.arguments.empty())
            commandLine += L" " + wideOf(m_start.arguments);
        const std::wstring folder = options.simFolder ? std::wstring() : folderOf(program);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (options.minimized) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = SW_SHOWMINNOACTIVE;
        }
        // A console program of a starter, which has no console, gets one of
        // its own, as on Windows it would anyway: Wine would give it none.
        const bool console = isConsoleProgram(program);
        PROCESS_INFORMATION started{};
        // Suspended until it is in the job that holds the processes it starts.
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_SUSPENDED | (console ? CREATE_NEW_CONSOLE : 0), nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
            m_log.write("failed: " + utf8Of(program) + " does not start: " + systemMessage(GetLastError()));
            return 1;
        }
        const ProgramJob job(started.hProcess);
        ResumeThread(started.hThread);
        CloseHandle(started.hThread);
        const ULONGLONG startedAt = GetTickCount64();
        m_log.write("started as process " + std::to_string(started.dwProcessId) + " in "
                    + (folder.empty() ? std::string("the simulator's folder") : utf8Of(folder)));

        const HANDLE both[] = {started.hProcess, m_parent.handle};
        const bool watch = options.closeWithSimulator && m_parent.handle;
        const DWORD which = WaitForMultipleObjects(watch ? 2 : 1, both, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0 + 1) {
            closeProgram(started, console, job);
            CloseHandle(started.hProcess);
            return 0;
        }
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        m_log.write("exited with code " + std::to_string(code) + " after " + seconds(GetTickCount64() - startedAt));
        // A program that started others and ended (a launcher): they are
        // what is to close with the simulator.
        if (watch && job.running() > 0) {
            m_log.write("the processes it started run on: " + std::to_string(job.running()));
            while (job.running() > 0) {
                if (WaitForSingleObject(m_parent.handle, 1000) == WAIT_OBJECT_0) {
                    closeProgram(started, console, job);
                    break;
                }
            }
        }
        CloseHandle(started.hProcess);
        return 0;
    }

private:
    // The simulator ended: asks the program, and every process of its job,
    // to close, and ends them if they still run CloseLimitMs later.
    void closeProgram(const PROCESS_INFORMATION &started, bool console, const ProgramJob &job)
    {
        std::string asked;
        if (WaitForSingleObject(started.hProcess, 0) != WAIT_OBJECT_0)
            asked = askToClose(started.dwProcessId, console);
        for (const DWORD other : job.processIds()) {
            if (other != started.dwProcessId)
                asked += (asked.empty() ? "" : "; ") + ("process " + std::to_string(other) + ": ")
                    + askToClose(other, false);
        }
        m_log.write("the simulator ended; asked to close: " + asked);
        const ULONGLONG until = GetTickCount64() + CloseLimitMs;
        const auto ended = [&] {
            return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0 && job.running() == 0;
        };
        while (!ended() && GetTickCount64() < until)
            Sleep(100);
        if (!ended()) {
            TerminateProcess(started.hProcess, 1);
            job.terminate();
            WaitForSingleObject(started.hProcess, CloseLimitMs);
            m_log.write("ended: it still ran " + seconds(CloseLimitMs) + " after it was asked to close");
            return;
        }
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        m_log.write("closed; exited with code " + std::to_string(code));
    }

    // Holds the start until --wait and --after are met; false when it is
    // given up (--after's program did not come, or the simulator ended).
    bool waitForStart()
    {
        const StartOptions &options = m_start.options;
        const ULONGLONG until = m_began + static_cast<ULONGLONG>(options.waitSeconds) * 1000;
        if (options.waitSeconds > 0)
            m_log.write("waiting " + std::to_string(options.waitSeconds) + " s");
        if (!options.after.empty())
            m_log.write("waiting for " + options.after + " to run");
        const std::wstring after = wideOf(options.after);
        const bool watch = options.closeWithSimulator && m_parent.handle;
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            const bool afterRuns = after.empty() || programRuns(after);
            if (now >= until && afterRuns) {
                if (!after.empty())
                    m_log.write(options.after + " runs");
                return true;
            }
            if (!afterRuns && now - m_began >= AfterLimitMs) {
                m_log.write("not started: " + options.after + " did not run within " + seconds(AfterLimitMs));
                return false;
            }
            // The wait in steps of at most a second, so that --after is looked for every second.
            DWORD step = 1000;
            if (now < until && until - now < step)
                step = static_cast<DWORD>(until - now);
            if (watch && WaitForSingleObject(m_parent.handle, step) == WAIT_OBJECT_0) {
                m_log.write("not started: the simulator ended first");
                return false;
            }
            if (!watch)
                Sleep(step);
        }
    }

    ParentProcess m_parent;
    BlockStart m_start;
    ULONGLONG m_began;
    StartLog m_log;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before anything else: the simulator is held while it surely runs.
    ParentProcess parent = openParentProcess();
    const ULONGLONG began = GetTickCount64();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    const std::string commandLine = utf8Of(GetCommandLineW());
    Start start(std::move(parent), readStarterCommandLine(starterArguments(commandLine)), began);
    return start.run();
}
