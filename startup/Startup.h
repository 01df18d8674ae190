#pragma once
// What start-up settles before the window opens: the mode, the run-wide
// values, where the launch file and the companion programs live, and the
// interface texts. The window calls these steps in order; none of them shows
// anything, failures come back as messages for the window to show.
//
// (Draft interface: the start-up work may refine it; keep the window in step.)

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/Blocks.h"
#include "document/RunValues.h"
#include "startup/Texts.h"

namespace pellugo {

class Environment;  // the outside world: environment variables, home, registry, files
class PathMapper;   // Windows paths <-> host paths inside a Wine prefix

// Dll mode holds exactly when the first argument is "-d".
[[nodiscard]] Mode ModeOf(std::string_view startParam);

// Everything start-up settles, handed to the window.
struct StartupState {
    std::string StartParam;
    Mode mode = Mode::Exe;
    DocumentValues values;            // LaunchFileName "exe.xml"/"dll.xml", DocTypeValue, DocVersionValue
    std::string windowCaption;        // "Tarvamo (exe.xml)" or "Tarvamo (dll.xml)"
    bool showLabel3 = true;           // hidden in dll mode
    std::string settingsFolderText;   // Windows form, e.g. C:\users\pilot\AppData\Roaming\Microsoft\FSX\ (may be empty)
    std::filesystem::path launchFile; // host path of exe.xml / dll.xml: XMLDocument1's file name
    std::filesystem::path browseFolder; // OpenDialog1's initial folder (host path)
    Texts texts;                      // captions, hints and the three prepared messages
    std::vector<std::string> errors;  // failures to show in error boxes (e.g. a registry value of the wrong type)
    std::shared_ptr<const PathMapper> paths; // host path -> Windows form, for the browse command
};

// Steps 1 to 5 of the window's creation: mode, settings folder, browse folder,
// launch file path, texts. `args` are the command-line arguments after the
// program's name.
[[nodiscard]] StartupState RunStartup(const std::vector<std::string> &args, const Environment &env);

// The Windows form of a host path as the simulator reads it (identity on Windows).
[[nodiscard]] std::string WindowsPathFor(const StartupState &state, const std::filesystem::path &hostPath);

} // namespace pellugo
