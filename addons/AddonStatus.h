#pragma once
// What the simulator actually started: for each add-on block of a list,
// whether a process of its program runs now (exe.xml) or the simulator's
// process has its library loaded (dll.xml), and whether the simulator runs.
// The matching is pure; lookAtList reads the process table for it.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/EntryTree.h"
#include "document/Vocabulary.h"
#include "host/Paths.h"
#include "host/RunningPrograms.h"
#include "host/Simulators.h"

namespace pellugo {

// A process of the list's system, its program in Windows form.
struct SeenProcess {
    long id = 0;
    long parentId = 0;
    // Whether `parentId` names the process that started it. Wine detaches
    // every process it starts, so on Linux a program whose parent is not a
    // process of its prefix was started by one that cannot be named.
    bool parentKnown = true;
    std::string program;  // "C:\Tools\radar.exe"
    std::chrono::system_clock::time_point started;
};

// A process of an add-on's program, seen beside the simulator's.
struct ProgramRun {
    SeenProcess process;
    bool afterSimulator = false;  // it started when the simulator ran already
    // The simulator's process is its parent; nothing when that cannot be
    // told: the simulator does not run, or its parent cannot be named.
    std::optional<bool> startedBySimulator;
};

struct AddonStatus {
    std::size_t index = 0;  // its position from 1, as list shows it
    std::optional<std::string> name;
    std::optional<std::string> path;
    // A starter or cmd.exe START block's program, whose processes `runs` are; nothing for a plain block.
    std::optional<std::string> program;
    std::vector<ProgramRun> runs;  // exe.xml: the processes of its program, oldest first
    // dll.xml: whether the simulator has its library loaded; nothing when
    // the simulator does not run or its libraries could not be read.
    std::optional<bool> loaded;
};

struct ListStatus {
    std::vector<std::string> simulatorPrograms;  // the program names looked for, "Prepar3D.exe"
    std::optional<SeenProcess> simulator;        // the simulator's process, the oldest when several run
    std::vector<AddonStatus> addons;
    std::size_t unreadable = 0;  // processes skipped because they could not be read
};

// The processes of `table` that run in the Wine prefix `prefix` (compared
// as folders, links resolved), every one when there is no prefix (Windows).
// A program named by its unix path gets its Windows form through `paths`,
// the prefix's drives.
[[nodiscard]] std::vector<SeenProcess> processesIn(const ProcessTable &table,
                                                   const std::optional<std::filesystem::path> &prefix,
                                                   const PathMapper &paths);

// True when the program or library `file` (a full Windows path) is the one
// a block's Path names: compared as add compares Paths (pathKey); a Path
// that is not a full path ("Modules\x.dll") names every file whose full
// path ends in it after a "\".
[[nodiscard]] bool namesFile(std::string_view blockPath, std::string_view file);

// The program names of the simulator whose list this is: `location`'s; for
// a list of no known simulator (null), those of every simulator that reads
// `mode`'s list, each once.
[[nodiscard]] std::vector<std::string> simulatorProgramsFor(const SimulatorLocation *location, Mode mode);

// The simulator's process among `processes`: the oldest whose program's
// file name is one of `simulatorPrograms` (A to Z in any case).
[[nodiscard]] std::optional<SeenProcess> runningSimulator(const std::vector<SeenProcess> &processes,
                                                          const std::vector<std::string> &simulatorPrograms);

// The status of the add-on blocks of `tree` among `processes`, the
// simulator as runningSimulator finds it. `simulatorLibraries` are the
// Windows forms of the files the simulator has loaded, for a dll.xml list;
// nothing when they could not be read.
[[nodiscard]] ListStatus listStatus(const EntryTree &tree, Mode mode, const std::vector<SeenProcess> &processes,
                                    const std::vector<std::string> &simulatorPrograms,
                                    const std::optional<std::vector<std::string>> &simulatorLibraries);

// What listStatus needs of the running system, read at one moment.
struct ProcessView {
    std::vector<SeenProcess> processes;
    std::optional<std::vector<std::string>> simulatorLibraries;  // Windows forms, for dll.xml
    std::size_t unreadable = 0;
};

// The processes of the prefix `prefix` in the process table `procFolder`
// lists (see readProcessTable), and when `mode` is dll the libraries of
// the simulator among them. Nothing when the process table cannot be read.
// Touches no list: it may run on any thread.
[[nodiscard]] std::optional<ProcessView> lookAtProcesses(Mode mode, const std::filesystem::path &procFolder,
                                                         const std::optional<std::filesystem::path> &prefix,
                                                         const PathMapper &paths,
                                                         const std::vector<std::string> &simulatorPrograms);

// listStatus over what lookAtProcesses sees. Nothing when the process
// table cannot be read.
[[nodiscard]] std::optional<ListStatus> lookAtList(const EntryTree &tree, Mode mode,
                                                   const std::filesystem::path &procFolder,
                                                   const std::optional<std::filesystem::path> &prefix,
                                                   const PathMapper &paths,
                                                   const std::vector<std::string> &simulatorPrograms);

// Where to look for the processes of a list's programs.
struct ProcessSource {
    std::optional<std::filesystem::path> prefix;  // Linux: the list's Wine prefix; nothing on Windows
    std::shared_ptr<const PathMapper> paths;      // that prefix's drives
    std::vector<std::string> simulatorPrograms;
};

} // namespace pellugo
