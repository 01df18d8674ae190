#pragma once
// The user's folders as the registry's Shell Folders key names them, and the
// simulator's settings folder below the roaming one.

#include <string>
#include <vector>

#include "host/Registry.h"
#include "host/Simulators.h"

namespace pellugo {

// The settings folder in Windows form: the current user's AppData shell
// folder and "\Microsoft\FSX\"; empty when the registry names no AppData.
// A value of another type is reported in `errors` and counts as absent.
[[nodiscard]] std::string settingsFolderTextOf(const Registry &registry, std::vector<std::string> &errors);

// The shell folder `folder` in Windows form (the current user's "AppData" or
// "Local AppData", the machine's "Common AppData"; without a trailing "\");
// empty when the registry names none. A value of another type is reported in
// `errors` and counts as absent.
[[nodiscard]] std::string userFolderTextOf(const Registry &registry, UserFolder folder,
                                           std::vector<std::string> &errors);

} // namespace pellugo
