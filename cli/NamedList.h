#pragma once
// Which list a verb works on: the one `--sim ID` names, the one `--file FILE`
// names, or the one the editor would open, as start-up settles it.

#include <optional>
#include <string>

#include "cli/Output.h"
#include "host/Environment.h"
#include "startup/Startup.h"

namespace pellugo {

// The list `--sim id` names, in the prefix start-up chooses, into `list`.
// Returns 0, or 2 after saying why there is none.
int simulatorList(const std::string &id, bool dllMode, const Environment &env, std::optional<std::string> &list,
                  Output &err);

// The list the editor would open: `named` (from --file or --sim) or the
// settings folder's, as start-up settles it. Returns 0, or the exit status
// after saying why there is none: as where, 1 when a variable names a
// folder that is no Wine prefix; 2 for a verb that `writes` when no Wine
// prefix was found at all.
int listToEdit(std::optional<std::string> named, bool dllMode, bool writes, const Environment &env,
               std::optional<StartupState> &state, Output &err);

} // namespace pellugo
