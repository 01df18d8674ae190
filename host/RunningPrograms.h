#pragma once
// The processes that run now, as the system lists them: which program each
// runs, its parent, when it started and, on Linux, its Wine prefix. Only
// looked at: nothing is started, stopped or changed. Each system's half is
// its own file (RunningProgramsLinux.cpp, RunningProgramsWindows.cpp).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellugo {

struct RunningProcess {
    long id = 0;
    long parentId = 0;
    // The program it runs: on Windows its full file name; under Wine what
    // its command line names first, a Windows path ("C:\Tools\radar.exe")
    // or, for a program started by its unix path, that path.
    std::string program;
    // Linux: its WINEPREFIX, else ".wine" in its HOME; nothing when neither
    // is set.
    std::optional<std::filesystem::path> winePrefix;
    std::chrono::system_clock::time_point started;
};

struct ProcessTable {
    std::vector<RunningProcess> processes;
    // Processes skipped because they could not be read: other users'.
    std::size_t unreadable = 0;
};

// Linux: the processes `procFolder` (/proc, or a folder laid out like it)
// lists: cmdline, environ and stat of each, the time since boot from its
// stat's btime. A process without a command line (a kernel thread, one that
// has ended) is left out; one whose files cannot be read is counted in
// `unreadable`. Nothing when the folder cannot be listed.
// Windows: the system's process list; `procFolder` is not used.
[[nodiscard]] std::optional<ProcessTable> readProcessTable(const std::filesystem::path &procFolder);

// The files of the libraries process `id` has loaded: on Linux the host
// paths its maps in `procFolder` name, each once; on Windows its modules'
// full file names. Nothing when they cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> loadedLibraries(const std::filesystem::path &procFolder,
                                                                     long id);

// Where this system lists its processes: "/proc"; empty on Windows.
[[nodiscard]] std::filesystem::path systemProcFolder();

} // namespace pellugo
