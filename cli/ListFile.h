#pragma once
// What every verb that reads or writes a launch list shares: the words for a
// list that does not read, and the one way a list is written: read once per
// attempt, changed, and saved as the editor saves it, under the writers'
// lock.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "document/EntryTree.h"
#include "document/RunValues.h"
#include "document/ListSession.h"
#include "cli/Cli.h"

namespace pellugo {

// `text` as a tab-separated field: "\", tab, CR and LF written as "\\",
// "\t", "\r" and "\n".
[[nodiscard]] std::string escaped(const std::string &text);

// Writes the bytes a save of `tree` would write to `out`; throws
// std::runtime_error when `out` cannot take them.
void printLayout(const EntryTree &tree, const DocumentValues &values, Output &out);

// What a verb may suggest for a damaged list.
enum class RepairHint {
    None,        // nothing: the verb works on damaged lists already
    RepairVerb,  // run `pellugo-cli repair` first
    RepairFlag,  // that, or give --repair
    Repairing,   // the verb repairs: say that nothing could be recovered
};

// Says on `err` why `session`'s list cannot be worked on, in the words of
// its kind, and returns exit status 2.
int refuseList(const ListSession &session, RepairHint hint, Output &err);

// The remedy `refuseList` adds for the kind `fault`, if any: repair is only
// offered where the recovering reader found something.
[[nodiscard]] std::string remedyFor(const ListSession &session, RepairHint hint);

// Prints each repair made to the session's damaged list as
// "FILE:LINE:COLUMN: repaired: text".
void reportRepairs(const ListSession &session, Output &report);

// A change a writing verb makes to a list just read: 0 to save it, with the
// lines to report once it is saved in `done`; any other exit status stops
// the verb there, and nothing is written.
using ListChange = std::function<int(ListSession &session, std::vector<std::string> &done)>;

struct ListWrite {
    std::filesystem::path file;
    DocumentValues start;     // the document values before the list is read
    ListOpening opening;
    RepairHint hint = RepairHint::RepairFlag;
    bool backup = true;
    bool dryRun = false;  // print the list that would be saved to `out` instead
    // Write only when the change changed the list's entries: a list read as
    // it is whose entries stay the same is left alone, in whatever layout
    // it has. A new or repaired list is always written.
    bool onlyChanges = false;
    ProcessEnd end = ProcessEnd::Later;
};

// Keeps `session` until the process ends when it ends with the command,
// so that its memory is not freed piece by piece first; else lets it go.
void leaveToProcessEnd(std::shared_ptr<const ListSession> session, ProcessEnd end);

// How often a verb reads and changes a list again when a program that takes
// no lock changed it while the verb worked on it.
inline constexpr int WriteAttempts = 5;

// Reads `how.file`, applies `change` and saves it, holding the writers' lock
// from the save's change check until the new version is in place; a change
// that changes nothing takes no lock. When another writer changed the list
// since it was read, reads it again under the lock and applies `change`
// again, up to WriteAttempts times; exit status 1 then. What was done goes
// to `report` after the save. Returns the exit status.
int writeList(const ListWrite &how, const ListChange &change, Output &out, Output &report,
              Output &err);

} // namespace pellugo
