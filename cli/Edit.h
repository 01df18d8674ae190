#pragma once
// `pellugo-cli list`, `add`, `remove`, `enable`, `disable` and `set`: the
// add-on blocks of a launch list, read and changed as the editor does.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/AddonBlocks.h"
#include "addons/StartOptions.h"
#include "cli/CommandLine.h"
#include "cli/ListFile.h"
#include "cli/Output.h"
#include "startup/Startup.h"

namespace pellugo {

// One change to the add-on blocks of the list start-up settled on.
struct EditRequest {
    std::string verb;  // add, remove, enable, disable or set
    bool dryRun = false;  // print the saved layout instead of writing it
    bool repair = false;  // repair a damaged list first, as `repair` does
    bool all = false;     // change every block the selector matches
    std::optional<BlockSelector> selector;  // remove, enable, disable, set
    std::string element;                    // set: the element's name
    std::string value;                      // set: its new value
    // add: the block's values.
    std::string name;
    std::string path;
    std::optional<std::string> args;
    bool disabled = false;
    bool manualLoad = false;
    std::optional<bool> newConsole;
    std::optional<std::string> dllStart;
    std::optional<std::string> dllStop;
    // add --block: the file holding the text with the blocks, "-" for
    // `standardInput`.
    std::optional<std::string> block;
    Input *standardInput = nullptr;
    // add, start-options: the start options given (add without any: none,
    // and a starter block for the same program keeps its own).
    std::optional<StartOptions> startOptions;
    bool plain = false;  // start-options --plain
    // The running program, beside which Pellugo's copy of the starter lies.
    std::filesystem::path programFile;
};

// Prints one line per add-on block of `state.launchFile`, fields separated
// by tabs and escaped as dump escapes them: its position from 1, its
// Disabled, Name and Path (the last element of that name; empty when there
// is none). With `json`, one JSON object: file, mode, type, version, the
// header's elements and the add-on blocks with every element. Writes
// nothing. Returns 0, or 2 for a list that cannot be read or is damaged.
int runList(const StartupState &state, bool json, Output &out, Output &err);

// Carries out `request` on `state.launchFile` and saves it as the editor
// does: backup, change check, atomic save; `add` creates a list that is not
// there. What was done goes to `out`, or to `err` with --dry-run, which puts
// the list's bytes on `out` and writes nothing. Returns 0 when done, 1 when
// nothing matched, several blocks matched without `all`, or writing failed,
// 2 for a wrong request or a list that cannot be read or is damaged (unless
// `repair`).
int runEdit(const StartupState &state, const EditRequest &request, Output &out, Output &err);

// Saves `state.launchFile` with `change` as every block verb saves it: the
// repair `request` asks for, its dry run (the list on `out`, the report on
// `err`), and only when the entries changed; `newIfMissing`: a missing list
// starts from the header block. Returns writeList's exit status.
int writeBlockChange(const StartupState &state, const EditRequest &request, bool newIfMissing,
                     const ListChange &change, Output &out, Output &err);

// `start-options`: sets the start options of the exe.xml blocks SELECTOR
// picks, which become starter blocks, or with `plain` makes them plain
// again; saved as runEdit saves, and returns as it does.
int runStartOptions(const StartupState &state, const EditRequest &request, Output &out, Output &err);

// The starter's path in Windows form, as the list's blocks are to name it,
// for the user whose list it is; unless `request.dryRun`, the starter is
// copied there first when it is missing or older than Pellugo's own copy,
// and `out` says so. Nothing, after saying why on `err`, when its place is
// not known or it cannot be copied.
[[nodiscard]] std::optional<std::string> preparedStarter(const StartupState &state, const EditRequest &request,
                                                         Output &out, Output &err);

// "add-on block 2 \"Name\"": the block at `position` from 1, as the
// writing verbs name it.
[[nodiscard]] std::string describe(const EntryTree &tree, std::size_t position);

// PATH as the list is to name it: on Linux a path from "/" is one of this
// host, written in its Windows form through the Wine prefix; other paths
// stay as given. Nothing, after saying why, when it cannot be written so.
[[nodiscard]] std::optional<std::string> listPath(const StartupState &state, const std::string &path,
                                                  Output &err);

// Says on `err` why there are no blocks to change in `file`, or why there
// are too many without `all`, and returns 1; 0 when `picked` are the blocks
// to change.
int checkPicked(const EntryTree &tree, const std::string &file, const BlockSelector &selector, bool all,
                const std::vector<std::size_t> &picked, Output &err);

// The request of a command line that parsed as add, remove, enable, disable,
// set or start-options; `in` is the standard input that `add --block -` reads.
[[nodiscard]] EditRequest editRequestOf(const CommandLine &line, Input &in);

// `add --block`: merges the add-on blocks of the text in `request.block`
// into the list as add merges one, saved as runEdit saves. Says per block
// whether it was added, updated or already there, and warns on `err` about
// what in the text was skipped or does not belong in the mode's blocks.
// Returns as runEdit, and 2 for a text that cannot be read or holds no
// add-on block, with nothing written.
int runAddBlocks(const StartupState &state, const EditRequest &request, Output &out, Output &err);

} // namespace pellugo
