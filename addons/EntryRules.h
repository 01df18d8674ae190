#pragma once
// Why an add-on does not start: every add-on block of a list judged against
// one table of rules, with the host's files at hand (through the Wine
// prefix's drives, or on Windows as they are). Only the first few hundred
// bytes of a named file are ever read: nothing is run or loaded.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/EntryTree.h"
#include "document/RunValues.h"
#include "document/Vocabulary.h"
#include "host/HostSystem.h"
#include "host/Simulators.h"

namespace pellugo {

enum class Severity { Error, Warning, Note };

// Every rule, one table row each (entryRules()).
enum class RuleId {
    ProgramMissing,       // the Path names nothing
    PathIsFolder,         // the Path names a folder
    ScriptNotProgram,     // a script, document or shortcut instead of a program
    NotAWindowsProgram,   // no MZ/PE header
    LibraryInExeList,     // exe.xml names a DLL
    ProgramInDllList,     // dll.xml names a program
    WrongArchitecture,    // a library the simulator's bitness cannot load
    SameProgramTwice,     // two blocks with the same Path
    DisabledCopy,         // a disabled block beside an enabled one for the same Path
    PathPadded,           // quotes or blanks around the Path
    RelativePath,         // a Path not from a drive's root (checked in the simulator's folder, or not at all)
    OtherSimulatorFile,   // the whole file is another kind of simulator file (SimConnect.xml...)
    ListNotRead,          // a dll.xml where the simulator reads none
    NoPath,               // a block without a Path
    ProgramUnreadable,    // the named file is there but cannot be read
    NotLookedFor,         // no Wine prefix: no program of the list was looked for
    BlockLetterCase,      // <launch.addon>: a block the simulator does not read, its name in other letter case
    StarterMissing,       // a starter block whose starter is not there
    StarterCommandLine,   // a starter or cmd.exe START block whose CommandLine cannot be read
    CmdStart,             // a cmd.exe START block that a starter block would start alike
};

struct EntryRule {
    RuleId id;
    std::string_view key;  // for JSON and scripts: "program-missing", ...
    Severity severity;
    // The finding's words; "{path}", "{name}", "{other}" stand for the
    // block's Path, its Name and a rule's own detail, "{simulator}" and
    // "{bits}" for the simulator's name and its programs' bits.
    std::string_view english;
    std::string_view german;
};

// The table, in RuleId order.
[[nodiscard]] const std::vector<EntryRule> &entryRules();
[[nodiscard]] const EntryRule &entryRule(RuleId id);

// What the judge knows of the list's surroundings.
struct JudgeContext {
    Mode mode = Mode::Exe;
    // Resolves Paths to host files; null: no file is looked at.
    const HostSystem *host = nullptr;
    // The simulator the list belongs to (its location, or --sim); null: unknown.
    const SimulatorLocation *simulator = nullptr;
    // The simulator's own folder on the host, when the registry names it:
    // where a relative Path is resolved.
    std::optional<std::filesystem::path> simulatorFolder;
    bool german = false;
};

// The context for the list at the host path `list`, read in `mode` on
// `host` (null: a state made without one): the simulator `simulator`, else
// the one whose settings folder holds the list, that simulator's own folder
// as the registry names it, and the language. Programs are looked for only
// where the host can find them (HostSystem::findsPrograms): without a Wine
// prefix the judge says so instead of calling every program missing.
// Registry values of the wrong type are added to `errors`. It points into
// `host`, which must outlive it. Looks at the registry and at folders: made
// once for a list, not for every judging.
[[nodiscard]] JudgeContext judgeContextOf(const HostSystem *host, const std::filesystem::path &list, Mode mode,
                                          bool german, const SimulatorLocation *simulator,
                                          std::vector<std::string> &errors);

struct EntryFinding {
    RuleId rule;
    Severity severity;
    std::size_t block = 0;        // the add-on block's position from 1; 0: the list as a whole
    const Item *item = nullptr;   // the block's item in the tree judged; null for the list as a whole
    std::string text;             // in the context's language
};

// Judges every add-on block of `tree`, in block order; findings about the
// whole list come first. A starter block and a cmd.exe START block are
// judged by the program they start (StartOptions.h).
[[nodiscard]] std::vector<EntryFinding> judgeList(const EntryTree &tree, const DocumentValues &values,
                                                  const JudgeContext &context);

} // namespace pellugo
