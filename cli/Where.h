#pragma once
// `pellugo-cli [-d] where`: what start-up settles on this host.

#include "cli/Output.h"
#include "host/Environment.h"
#include "startup/Startup.h"

namespace pellugo {

// Prints one "key: value" line each for the mode, the Wine prefix (or none),
// the settings folder text, the launch file path and whether it exists, the
// browse folder and the interface language; then, beside Wine, what named
// the prefix ("prefix from:") and, after a search, each Steam library, each
// candidate prefix and the one chosen. With `json`, the same facts as one
// JSON object. Registry values that cannot be read, a named prefix that is
// not a Wine prefix (exit code 1) and a search that found none go to `err`.
// Returns the process exit code.
int runWhere(bool dllMode, const Environment &env, Output &out, Output &err, bool json = false);

// `where --all`: one line per known location and system, tab-separated:
// the system ("windows" or the Wine prefix), the location's id, "folder
// yes|no", "exe.xml yes|no|-", "dll.xml yes|no|-" ("-": the location reads
// no such list), the settings folder in Windows form and on the host ("-"
// when the registry names no user folder), and "installed yes|no": whether
// the simulator's settings file lies in the current user's folder of that
// version (see LocationFacts::installed). With `json`, an array of one
// object per line. Unreadable registry values and named folders that are no
// Wine prefix go to `err`. Returns 0.
int runWhereAll(const Environment &env, Output &out, Output &err, bool json = false);

// Says on `err` what stands in the way of the list `state` settled on:
// registry values that cannot be read, a prefix WINEPREFIX or
// STEAM_COMPAT_DATA_PATH names that is no Wine prefix (returns 1), a search
// that found no prefix. Returns 0 otherwise.
int reportStartup(const StartupState &state, Output &err);

} // namespace pellugo
