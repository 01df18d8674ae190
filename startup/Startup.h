#pragma once
// What start-up settles before the window opens: the mode, the run-wide
// values, where the launch file and the companion programs live, and the
// interface texts. None of it shows anything; failures come back as
// messages for the window to show.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Vocabulary.h"
#include "document/RunValues.h"
#include "host/Environment.h"
#include "host/HostSystem.h"
#include "host/Paths.h"
#include "host/PrefixSearch.h"
#include "host/Registry.h"
#include "host/Simulators.h"
#include "addons/AddonStatus.h"
#include "startup/Texts.h"

namespace pellugo {

// Dll mode holds exactly when the first argument is "-d", case included.
[[nodiscard]] Mode modeOf(std::string_view startParam);

// The document values before any list is read: LaunchFileName "exe.xml" or
// "dll.xml", DocTypeValue "Launch", DocVersionValue "1,0".
[[nodiscard]] DocumentValues startValues(Mode mode);

// The first command-line argument after the program's name, or empty.
[[nodiscard]] std::string startParamOf(const std::vector<std::string> &args);

// What the command line asks the editor to open.
struct LaunchRequest {
    Mode mode = Mode::Exe;
    std::string namedFile;  // the list named on the command line, as given; empty: the settings folder's
    std::string simulator;  // "--sim ID": that known location's list instead; empty: none
    bool choose = false;    // "--choose": ask which list to open (see ListChoice.h)
    // Where the browse dialog starts (browseFolder) is looked up, in the
    // machine's registry; the command line's verbs on a list do without.
    bool browseFolder = true;
};

// FILE is the first non-empty argument that is not "-d"; "--sim ID" in its
// place names a known simulator's list instead, "--choose" asks which list
// to open; arguments after any of them are ignored. Dll mode when the first argument is "-d" or FILE's own name is
// "dll.xml" (A-Z in any case); without FILE the mode is modeOf(first argument).
[[nodiscard]] LaunchRequest launchRequestOf(const std::vector<std::string> &args);

// Everything start-up settles, handed to the window.
struct StartupState {
    std::string StartParam;
    Mode mode = Mode::Exe;
    DocumentValues values;               // LaunchFileName "exe.xml"/"dll.xml", DocTypeValue, DocVersionValue
    std::string windowCaption;           // "Tarvamo (exe.xml)" or "Tarvamo (dll.xml)"
    bool showLabel3 = true;              // hidden in dll mode
    std::string settingsFolderText;      // Windows form, e.g. C:\users\pilot\AppData\Roaming\Microsoft\FSX\ (may be empty; not looked up for a named list)
    std::filesystem::path launchFile;    // host path of exe.xml / dll.xml or of the named list: XMLDocument1's file name
    std::string namedListName;           // the own file name of a list named on the command line; empty: none
    std::filesystem::path currentFolder;  // the working folder that relative names given start in
    std::filesystem::path programFile;    // the running program's own file, beside which its starter copy lies
    std::filesystem::path browseFolder;  // OpenDialog1's initial folder (host path)
    std::uint32_t systemLangId = 0;      // the language the texts were chosen by
    Texts texts;                         // captions, hints and the three prepared messages
    std::vector<std::string> errors;     // failures to show in error boxes (a registry value of the wrong type)
    std::optional<std::filesystem::path> winePrefix;  // Linux: the prefix in use, when it exists
    std::shared_ptr<const PathMapper> paths;           // host path -> Windows form, for the browse command
    PrefixSearch prefixSearch;                         // Linux: how the prefix in use was found
    // Linux: why the prefix WINEPREFIX or STEAM_COMPAT_DATA_PATH names is not
    // used, and which list is opened instead, in the interface language; the
    // window shows it once at start. Empty when nothing is wrong.
    std::string prefixMessage;
    // The system start-up read, whose drives the add-ons' files are looked
    // for on; null in a state made without one: no file is looked at.
    std::shared_ptr<const HostSystem> host;
};

// The first five steps of the window's creation, in order: mode, settings
// folder, browse folder, launch file path, texts. `args` are the
// command-line arguments after the program's name; a list they name (see
// launchRequestOf) replaces the settings folder's. A registry value of a
// non-string type is reported in `errors` and counts as absent, so every
// step runs.
[[nodiscard]] StartupState runStartup(const std::vector<std::string> &args, const Environment &env,
                                      const HostSystem &host);

// runStartup on the system openHostSystem finds.
[[nodiscard]] StartupState runStartup(const std::vector<std::string> &args, const Environment &env);

// The same steps for a request made by the program itself (the command
// line's verbs, a list picked at start), never turned into arguments: a
// named file is a file whatever its name, "-d" and "--sim" included.
// StartParam is then "-d" in dll mode, else empty.
[[nodiscard]] StartupState runStartupFor(const LaunchRequest &request, const Environment &env, const HostSystem &host);
[[nodiscard]] StartupState runStartupFor(const LaunchRequest &request, const Environment &env);

// What `--sim ID` names: a list, or why there is none.
struct SimulatorListFound {
    enum class Fault {
        None,
        UnknownId,     // no known simulator has that id
        ListNotRead,   // the simulator reads no list of the mode
        NoUserFolder,  // the registry names none of the folders its list lies below
    };
    Fault fault = Fault::None;
    const SimulatorLocation *location = nullptr;  // set unless UnknownId
    std::optional<std::filesystem::path> list;    // set when None
};

// The list of the simulator `id` in `mode` on `host`; registry values of the
// wrong type are added to `errors`.
[[nodiscard]] SimulatorListFound findSimulatorList(std::string_view id, Mode mode, const HostSystem &host,
                                                   std::vector<std::string> &errors);

// Why `found` holds no list, in the same words for the window and the
// command line; `id` as it was given.
[[nodiscard]] std::string simulatorListProblem(const SimulatorListFound &found, std::string_view id, Mode mode);

// Where the browse dialog starts: the folder of the file last picked (host
// path; empty: none yet) while that folder exists, else the state's browse
// folder.
[[nodiscard]] std::filesystem::path browseStartFolder(const StartupState &state,
                                                      const std::filesystem::path &lastPicked);

// The Windows form of a host path as the simulator reads it.
[[nodiscard]] std::string windowsPathFor(const StartupState &state, const std::filesystem::path &hostPath);

// The list as the simulator names it, e.g. C:\...\FSX\exe.xml: the designed
// list by the settings folder it was found in, any other by its path through
// the prefix's drives. Worked out when asked, as only the editor's header
// block and messages name it: it costs a look at every drive.
[[nodiscard]] std::string launchFileWindowsName(const StartupState &state);

// The source for the list start-up settled on: on Linux the prefix that
// holds it (prefixOfList), else the prefix start-up uses; the simulator
// `simulator`, else the one whose list it is (see simulatorProgramsFor).
// Nothing on Linux when there is no prefix at all.
[[nodiscard]] std::optional<ProcessSource> processSourceFor(const StartupState &state,
                                                            const SimulatorLocation *simulator);

} // namespace pellugo
