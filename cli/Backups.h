#pragma once
// `pellugo-cli backups`, `diff` and `restore`: the copies Pellugo keeps
// beside the list start-up settled on, listed, compared with the list and
// put back in its place.

#include <filesystem>
#include <optional>
#include <string>

#include "cli/Output.h"
#include "startup/Startup.h"

#include <chrono>

namespace pellugo {

// `time` as "2026-12-15 06:04:30" in local time, or with `utc` as
// "2026-12-15T05:04:30Z", to the nearest second: as the verbs that print a
// time show it.
[[nodiscard]] std::string timeText(std::chrono::system_clock::time_point time, bool utc);

// The copy `given` names, as a full path: a bare name is the copy of that
// name beside the list, where the copies are; a path with a folder is taken
// as given, from the working folder.
[[nodiscard]] std::filesystem::path copyPath(const StartupState &state, const std::string &given);

// Prints one line per copy Pellugo keeps of `state.launchFile`, newest
// first, fields separated by tabs: its kind (backup, dated, unreadable,
// changed), when it was written (local time), how many add-on blocks it
// holds (or that it is damaged, and how many the recovering reader finds),
// and its path. With `json`, one JSON object: file and backups, each with
// kind, path, time (UTC), loads, blocks and problem. Writes nothing.
// Returns 0.
int runBackups(const StartupState &state, bool json, Output &out, Output &err);

// Prints the differences between `backup` (by default the list's .bak) and
// `state.launchFile` by add-on block, one line each, or with `json` one
// JSON object. A side that does not load strictly is compared as the
// recovering reader finds it, said on `err`. Returns 0 when they are the
// same, 1 when they differ or a side had to be recovered, 2 when a side
// cannot be read or holds nothing to recover, as diff(1) does.
int runDiff(const StartupState &state, const std::optional<std::string> &backup, bool json, Output &out,
            Output &err);

struct RestoreRequest {
    std::string backup;   // the copy to restore, as given
    bool repair = false;  // restore what the recovering reader finds in a damaged copy
    bool dryRun = false;  // print what would be written instead of writing it
    bool force = false;   // restore a copy of another kind of file all the same
};

// Makes `state.launchFile` hold what `request.backup` holds, under the
// writers' lock and with the change check: a copy that loads byte for
// byte, a damaged one only with `repair`, then in the saved layout. The
// version replaced is kept first (the .bak of a list that loaded, as every
// save keeps it; FILE.unreadable of one that did not). A missing list is
// created. What was done goes to `out` (to `err` with `dryRun`, which puts
// the bytes on `out` and writes nothing). Returns 0 when done, 1 when
// writing failed, 2 for a copy or a list that cannot be read, or a damaged
// copy without `repair`.
int runRestore(const StartupState &state, const RestoreRequest &request, Output &out, Output &err);

} // namespace pellugo
