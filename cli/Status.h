#pragma once
// `pellugo-cli status`: what the simulator actually started of the add-on
// blocks of a list. Only looks: nothing is started, stopped or written.

#include <filesystem>

#include "cli/Output.h"
#include "host/Simulators.h"
#include "startup/Startup.h"

namespace pellugo {

// Prints whether the simulator of `state.launchFile` runs (the location
// `simulator` names, else the one whose list it is, else any known one),
// then one line per add-on block: its position, Name and Path, and for
// exe.xml the processes of its program with their start and whether they
// started after the simulator and by it, for dll.xml whether the
// simulator's process has the library loaded. On Linux only the processes
// of the list's own Wine prefix count. The processes come from
// `procFolder` (see readProcessTable). With `json`, one JSON object.
// Returns 0 when it could look, 2 after saying why it could not: the list
// cannot be read or is damaged, no Wine prefix holds it, the process table
// cannot be read.
int runStatus(const StartupState &state, const SimulatorLocation *simulator, bool json,
              const std::filesystem::path &procFolder, Output &out, Output &err);

} // namespace pellugo
