#pragma once
// The starter made ready for the starter blocks of the list start-up
// opened: its place for the list's user (on Linux in that Wine prefix),
// Pellugo's own copy put there when it is missing or older, and the path
// the blocks name it by. What goes wrong is said in the interface's
// language, for both fronts.

#include <optional>
#include <string>

#include "addons/StarterBlocks.h"
#include "startup/Startup.h"

namespace pellugo {

struct ReadyStarter {
    // The starter as starter blocks name it; nothing when it is not ready.
    std::optional<std::string> windowsPath;
    StarterDeploy::Outcome outcome = StarterDeploy::Outcome::Failed;
    // Why it is not ready; empty when it is.
    std::string problem;
    // Registry values that could not be read on the way.
    std::vector<std::string> errors;
};

// Finds the starter's place for `state`'s list and, unless `placeOnly`,
// copies Pellugo's own starter there as deployStarter does.
[[nodiscard]] ReadyStarter readyStarter(const StartupState &state, bool placeOnly = false);

} // namespace pellugo
