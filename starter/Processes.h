#pragma once
// The processes the starter looks at: the one that started it, the running
// programs, and the program it started when that is to close.

#include <windows.h>

#include <string>
#include <vector>

namespace pellugo {

// The process that started this one, held by a handle from the moment it
// is known, so that its id cannot name another process later.
struct ParentProcess {
    HANDLE handle = nullptr;  // null: none, or it ended before it was held
    DWORD id = 0;
    std::string name;         // its program's file name, "FlightSimulator.exe"
};

// Opens this process's parent. A parent that started after this process
// did is another process that got the ended parent's id: not held.
[[nodiscard]] ParentProcess openParentProcess();

// Whether a process of `program` runs: a full path is compared with each
// process's full path, a bare name ("app.exe", "app") with its file name;
// letter case is ignored.
[[nodiscard]] bool programRuns(const std::wstring &program);

// Whether the program file is a console program (its PE header says so).
[[nodiscard]] bool isConsoleProgram(const std::wstring &file);

// Asks the process `id` to close: WM_CLOSE to its top-level windows (the
// visible ones when it has any), and a console program the close event of
// its console (Ctrl+C, as a user's key stroke would). Says what it did.
std::string askToClose(DWORD id, bool console);

// A job object that holds the started program and the processes it starts
// in turn, so that those close with the simulator too. When the system
// refuses the job, it holds nothing and says so by holding no process.
class ProgramJob {
public:
    explicit ProgramJob(HANDLE process);
    ~ProgramJob();
    ProgramJob(const ProgramJob &) = delete;
    ProgramJob &operator=(const ProgramJob &) = delete;

    // How many of its processes run.
    [[nodiscard]] DWORD running() const;
    // The ids of those processes.
    [[nodiscard]] std::vector<DWORD> processIds() const;
    // Ends every process in it.
    void terminate() const;

private:
    HANDLE m_job = nullptr;
};

} // namespace pellugo
