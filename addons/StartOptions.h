#pragma once
// How an exe.xml block starts its program. A plain block names the program
// in its Path and its arguments in its CommandLine. A starter block names
// Pellugo's starter, pellugo-start.exe, in its Path, and its CommandLine
// carries the start options, then "--", then the program and its arguments:
//
//   --wait 30 --after "Other App.exe" --close-with-simulator -- "C:\Tools\app.exe" /port 500
//
// A block written by hand as `cmd.exe` with `/C START "" /D "C:\Folder"
// "C:\Folder\app.exe" args` is read as the program START starts.
//
// Plain C++20 with no other header of Pellugo's: the starter itself is
// built from this file too. The command line is split as the Windows
// runtime's CommandLineToArgvW splits it; a program's arguments are kept
// byte for byte, never split and joined again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellugo {

// The starter's file name, as blocks and the settings folder name it.
inline constexpr std::string_view StarterFileName = "pellugo-start.exe";

// The longest wait a starter block may ask for, in seconds (a day).
inline constexpr int MaxWaitSeconds = 86400;

struct StartOptions {
    int waitSeconds = 0;          // start the program that long after the starter started; 0: at once
    std::string after;            // start it once a process of this program name runs; empty: no such wait
    bool simFolder = false;       // keep the simulator's working folder instead of the program's own
    bool closeWithSimulator = false;  // ask the program to close when the simulator ends
    bool minimized = false;       // start it minimised, without taking the focus
    bool once = false;            // start nothing when the program already runs

    // Whether any option differs from a plain start.
    [[nodiscard]] bool any() const;
    bool operator==(const StartOptions &) const = default;
};

enum class StartForm {
    Plain,     // Path is the program
    Starter,   // Path is pellugo-start.exe
    CmdStart,  // Path is cmd.exe with /C START ... program
};

// What a block starts, read from its Path and CommandLine.
struct BlockStart {
    StartForm form = StartForm::Plain;
    std::string program;      // the program as written (for CmdStart made full with /D's folder)
    std::string arguments;    // its arguments, byte for byte as written
    StartOptions options;     // a starter block's options; for CmdStart those that start it alike
    // Why a starter's or cmd.exe's command line could not be read; empty when
    // it could. When not empty, `program` may be empty.
    std::string problem;
    // CmdStart: the folder START was given with /D, as written; empty: none.
    std::string folder;
    // CmdStart: whether a starter block would start the program alike (the
    // working folder is the program's own or the simulator's, no START
    // switch the starter lacks), so the block can be offered for conversion.
    bool convertible = false;
};

// A block's Path and CommandLine.
struct BlockCommand {
    std::string path;
    std::string commandLine;
    bool operator==(const BlockCommand &) const = default;
};

// Whether `path` names the starter (its file name, in any letter case).
[[nodiscard]] bool isStarterPath(std::string_view path);
// Whether `path` names cmd.exe (its file name, in any letter case, with or without ".exe").
[[nodiscard]] bool isCmdPath(std::string_view path);

// What the block with this Path and CommandLine starts.
[[nodiscard]] BlockStart readBlockStart(std::string_view path, std::string_view commandLine);

// A starter's command line after its own name: "[options] -- PROGRAM
// [ARGUMENTS]". Sets `problem` when it is not one.
[[nodiscard]] BlockStart readStarterCommandLine(std::string_view commandLine);

// A starter block: Path `starter`, CommandLine the options, "--", the
// program quoted and the arguments as they are.
[[nodiscard]] BlockCommand starterBlock(std::string_view starter, const StartOptions &options,
                                        std::string_view program, std::string_view arguments);
// The plain block that starts `program` with `arguments`.
[[nodiscard]] BlockCommand plainBlock(std::string_view program, std::string_view arguments);

// The options as a command line's words: "--wait 30 --once" ("" for none).
[[nodiscard]] std::string startOptionsText(const StartOptions &options);

// The command line split into arguments as CommandLineToArgvW splits what
// follows the program's name.
[[nodiscard]] std::vector<std::string> splitWindowsArguments(std::string_view commandLine);
// `argument` quoted, when it needs to be, so that splitWindowsArguments
// gives it back; `always` quotes it even when it does not need it.
[[nodiscard]] std::string quoteWindowsArgument(std::string_view argument, bool always = false);
// The rest of a process's whole command line once its own name (the first
// word, as Windows reads a program's name: from a quote to the next quote,
// else up to a blank) and the blanks after it are left out. A line that begins
// with "--" has no name in front and is given back whole.
[[nodiscard]] std::string_view withoutProgramName(std::string_view commandLine);

// What a starter's whole command line holds after the starter's own name:
// withoutProgramName, or, when that does not begin with "--" (a name with
// blanks that nobody quoted), what follows "pellugo-start.exe" and the
// quote after it, when that begins with "--".
[[nodiscard]] std::string_view starterArguments(std::string_view commandLine);

// The file name part of a Windows path ("C:\A\b.exe" gives "b.exe").
[[nodiscard]] std::string_view windowsFileName(std::string_view path);
// The folder part of a Windows path, without the last backslash ("C:\A\b.exe" gives "C:\A"; "b.exe" gives "").
[[nodiscard]] std::string_view windowsFolderOf(std::string_view path);
// Whether two Windows program names or paths are the same, ignoring the
// letter case of A to Z and a missing ".exe" on either.
[[nodiscard]] bool sameProgramName(std::string_view a, std::string_view b);

} // namespace pellugo
