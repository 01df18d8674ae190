#pragma once
// Starter blocks in a list: what a block starts (its program, arguments and
// start options, whatever form it is written in), turning a block into a
// starter block and back, and the starter's copy in the settings of the
// user whose list it is, where starter blocks name it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/AddonBlocks.h"
#include "document/EntryTree.h"
#include "addons/StartOptions.h"
#include "host/HostSystem.h"

namespace pellugo {

// What the block starts, from its Path and CommandLine (the last of each).
[[nodiscard]] BlockStart blockStartOf(const EntryTree &tree, const Item &block);

// The program a block is shown, judged and matched as: a starter block's
// or a cmd.exe START block's program; nothing for a plain block (its Path
// is the program) or one whose command line cannot be read.
[[nodiscard]] std::optional<std::string> startedProgramOf(const EntryTree &tree, const Item &block);

// The start options in words, for a block's tooltip and accessible text:
// "starts 30 s after the simulator, once Sim Link.exe runs, in the
// simulator's folder, closes with the simulator, minimised, only once"; in
// German with `german`; empty for none.
[[nodiscard]] std::string startOptionsWords(const StartOptions &options, bool german);

// selectBlocks, with a Path selector matching a starter or cmd.exe START
// block by its program too: "--path C:\Tools\app.exe" picks the block that
// starts it through the starter.
[[nodiscard]] std::vector<std::size_t> selectStartedBlocks(const EntryTree &tree, const BlockSelector &selector);

// Makes the block at root row `row` a starter block: Path `starter`, its
// CommandLine the options, the program and its arguments, taken from what
// the block starts now (a plain block's Path and CommandLine, a starter or
// cmd.exe START block's program and arguments). Returns whether anything
// changed; false with `problem` set when the block's command line cannot be
// read, and nothing is changed then.
bool setStartOptions(EntryTree &tree, std::size_t row, const std::string &starter, const StartOptions &options,
                     std::string &problem);

// Makes the block at root row `row` plain again: Path the program,
// CommandLine its arguments (none: no CommandLine is written, one there is
// emptied). Returns whether anything changed; false with `problem` set as
// setStartOptions does.
bool makePlain(EntryTree &tree, std::size_t row, std::string &problem);

// Where the starter goes for the user whose registry this is: their
// "Local AppData" and "\Pellugo\pellugo-start.exe", in Windows form; empty
// when the registry names no such folder.
[[nodiscard]] std::string starterWindowsPathOf(const Registry &registry, std::vector<std::string> &errors);

// Where the starter is on `host` for starter blocks: its Windows path, as
// blocks name it, and that file on the host.
struct StarterPlace {
    std::string windowsPath;
    std::filesystem::path hostPath;
};

// The starter's place for the user of `host`'s registry (on Linux in that
// Wine prefix); nothing when the registry names no Local AppData.
[[nodiscard]] std::optional<StarterPlace> starterPlaceOf(const HostSystem &host, std::vector<std::string> &errors);

// Pellugo's own copy of the starter, beside the program `programFile` (the
// Windows downloads), in ../lib/pellugo/ (the Linux package) or where the
// build made it; nothing when there is none.
[[nodiscard]] std::optional<std::filesystem::path> ownStarterCopy(const std::filesystem::path &programFile);

struct StarterDeploy {
    // KeptOlder: a newer copy could not replace the one there (on Windows a
    // starter that runs holds its file); the one there still works.
    enum class Outcome { Copied, Refreshed, Current, KeptOlder, Failed } outcome = Outcome::Failed;
    std::string error;  // Failed, KeptOlder: why
};

// Copies `own` to `target` (host paths) when there is none there yet, or
// when `own` is newer than it (its modification time, which the copy
// keeps) and not the same bytes; the copy is written beside it and renamed
// into place, so that a starter the simulator runs at that moment keeps
// its file.
[[nodiscard]] StarterDeploy deployStarter(const std::filesystem::path &own, const std::filesystem::path &target);

// What a front does before it writes a starter block: the starter's place
// on `host` in `windowsPath` (what the block's Path is to be), and Pellugo's
// copy beside `programFile` copied there with deployStarter. Failed, with
// the reason, when the registry names no place or Pellugo has no copy.
[[nodiscard]] StarterDeploy deployStarterFor(const HostSystem &host, const std::filesystem::path &programFile,
                                             std::string &windowsPath, std::vector<std::string> &errors);

} // namespace pellugo
