#include "cli/Cli.h"

#include <exception>
#include <iostream>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>
#include <variant>

#include "cli/Backups.h"
#include "cli/CommandLine.h"
#include "cli/Edit.h"
#include "cli/Status.h"
#include "cli/Verbs.h"
#include "cli/Where.h"
#include "document/Load.h"
#include "document/Utf8.h"
#include "host/RunningPrograms.h"
#include "host/SimulatorLists.h"
#include "startup/Startup.h"
#include "startup/Version.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

constexpr const char *Usage =
    "Usage: pellugo-cli [-d] [--] COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  dump FILE           Print the launch list as the editor reads it: the header\n"
    "                      line, then one line per item: index, depth, name, value,\n"
    "                      separated by tabs (\\\\, \\t, \\r, \\n escaped). Writes nothing.\n"
    "  where               Show where this host keeps the launch list: the mode, the\n"
    "                      Wine prefix, the settings folder, the launch file and\n"
    "                      whether it exists, the browse folder and the language;\n"
    "                      then what named the Wine prefix and, when it was\n"
    "                      searched for, each Steam library, each candidate prefix\n"
    "                      and the one chosen. Exit status 1 when WINEPREFIX or\n"
    "                      STEAM_COMPAT_DATA_PATH names no Wine prefix.\n"
    "  where --all         List every known simulator location on this host, one\n"
    "                      line each, fields separated by tabs:\n"
    "                      SYSTEM ID folder yes|no exe.xml yes|no|- dll.xml yes|no|-\n"
    "                      WINDOWS-FOLDER HOST-FOLDER\n"
    "                      SYSTEM is \"windows\" or the Wine prefix (WINEPREFIX when\n"
    "                      set, ~/.wine, every Proton prefix); \"-\" marks a list\n"
    "                      the simulator does not read, or a folder the registry\n"
    "                      does not name.\n"
    "  rewrite FILE [OUT]  Load FILE as the editor does at start and save it in the\n"
    "                      editor's layout to OUT, or back to FILE (then its\n"
    "                      backup, with .bak in place of the extension, is written\n"
    "                      beside it); OUT - writes it to standard output instead.\n"
    "                      FILE itself changes only when it is OUT. An unreadable\n"
    "                      FILE is left alone.\n"
    "  check FILE          Say what is wrong with FILE, one finding per line as\n"
    "                      FILE:LINE:COLUMN: error|warning|note: text. Errors stop\n"
    "                      the list from loading. Warnings say why an add-on does\n"
    "                      not start, at its block: no Path; a program that does\n"
    "                      not exist (looked for in the Wine prefix on Linux); a\n"
    "                      folder, a script or document, or a file that is no\n"
    "                      Windows program; a library in exe.xml or a program in\n"
    "                      dll.xml; a library of the wrong bits for the simulator;\n"
    "                      the same program twice, or a switched-off copy beside\n"
    "                      the one that is on; quotes or blanks around the Path; a\n"
    "                      whole file that is no launch list; a dll.xml the\n"
    "                      simulator does not read. Also on/off values other than\n"
    "                      True and False and a root other than SimBase.Document.\n"
    "                      Only the first bytes of each program are read; nothing\n"
    "                      is run. The simulator is the one --sim names, or the one\n"
    "                      whose settings folder holds FILE; a Path that is not a\n"
    "                      full path is looked for in that simulator's folder when\n"
    "                      the registry names it, else a note says it was not.\n"
    "                      FILE is a dll.xml with -d or when it is called dll.xml.\n"
    "                      Writes nothing. Exit status 0: no errors or warnings, 1:\n"
    "                      warnings only, 2: errors.\n"
    "  repair FILE [OUT]   Repair a list that does not load: print each repair as\n"
    "                      FILE:LINE:COLUMN: repaired: text and write the recovered\n"
    "                      list to OUT, or to FILE after keeping the damaged\n"
    "                      original beside it as FILE.unreadable. OUT - writes the\n"
    "                      list to standard output and the repairs to standard\n"
    "                      error. A list that loads is left alone. Exit status 2\n"
    "                      when nothing could be recovered.\n"
    "  where --json        The same facts as one JSON object; where --all --json:\n"
    "                      an array of one object per location and system.\n"
    "  check --json FILE   The findings as one JSON object: file and findings, each\n"
    "                      with line, column, kind, text, and for a block's finding\n"
    "                      its rule (program-missing, wrong-architecture, ...), its\n"
    "                      block (the position list shows) and that block's name.\n"
    "\n"
    "Add-on blocks, for installers and scripts. These work on the list the editor\n"
    "would open (the one where names; with -d the dll.xml), on --file FILE or on\n"
    "--sim ID's, and take the mode (the block's shape) as the editor does: -d,\n"
    "or a FILE called dll.xml. On Linux without any Wine prefix the editor would\n"
    "open the working folder's list: list reads it, but add, remove, enable,\n"
    "disable and set refuse to write it (exit status 2); name the list with\n"
    "--file FILE or --sim ID.\n"
    "  list [--json]       One line per add-on block, fields separated by tabs and\n"
    "                      escaped as dump escapes them: its position from 1,\n"
    "                      Disabled, Name, Path. --json: one object with file,\n"
    "                      mode, type, version, header (the header's elements)\n"
    "                      and addons: per block index, disabled, name, path and\n"
    "                      elements, every element in order as element and value.\n"
    "                      Writes nothing.\n"
    "  status [--json]     What the simulator actually started. First a line\n"
    "                      simulator PROGRAMS runs|does not run [process ID since\n"
    "                      TIME], then one line per add-on block, fields separated\n"
    "                      by tabs: its position, Name, Path, and for exe.xml runs\n"
    "                      with one field per process of its program (its id, its\n"
    "                      start, whether it started before or after the simulator\n"
    "                      and whether the simulator started it), or does not run;\n"
    "                      for dll.xml whether the simulator's process has the\n"
    "                      library loaded. A program is the block's when its full\n"
    "                      path is the Path (compared as add compares Paths); a\n"
    "                      Path that is not a full path matches the end of one.\n"
    "                      The simulator is --sim's, or the one whose list it is,\n"
    "                      else any known one; its program names are in the\n"
    "                      simulators' table (fsx.exe, Prepar3D.exe,\n"
    "                      FlightSimulator.exe, FlightSimulator2024.exe). On Linux\n"
    "                      only the processes of the list's own Wine prefix count\n"
    "                      (their WINEPREFIX, else ~/.wine), read from /proc;\n"
    "                      other users' processes are skipped and counted on\n"
    "                      standard error. --json: one object with file, mode,\n"
    "                      prefix, unreadable, simulator (programs, running,\n"
    "                      process, program, started) and addons: per block index,\n"
    "                      name, path and running with processes (process,\n"
    "                      started, afterSimulator, startedBySimulator), or\n"
    "                      loaded. Times in local time, in JSON UTC. Only looks:\n"
    "                      nothing is started, stopped or written. Exit status 2\n"
    "                      when it cannot look.\n"
    "  add --name NAME --path PATH [--args ARGS] [--disabled] [--manual-load] ...\n"
    "                      Append an add-on block as New AddOn builds one for the\n"
    "                      mode, with these values (enabled unless --disabled);\n"
    "                      see the options below. When a block has the same Path\n"
    "                      (letter case, / and \\ alike), that block is updated\n"
    "                      in place instead, so a second add changes nothing. A\n"
    "                      list that is not there is created.\n"
    "  add --block FILE    Add the add-on blocks of a text copied from an add-on's\n"
    "                      instructions, FILE or - for standard input: each\n"
    "                      <Launch.Addon> block in it, with any prose around it,\n"
    "                      or the blocks of a whole list. A block with the same\n"
    "                      Path as one of the list is merged into that one, its\n"
    "                      values set and the others kept, so a second run\n"
    "                      changes nothing; any other is added as written. Says\n"
    "                      per block whether it was added, updated or unchanged,\n"
    "                      and warns on standard error about a block that is not\n"
    "                      well-formed (skipped) and an element the mode's blocks\n"
    "                      do not hold (kept). A text without any add-on block is\n"
    "                      exit status 2.\n"
    "  remove SELECTOR     Remove the add-on block SELECTOR picks.\n"
    "  enable SELECTOR     Set its Disabled to False.\n"
    "  disable SELECTOR    Set its Disabled to True.\n"
    "  set SELECTOR ELEMENT VALUE\n"
    "                      Set the block's ELEMENT (Disabled, ManualLoad, Name,\n"
    "                      Path, CommandLine, NewConsole, DLLStartName,\n"
    "                      DLLStopName, as the mode's blocks hold them) to VALUE;\n"
    "                      on/off elements take True or False. A VALUE that starts\n"
    "                      with - follows --.\n"
    "  SELECTOR is --name NAME (as written), --path PATH (compared as add compares\n"
    "  it) or --index N (the position list shows). A selector that matches no\n"
    "  block, or several without --all, is exit status 1 and changes nothing.\n"
    "  On Linux a PATH that starts with / is a file of this host, written in its\n"
    "  Windows form through the Wine prefix as the editor's browse button writes\n"
    "  it; other PATHs, and every PATH on Windows, are taken as given.\n"
    "  Each writes as the editor saves: the backup, the check that no other\n"
    "  program changed the list meanwhile, the atomic save; a failure leaves the\n"
    "  list and everything beside it as it was. Pellugo's writers of one list\n"
    "  take turns: one that finds the list being written says so on standard\n"
    "  error and waits (at most 30 s, then exit status 1); one that finds it\n"
    "  changed by another program reads it again and makes its change again\n"
    "  (at most 5 times, then exit status 1). A damaged list is refused (exit\n"
    "  status 2) unless --repair is given.\n"
    "\n"
    "Copies of a list. backups, diff and restore work on the list the add-on\n"
    "block verbs work on: the one where names, --file FILE or --sim ID's. A\n"
    "relative BACKUP that is not in the working folder is the one beside the list.\n"
    "  backups [--json]    One line per copy Pellugo keeps of the list, newest\n"
    "                      first, fields separated by tabs: its kind (backup:\n"
    "                      the .bak; dated: an earlier .bak; unreadable and\n"
    "                      changed: the versions kept when a list could not be\n"
    "                      read or another program changed it), when it was\n"
    "                      written (local time), how many add-on blocks it holds\n"
    "                      (of a damaged copy: how many can be recovered), its\n"
    "                      path. --json: one object with file and backups, each\n"
    "                      with kind, path, time (UTC), loads, blocks and\n"
    "                      problem. Writes nothing.\n"
    "  diff [BACKUP] [--json]\n"
    "                      What changed from BACKUP (the .bak unless given) to\n"
    "                      the list, one line per difference: the header's Type,\n"
    "                      version and elements, add-on blocks removed and\n"
    "                      added, elements changed, added or removed in a block,\n"
    "                      blocks moved. A block is the same block when its Path\n"
    "                      is (compared as add compares it), a block without a\n"
    "                      Path when its Name is; blocks with one Path pair in\n"
    "                      order. --json: one object with backup, file,\n"
    "                      backupRecovered, fileRecovered, header, removed,\n"
    "                      added, changed and moved. A damaged side is compared\n"
    "                      as repair recovers it, said on standard error. Writes\n"
    "                      nothing. Exit status 0: the same, 1: different or a\n"
    "                      side damaged, 2: a side that cannot be read.\n"
    "  restore BACKUP [--repair] [--dry-run]\n"
    "                      Make the list hold what BACKUP holds, byte for byte.\n"
    "                      The version it replaces is kept first: as the .bak\n"
    "                      (the older .bak going to the dated copies), so that\n"
    "                      restore of the .bak undoes a restore, or, when it\n"
    "                      does not load, as FILE.unreadable. A damaged BACKUP\n"
    "                      is refused (exit status 2) unless --repair is given:\n"
    "                      then what repair recovers from it is written in the\n"
    "                      editor's layout. A list that is not there is\n"
    "                      created. Writes as the add-on block verbs do, under\n"
    "                      the writers' lock.\n"
    "\n"
    "FILE and OUT are regular files or links to one; a folder, a device or a pipe\n"
    "is refused at once. A file named - is given as ./-. The values of options\n"
    "and set's VALUE are UTF-8 text without control characters: a tab or a line\n"
    "break in one is a wrong command line.\n"
    "\n"
    "Options:\n"
    "  -d                  dll mode. where then shows the dll.xml launch file\n"
    "                      instead of exe.xml, and the add-on block verbs work on\n"
    "                      dll.xml's blocks. dump, rewrite and repair read and\n"
    "                      write the FILE they are given, exe.xml or dll.xml\n"
    "                      alike: for them -d changes nothing, unless --sim names\n"
    "                      the list. check judges FILE's blocks as dll.xml's.\n"
    "  --sim ID            Instead of FILE or --file: the exe.xml (with -d the\n"
    "                      dll.xml) of the known simulator location ID, in the\n"
    "                      Wine prefix where chooses. IDs: fsx, fsx-se, p3d4,\n"
    "                      p3d5, p3d6, p3d4-all, p3d5-all, p3d6-all (Prepar3D's\n"
    "                      lists for all users), msfs2020, msfs2020-store,\n"
    "                      msfs2024, msfs2024-store.\n"
    "                      Exit status 2 for an unknown ID or a list that\n"
    "                      simulator does not read.\n"
    "  --file FILE         The list for list, status, add, remove, enable, disable,\n"
    "                      set, backups, diff and restore.\n"
    "  --name NAME         add: the block's Name; else a SELECTOR.\n"
    "  --path PATH         add: the block's Path; else a SELECTOR.\n"
    "  --index N           A SELECTOR: the block at position N, as list shows it.\n"
    "  --args ARGS         add, exe.xml: the CommandLine.\n"
    "  --disabled          add: Disabled True.\n"
    "  --manual-load       add: ManualLoad True.\n"
    "  --new-console       add, exe.xml: NewConsole True, as a new block has it.\n"
    "  --no-new-console    add, exe.xml: NewConsole False.\n"
    "  --dll-start NAME    add, dll.xml: the DLLStartName; with --dll-stop.\n"
    "  --dll-stop NAME     add, dll.xml: the DLLStopName; with --dll-start.\n"
    "  --block FILE        add: the text with the blocks to add, - for standard\n"
    "                      input; not with --name, --path or add's other values.\n"
    "  --all               For where, see above; for remove, enable, disable and\n"
    "                      set: every block the selector matches.\n"
    "  --dry-run           add, remove, enable, disable, set, restore: write the\n"
    "                      list that would be saved to standard output, and what\n"
    "                      would be done to standard error; nothing is written to\n"
    "                      disk.\n"
    "  --repair            add, remove, enable, disable, set: repair a damaged list\n"
    "                      first, as repair does (the original is kept as\n"
    "                      FILE.unreadable), then change it. restore: restore\n"
    "                      what repair recovers from a damaged BACKUP.\n"
    "  --json              where, check, list, status, backups and diff: print\n"
    "                      JSON (UTF-8).\n"
    "  --                  End of the options: what follows is a command, a FILE\n"
    "                      or an OUT even when it starts with -.\n"
    "  --help              Show this text.\n"
    "  --version           Show the version: pellugo-cli VERSION.\n"
    "\n"
    "Exit status: 0 done, 1 failed or nothing matched, 2 unreadable or damaged file\n"
    "or wrong command line. Every message names the file.\n";

// The list `--sim id` names, in the prefix start-up chooses, into `list`.
// Returns 0, or 2 after saying why there is none.
int simulatorList(const std::string &id, bool dllMode, const Environment &env, std::optional<std::string> &list,
                  std::ostream &err)
{
    const SimulatorLocation *location = simulatorById(id);
    if (!location) {
        err << "pellugo-cli: unknown simulator \"" << id << "\"; known ids:";
        for (const SimulatorLocation &known : knownSimulators())
            err << ' ' << known.id;
        err << '\n';
        return 2;
    }
    const Mode mode = dllMode ? Mode::Dll : Mode::Exe;
    if (!(mode == Mode::Dll ? location->dllList : location->exeList)) {
        err << "pellugo-cli: " << location->id << " (" << location->displayName << ") reads no "
            << startValues(mode).LaunchFileName.str() << '\n';
        return 2;
    }
    std::vector<std::string> errors;
    const std::optional<fs::path> found = simulatorListOf(openHostSystem(env, mode), *location, mode, errors);
    for (const std::string &error : errors)
        err << "pellugo-cli: " << error << '\n';
    if (!found) {
        err << "pellugo-cli: the registry names no "
            << shellFolderName(location->base) << " folder, so "
            << location->id << " has no list\n";
        return 2;
    }
    list = pathText(*found);
    return 0;
}

// The list the editor would open: `named` (from --file or --sim) or the
// settings folder's, as start-up settles it. Returns 0, or the exit status
// after saying why there is none: as where, 1 when a variable names a
// folder that is no Wine prefix; 2 for a verb that `writes` when no Wine
// prefix was found at all.
int listToEdit(std::optional<std::string> named, bool dllMode, bool writes, const Environment &env,
               std::optional<StartupState> &state, std::ostream &err)
{
    std::vector<std::string> args;
    if (dllMode)
        args.push_back("-d");
    if (named) {
        // Start-up takes a FILE called -d or --sim for an option.
        if (named->starts_with('-'))
            named = "./" + *named;
        args.push_back(*named);
    }
    state = runStartup(args, env);
    // Where start-up looked for the designed list matters only for that list.
    if (named)
        return 0;
#ifndef _WIN32
    // Without a Wine prefix no registry names a settings folder, and the
    // designed list is the working folder's, which no simulator reads: a
    // writer would create or change a list where none belongs.
    const PrefixSearch &search = state->prefixSearch;
    if (writes && search.source == PrefixSource::Search && search.fault != PrefixFault::None) {
        err << "pellugo-cli: no Wine prefix found in " << pathText(search.prefix)
            << " or in the compatdata folders of the Steam libraries; name the list to change with --file FILE"
               " or --sim ID\n";
        return 2;
    }
#else
    (void)writes;
#endif
    return reportStartup(*state, err);
}

// The request of a command line that parsed as an add-on block verb.
EditRequest editRequestOf(const CommandLine &line, std::istream &in)
{
    EditRequest request;
    request.verb = line.command;
    request.dryRun = line.has("--dry-run");
    request.repair = line.has("--repair");
    request.all = line.has("--all");
    if (line.command == "add" && line.has("--block")) {
        request.block = line.value("--block");
        request.standardInput = &in;
        return request;
    }
    if (line.command == "add") {
        request.name = *line.value("--name");
        request.path = *line.value("--path");
        request.args = line.value("--args");
        request.disabled = line.has("--disabled");
        request.manualLoad = line.has("--manual-load");
        if (line.has("--new-console") || line.has("--no-new-console"))
            request.newConsole = line.has("--new-console");
        request.dllStart = line.value("--dll-start");
        request.dllStop = line.value("--dll-stop");
        return request;
    }
    const std::pair<const char *, BlockSelector::By> kinds[] = {
        {"--name", BlockSelector::By::Name},
        {"--path", BlockSelector::By::Path},
        {"--index", BlockSelector::By::Index},
    };
    for (const auto &[option, by] : kinds) {
        if (line.has(option))
            request.selector = BlockSelector{by, *line.value(option)};
    }
    if (line.command == "set") {
        request.element = line.operands[0];
        request.value = line.operands[1];
    }
    return request;
}

} // namespace

int runCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
           const Environment &env)
{
    return runCli(args, std::cin, out, err, env);
}

int runCli(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err,
           const Environment &env)
{
    const auto parsed = parseCommandLine(args);
    if (const auto *wrong = std::get_if<WrongCommandLine>(&parsed)) {
        err << "pellugo-cli: " << wrong->why << "\n\n" << Usage;
        return 2;
    }
    const CommandLine &line = std::get<CommandLine>(parsed);
    if (line.help) {
        out << Usage;
        return 0;
    }
    if (line.version) {
        out << versionLine("pellugo-cli");
        return 0;
    }
    const std::string &command = line.command;
    const bool json = line.has("--json");
    try {
        // The one place --sim is looked up, for every verb that takes it.
        std::optional<std::string> simList;
        if (const std::optional<std::string> id = line.value("--sim")) {
            if (const int status = simulatorList(*id, line.dllMode, env, simList, err); status != 0)
                return status;
        }
        if (command == "where")
            return line.has("--all") ? runWhereAll(env, out, err, json) : runWhere(line.dllMode, env, out, err, json);
        if (isBlockVerb(command)) {
            std::optional<StartupState> state;
            const std::optional<std::string> named = simList ? simList : line.value("--file");
            const bool reads = command == "list" || command == "status";
            if (const int status = listToEdit(named, line.dllMode, !reads, env, state, err); status != 0)
                return status;
            if (command == "status")
                return runStatus(*state, simList ? simulatorById(*line.value("--sim")) : nullptr, json,
                                 systemProcFolder(), out, err);
            return command == "list" ? runList(*state, json, out, err)
                                     : runEdit(*state, editRequestOf(line, in), out, err);
        }
        if (isBackupVerb(command)) {
            std::optional<StartupState> state;
            const std::optional<std::string> named = simList ? simList : line.value("--file");
            // For diff any trouble is 2: its 1 says that the lists differ.
            if (const int status = listToEdit(named, line.dllMode, command == "restore", env, state, err); status != 0)
                return command == "diff" ? 2 : status;
            if (command == "backups")
                return runBackups(*state, json, out, err);
            if (command == "diff")
                return runDiff(*state, line.operands.empty() ? std::nullopt : std::optional(line.operands[0]), json,
                               out, err);
            return runRestore(*state, {line.operands[0], line.has("--repair"), line.has("--dry-run")}, out, err);
        }
        // The list --sim names takes FILE's place; OUT, if any, follows it.
        std::vector<std::string> files = line.operands;
        if (simList)
            files.insert(files.begin(), *simList);
        const std::string &file = files[0];
        const std::string &target = files.size() == 2 ? files[1] : file;
        if (command == "dump")
            return runDump(file, out);
        if (command == "check")
            return runCheck(file, env, out, err,
                            {json, line.dllMode, simList ? simulatorById(*line.value("--sim")) : nullptr});
        if (command == "repair")
            return runRepair(file, target, out, err);
        // No other command gets past the parser.
        return runRewrite(file, target, out, err);
    } catch (const LoadError &error) {
        err << "pellugo-cli: " << error.what() << '\n';
        return 2;
    } catch (const std::exception &error) {
        err << "pellugo-cli: " << error.what() << '\n';
        return 1;
    }
}

} // namespace pellugo
