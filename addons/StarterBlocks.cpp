/*
 * Reads and rewrites what a block starts, and puts the starter executable where rewritten blocks
 * point. Reading goes through blockStartOf, which hands the block's two fields to readBlockStart;
 * selection and both rewrites build on that one result. A rewrite turns the result into a new Path
 * and CommandLine and writes only the fields that differ. The deploying half finds the target
 * through the registry, finds Pellugo's own copy near the running program, and compares the two
 * before it writes. No state is kept between calls: everything lives in the tree, the registry and
 * the files.
 */
#include "addons/StarterBlocks.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "document/AddonBlocks.h"
#include "document/AtomicFile.h"
#include "document/Vocabulary.h"
#include "host/ShellFolders.h"

namespace pellugo {

namespace fs = std::filesystem;

namespace {

// Binary mode matters here: in text mode Windows would alter line ends, and an executable would
// neither compare nor copy byte for byte.
std::string fileBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the block at `row` starts, when it can be read.
std::optional<BlockStart> readableStart(const EntryTree &tree, std::size_t row, std::string &problem)
{
    // `problem` is written only on failure and never cleared, so a caller that tells "unchanged"
    // from "unreadable" by it must pass it in empty.
    BlockStart start = blockStartOf(tree, *tree.roots()[row]);
    if (!start.problem.empty()) {
        problem = start.problem;
        return std::nullopt;
    }
    return start;
}

bool setBlock(EntryTree &tree, std::size_t row, const BlockCommand &command)
{
    const Item &block = *tree.roots()[row];
    // Both fields are read before either is set, so the comparisons below are with the block as it
    // was.
    const std::optional<std::string> path = fieldValue(tree, block, AddonField::Path);
    const std::optional<std::string> commandLine = fieldValue(tree, block, AddonField::CommandLine);
    bool changed = false;
    // A missing Path differs even from an empty one and is written, while a missing CommandLine
    // counts as empty below.
    if (path != command.path) {
        setField(tree, row, AddonField::Path, command.path);
        changed = true;
    }
    // No CommandLine is added to say nothing.
    if (commandLine.value_or("") != command.commandLine) {
        setField(tree, row, AddonField::CommandLine, command.commandLine);
        changed = true;
    }
    return changed;
}

} // namespace

BlockStart blockStartOf(const EntryTree &tree, const Item &block)
{
    // A missing field reads as empty text, so a block with neither field still gets a result.
    return readBlockStart(fieldValue(tree, block, AddonField::Path).value_or(""),
                          fieldValue(tree, block, AddonField::CommandLine).value_or(""));
}

std::optional<std::string> startedProgramOf(const EntryTree &tree, const Item &block)
{
    const BlockStart start = blockStartOf(tree, block);
    if (start.form == StartForm::Plain || !start.problem.empty())
        return std::nullopt;
    return start.program;
}

std::string startOptionsWords(const StartOptions &options, bool german)
{
    std::vector<std::string> words;
    // Each option at its default adds no words: a wait of 30 with `once` gives "starts 30 s after
    // the simulator, only once".
    if (options.waitSeconds > 0)
        words.push_back(german ? "startet " + std::to_string(options.waitSeconds) + " s nach dem Simulator"
                               : "starts " + std::to_string(options.waitSeconds) + " s after the simulator");
    if (!options.after.empty())
        words.push_back(german ? "sobald " + options.after + " läuft" : "once " + options.after + " runs");
    if (options.simFolder)
        words.push_back(german ? "im Ordner des Simulators" : "in the simulator's folder");
    if (options.closeWithSimulator)
        words.push_back(german ? "schließt mit dem Simulator" : "closes with the simulator");
    if (options.minimized)
        words.push_back(german ? "minimiert" : "minimised");
    if (options.once)
        words.push_back(german ? "nur einmal" : "only once");
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

std::vector<std::size_t> selectStartedBlocks(const EntryTree &tree, const BlockSelector &selector)
{
    std::vector<std::size_t> picked = selectBlocks(tree, selector);
    if (selector.by != BlockSelector::By::Path)
        return picked;
    const std::vector<std::size_t> rows = blockRows(tree);
    const std::string key = pathKey(selector.value);
    // Positions count blocks from 1, while rows holds their root rows: with rows {2, 5, 7},
    // position 2 is the block at root row 5.
    for (std::size_t position = 1; position <= rows.size(); ++position) {
        const std::optional<std::string> program = startedProgramOf(tree, *tree.roots()[rows[position - 1]]);
        // A block that selectBlocks already matched by its own Path is not added a second time.
        if (program && pathKey(*program) == key && std::find(picked.begin(), picked.end(), position) == picked.end())
            picked.push_back(position);
    }
    // Matches by program were appended after those by Path; sorting restores list order, so {3, 1}
    // becomes {1, 3}.
    std::sort(picked.begin(), picked.end());
    return picked;
}

bool setStartOptions(EntryTree &tree, std::size_t row, const std::string &starter, const StartOptions &options,
                     std::string &problem)
{
    const std::optional<BlockStart> start = readableStart(tree, row, problem);
    if (!start)
        return false;
    // The given options replace the block's former ones whole; start->options is not merged in, so
    // a caller changing one option must pass the others too.
    return setBlock(tree, row, starterBlock(starter, options, start->program, start->arguments));
}

bool makePlain(EntryTree &tree, std::size_t row, std::string &problem)
{
    const std::optional<BlockStart> start = readableStart(tree, row, problem);
    if (!start)
        return false;
    // The start options have no place in a plain block and are dropped here.
    return setBlock(tree, row, plainBlock(start->program, start->arguments));
}

std::string starterWindowsPathOf(const Registry &registry, std::vector<std::string> &errors)
{
    // An empty folder has to end here, or the result would be a path without a drive,
    // "\Pellugo\pellugo-start.exe". Backslashes are used on each host, as this text goes into a
    // block's Path.
    std::string folder = userFolderTextOf(registry, UserFolder::LocalAppData, errors);
    if (folder.empty())
        return {};
    return folder + "\\Pellugo\\" + std::string(StarterFileName);
}

std::optional<StarterPlace> starterPlaceOf(const HostSystem &host, std::vector<std::string> &errors)
{
    if (!host.registry)
        return std::nullopt;
    StarterPlace place;
    place.windowsPath = starterWindowsPathOf(*host.registry, errors);
    if (place.windowsPath.empty())
        return std::nullopt;
    // Without a path mapping the Windows path is used as the host path unchanged.
    place.hostPath = host.paths ? host.paths->hostPathFor(place.windowsPath) : fs::path(place.windowsPath);
    return place;
}

std::optional<fs::path> ownStarterCopy(const fs::path &programFile)
{
    const fs::path folder = programFile.parent_path();
    // Tried in order, the first regular file wins. For /usr/bin/pellugo the second is
    // /usr/bin/../lib/pellugo/pellugo-start.exe, returned as /usr/lib/pellugo/pellugo-start.exe.
    std::vector<fs::path> candidates{folder / StarterFileName, folder / ".." / "lib" / "pellugo" / StarterFileName};
#ifdef PELLUGO_STARTER_BUILT
    // A program run from the build takes the build's.
    if (programFile.string().starts_with(PELLUGO_BUILD_ROOT))
        candidates.emplace_back(PELLUGO_STARTER_BUILT);
#endif
    for (const fs::path &candidate : candidates) {
        // With an error code, a candidate that cannot be looked at is passed over instead of
        // throwing.
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

StarterDeploy deployStarter(const fs::path &own, const fs::path &target)
{
    StarterDeploy result;
    // Two codes, because a successful call clears the one it is given: reading the target's time
    // into `error` would wipe out a failure to read our own.
    std::error_code error, theirError;
    const bool there = fs::exists(target, error);
    // The copy keeps the time of Pellugo's own, which the next comparison
    // is with: a Pellugo installed later, whose copy is newer, replaces it.
    const fs::file_time_type ours = fs::last_write_time(own, error);
    if (there) {
        const fs::file_time_type theirs = fs::last_write_time(target, theirError);
        // The times are compared first, so the files are read only when ours is newer. A time that
        // cannot be read leaves the copy there alone.
        if (error || theirError || ours <= theirs || fileBytes(own) == fileBytes(target)) {
            result.outcome = StarterDeploy::Outcome::Current;
            return result;
        }
    }
    // Written as Pellugo's own files beside a list are: whole or not at
    // all, and, made by an administrator in a user's prefix, that user's,
    // so that the user's own starter can write its log beside it and a
    // later Pellugo of that user can replace it.
    try {
        // An error gets this far only when no copy is there yet; throwing it shares the failure
        // path below.
        if (error)
            throw FileWriteError(error.message());
        createFolders(target.parent_path());
        AtomicFile copy(target, Durability::Relaxed, Links::Replace, Keeper::Pellugo);
        copy.write(fileBytes(own));
        copy.commit();
        // The time is set after commit, when the new file stands at `target`; earlier it would go
        // to the file being replaced. A failure here does not undo the copy, so it is not
        // reported.
        fs::last_write_time(target, ours, error);
        error.clear();
    } catch (const std::exception &failure) {
        result.error = "cannot copy " + own.string() + " to " + target.string() + ": " + failure.what();
        // Without an earlier copy the outcome stays at its default, Failed.
        if (there)
            result.outcome = StarterDeploy::Outcome::KeptOlder;
        return result;
    }
    result.outcome = there ? StarterDeploy::Outcome::Refreshed : StarterDeploy::Outcome::Copied;
    return result;
}

StarterDeploy deployStarterFor(const HostSystem &host, const fs::path &programFile, std::string &windowsPath,
                               std::vector<std::string> &errors)
{
    StarterDeploy result;
    const std::optional<StarterPlace> place = starterPlaceOf(host, errors);
    if (!place) {
        result.error = "the registry names no Local AppData folder, where " + std::string(StarterFileName)
            + " goes for starter blocks";
        return result;
    }
    // Set before the search for our own copy, so the caller has the path even when the deploy then
    // fails.
    windowsPath = place->windowsPath;
    const std::optional<fs::path> own = ownStarterCopy(programFile);
    if (!own) {
        result.error = std::string(StarterFileName) + " is not installed beside " + programFile.filename().string()
            + ", so it cannot be copied to " + windowsPath;
        return result;
    }
    return deployStarter(*own, place->hostPath);
}

} // namespace pellugo
