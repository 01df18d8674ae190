/*
 * Matches the add-on blocks of a launch list against the processes that run now. lookAtList joins
 * the two halves: lookAtProcesses takes one snapshot of the process table, narrowed to a Wine
 * prefix and with program paths in Windows form, and listStatus compares the blocks with that
 * snapshot. An exe.xml block collects the processes of its program; a dll.xml block is looked up
 * among the libraries of the simulator's process. Both halves find that process through
 * runningSimulator, so they agree on which one is meant.
 */
#include "addons/AddonStatus.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_set>

#include "document/AddonBlocks.h"
#include "document/Text.h"
#include "addons/StarterBlocks.h"
#include "host/SimulatorLists.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// A folder as it is on disk, links resolved, so that a prefix named through
// a link is the same prefix.
fs::path resolved(const fs::path &folder)
{
    // weakly_canonical resolves as much of the path as exists and keeps the rest as text, so a
    // prefix folder that is gone still gives a comparable path. The purely textual form is the
    // fallback for a real failure, such as a folder that may not be searched.
    std::error_code error;
    fs::path path = fs::weakly_canonical(folder, error);
    if (error)
        path = folder.lexically_normal();
    // "/p/" and "/p" are one folder.
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path();
    return path;
}

// The id breaks ties between processes with the same start time, so the order does not depend on
// how the process table happened to list them.
bool oldestFirst(const SeenProcess &a, const SeenProcess &b)
{
    return a.started != b.started ? a.started < b.started : a.id < b.id;
}

} // namespace

std::optional<SeenProcess> runningSimulator(const std::vector<SeenProcess> &processes,
                                            const std::vector<std::string> &simulatorPrograms)
{
    std::optional<SeenProcess> oldest;
    for (const SeenProcess &process : processes) {
        // A process younger than the match so far cannot win, so its name is not looked at. With a
        // match started at 10:00, one started at 10:05 is skipped here.
        if (oldest && !oldestFirst(process, *oldest))
            continue;
        // simulatorPrograms holds bare file names, so the folder is cut off first: the simulator
        // is recognised wherever it is installed.
        const std::string file = lowerAZ(fileNamePart(process.program));
        if (std::any_of(simulatorPrograms.begin(), simulatorPrograms.end(),
                        [&](const std::string &program) { return lowerAZ(program) == file; }))
            oldest = process;
    }
    return oldest;
}

std::vector<SeenProcess> processesIn(const ProcessTable &table, const std::optional<fs::path> &prefix,
                                     const PathMapper &paths)
{
    // Stays empty on Windows, where there are no prefixes; the loops below then keep every process
    // and its parent as the table gives them.
    std::optional<fs::path> wanted;
    if (prefix)
        wanted = resolved(*prefix);
    // Most processes share a few prefixes: resolve each folder once.
    std::map<fs::path, fs::path> resolvedPrefixes;
    std::vector<SeenProcess> seen;
    for (const RunningProcess &process : table.processes) {
        if (wanted) {
            // A process with no known prefix cannot be shown to belong to the wanted one, so it is
            // left out.
            if (!process.winePrefix)
                continue;
            auto found = resolvedPrefixes.find(*process.winePrefix);
            if (found == resolvedPrefixes.end())
                found = resolvedPrefixes.emplace(*process.winePrefix, resolved(*process.winePrefix)).first;
            if (found->second != *wanted)
                continue;
        }
        SeenProcess one{process.id, process.parentId, true, process.program, process.started};
        // A unix path is what a program started by its host path shows.
        if (wanted && process.program.starts_with('/'))
            one.program = paths.windowsPathFor(fs::path(process.program));
        seen.push_back(std::move(one));
    }
    if (wanted) {
        // Under Wine a process's Linux parent is the process that started it
        // only while that is a process of the same prefix: Wine starts every
        // program apart from its starter, so most have lost their parent.
        std::unordered_set<long> ids;
        // The ids are gathered after the filter has finished, because a parent may stand later in
        // the table than its child.
        for (const SeenProcess &one : seen)
            ids.insert(one.id);
        // If process 310 has parent 300 and 300 is in the set, the link counts. If 300 was
        // filtered out or has ended, parentKnown becomes false while parentId keeps the number, so
        // readers must ask parentKnown first.
        for (SeenProcess &one : seen)
            one.parentKnown = ids.contains(one.parentId);
    }
    return seen;
}

bool namesFile(std::string_view blockPath, std::string_view file)
{
    // Every string ends in the empty one, so an empty Path must be refused before the comparison
    // of endings.
    if (blockPath.empty())
        return false;
    const std::string fileKey = pathKey(file);
    const std::string pathText = pathKey(blockPath);
    if (isFullWindowsPath(blockPath))
        return fileKey == pathText;
    // The ending must begin right after a backslash: "Modules\x.dll" names "C:\Sim\Modules\x.dll"
    // but not "C:\Sim\OldModules\x.dll". The size test comes first because it guarantees that
    // there is a character before the ending to look at.
    return fileKey.size() > pathText.size() && fileKey.ends_with(pathText) &&
           fileKey[fileKey.size() - pathText.size() - 1] == '\\';
}

std::vector<std::string> simulatorProgramsFor(const SimulatorLocation *location, Mode mode)
{
    // A known location settles the question alone; whether that simulator reads the mode's list is
    // not asked here.
    if (location)
        return {std::string(location->program)};
    std::vector<std::string> programs;
    for (const SimulatorLocation &known : knownSimulators()) {
        const bool reads = mode == Mode::Dll ? known.dllList : known.exeList;
        const std::string program(known.program);
        if (reads && std::find(programs.begin(), programs.end(), program) == programs.end())
            programs.push_back(program);
    }
    return programs;
}

namespace {

// Whether `process` was started by a starter that the simulator `simulator` started.
bool startedByStarterOf(const std::vector<SeenProcess> &processes, const SeenProcess &process, long simulator)
{
    // Climbs exactly one step. If simulator 100 started starter 120 and that started 130, then
    // 130's parent is 120 and 120's parent is 100. Once the starter has ended it is no longer
    // among the processes, and the answer is false.
    const auto parent = std::find_if(processes.begin(), processes.end(),
                                     [&](const SeenProcess &each) { return each.id == process.parentId; });
    return parent != processes.end() && isStarterPath(parent->program) && parent->parentKnown
        && parent->parentId == simulator;
}

} // namespace

ListStatus listStatus(const EntryTree &tree, Mode mode, const std::vector<SeenProcess> &processes,
                      const std::vector<std::string> &simulatorPrograms,
                      const std::optional<std::vector<std::string>> &simulatorLibraries)
{
    ListStatus status;
    status.simulatorPrograms = simulatorPrograms;
    std::vector<SeenProcess> ordered = processes;
    // Runs are appended in this order, which is what makes each block's runs come oldest first.
    std::sort(ordered.begin(), ordered.end(), oldestFirst);
    status.simulator = runningSimulator(processes, simulatorPrograms);
    const std::vector<std::size_t> rows = blockRows(tree);
    for (std::size_t position = 1; position <= rows.size(); ++position) {
        const Item &block = *tree.roots()[rows[position - 1]];
        AddonStatus addon;
        addon.index = position;
        addon.name = fieldValue(tree, block, AddonField::Name);
        addon.path = fieldValue(tree, block, AddonField::Path);
        // A starter block's processes are its program's.
        addon.program = startedProgramOf(tree, block);
        // A block with neither a program nor a Path gets an empty text here, which namesFile
        // matches with nothing: it ends up with no runs, or as not loaded.
        const std::string path = addon.program.value_or(addon.path.value_or(""));
        if (mode == Mode::Dll) {
            // When this fails, loaded stays empty, meaning unknown; false is kept for libraries
            // that were looked for and not found.
            if (status.simulator && simulatorLibraries)
                addon.loaded = std::any_of(simulatorLibraries->begin(), simulatorLibraries->end(),
                                           [&](const std::string &library) { return namesFile(path, library); });
        } else {
            for (const SeenProcess &process : ordered) {
                // The simulator's own process is no run of an add-on, even if a block's Path names
                // the simulator's program.
                if (!namesFile(path, process.program) || (status.simulator && process.id == status.simulator->id))
                    continue;
                ProgramRun run{process, false, std::nullopt};
                if (status.simulator) {
                    // Equal start times count as after the simulator, since a program it starts at
                    // once may carry the same time.
                    run.afterSimulator = process.started >= status.simulator->started;
                    // One that started before the simulator was not started by it.
                    if (process.parentKnown || !run.afterSimulator)
                        run.startedBySimulator = process.parentId == status.simulator->id
                            || startedByStarterOf(ordered, process, status.simulator->id);
                }
                addon.runs.push_back(std::move(run));
            }
        }
        status.addons.push_back(std::move(addon));
    }
    return status;
}

std::optional<ProcessView> lookAtProcesses(Mode mode, const fs::path &procFolder, const std::optional<fs::path> &prefix,
                                           const PathMapper &paths, const std::vector<std::string> &simulatorPrograms)
{
    const std::optional<ProcessTable> table = readProcessTable(procFolder);
    if (!table)
        return std::nullopt;
    ProcessView view;
    view.processes = processesIn(*table, prefix, paths);
    view.unreadable = table->unreadable;
    // The simulator's libraries matter only for dll.xml's blocks.
    if (mode == Mode::Dll) {
        // The simulator is picked from the filtered processes, so a simulator running in another
        // prefix does not lend its libraries to this list.
        if (const std::optional<SeenProcess> simulator = runningSimulator(view.processes, simulatorPrograms)) {
            // A failed read must stay distinct from an empty list: listStatus takes the first as
            // unknown and the second as nothing loaded.
            view.simulatorLibraries = loadedLibraries(procFolder, simulator->id);
            // On Linux the maps name host paths; the list names Windows ones.
            if (view.simulatorLibraries && prefix) {
                for (std::string &library : *view.simulatorLibraries)
                    library = paths.windowsPathFor(fs::path(library));
            }
        }
    }
    return view;
}

std::optional<ListStatus> lookAtList(const EntryTree &tree, Mode mode, const fs::path &procFolder,
                                     const std::optional<fs::path> &prefix, const PathMapper &paths,
                                     const std::vector<std::string> &simulatorPrograms)
{
    const std::optional<ProcessView> view = lookAtProcesses(mode, procFolder, prefix, paths, simulatorPrograms);
    if (!view)
        return std::nullopt;
    ListStatus status = listStatus(tree, mode, view->processes, simulatorPrograms, view->simulatorLibraries);
    // listStatus sees only the processes that could be read, so the count of skipped ones is
    // carried over here. Without it, a program that was merely unreadable would look as if it did
    // not run.
    status.unreadable = view->unreadable;
    return status;
}

} // namespace pellugo
