/*
 * Holds the one table that drives pellugo-cli: per command its name, kind, summary, usage lines,
 * help text and the function that runs it. A row is found with verbs() or verbNamed(), and its
 * function takes an Invocation, the parsed command line with its environment and streams. The FILE
 * verbs turn that into paths with filesOf, the block and backup verbs into a StartupState with
 * stateOf; either step can end the command with its own exit status before the real work is
 * called. The same rows, together with optionUses(), produce the help page, a command's help and
 * the man page, so a new row shows up in all three. Nothing here changes after the table is built.
 */
#include "cli/VerbTable.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>

#include "cli/Backups.h"
#include "cli/Edit.h"
#include "cli/NamedList.h"
#include "cli/Status.h"
#include "cli/Verbs.h"
#include "cli/Where.h"
#include "document/Utf8.h"
#include "host/RunningPrograms.h"

namespace pellugo {

namespace {

// ---- Running the verbs ----------------------------------------------------

// The FILE a FILE verb reads (--sim's list in its place) and where it
// writes: OUT, or FILE itself. Returns 0, or the exit status after saying
// why --sim names no list.
int filesOf(const Invocation &run, std::string &file, std::string &target)
{
    // A copy, because the Invocation is const and --sim puts one more entry in front.
    std::vector<std::string> files = run.line.operands;
    if (const std::optional<std::string> id = run.line.value("--sim")) {
        std::optional<std::string> list;
        // The list is dereferenced below, so a status other than 0 has to leave before that.
        if (const int status = simulatorList(*id, run.line.dllMode, run.env, list, run.err); status != 0)
            return status;
        // In front, not at the end, so that the remaining operand becomes OUT: rewrite --sim ID
        // new.xml gives the simulator's list and new.xml, just as rewrite FILE new.xml gives FILE
        // and new.xml.
        files.insert(files.begin(), *list);
    }
    // Needs at least one entry, an operand or --sim's list. The one verb whose FILE may be left
    // out, check, handles that case before it calls this.
    file = files[0];
    // One entry makes target equal to file, which is how the rewrite and repair verbs are told to
    // write in place; with two the second one is OUT.
    target = files.size() == 2 ? files[1] : file;
    return 0;
}

// Uses only the first of the two paths; target is there because filesOf fills both.
int runDumpVerb(const Invocation &run)
{
    std::string file, target;
    if (const int status = filesOf(run, file, target); status != 0)
        return status;
    return runDump(file, run.out);
}

// Hands on both paths even when they are equal: runRewrite gets no other sign that FILE itself is
// to be replaced.
int runRewriteVerb(const Invocation &run)
{
    std::string file, target;
    if (const int status = filesOf(run, file, target); status != 0)
        return status;
    return runRewrite(file, target, run.out, run.err, run.end);
}

// Gets its list in one of two ways: without FILE and --sim through listToEdit, as the block verbs
// do, otherwise through filesOf like the other FILE verbs. Both leave the path in file, and target
// stays unused.
int runCheckVerb(const Invocation &run)
{
    std::string file, target;
    // Has to be tested first: with no operand and no --sim, filesOf would read the first entry of
    // an empty vector.
    if (run.line.operands.empty() && !run.line.value("--sim")) {
        // No FILE: the list the editor would open, as list finds it.
        std::optional<StartupState> state;
        // The nullopt says that no list was named, so listToEdit picks the editor's own; the false
        // says that the list will only be read.
        if (const int status = listToEdit(std::nullopt, run.line.dllMode, false, run.env, state, run.err); status != 0)
            return status;
        file = pathText(state->launchFile);
    } else if (const int status = filesOf(run, file, target); status != 0) {
        // The status comes from filesOf in the condition above, which has already written its
        // message to run.err.
        return status;
    }
    // The ID is looked up again because filesOf gives back only paths. Without --sim the simulator
    // is a null pointer, and the check has to work out from the file which simulator it belongs
    // to.
    const std::optional<std::string> id = run.line.value("--sim");
    return runCheck(file, run.env, run.out, run.err,
                    {run.line.has("--json"), run.line.dllMode, id ? simulatorById(*id) : nullptr});
}

// As with rewrite, equal paths mean a repair in place. Both output streams are handed on, since
// with OUT - the list takes standard output and the repair messages move to standard error.
int runRepairVerb(const Invocation &run)
{
    std::string file, target;
    if (const int status = filesOf(run, file, target); status != 0)
        return status;
    return runRepair(file, target, run.out, run.err);
}

// The dll mode reaches only the plain form: --all reports the exe.xml and the dll.xml of each
// location anyway, so -d makes no difference to it.
int runWhereVerb(const Invocation &run)
{
    const bool json = run.line.has("--json");
    return run.line.has("--all") ? runWhereAll(run.env, run.out, run.err, json)
                                 : runWhere(run.line.dllMode, run.env, run.out, run.err, json);
}

// The start-up state of the list a block or backup verb works on, into
// `state`. Returns 0, or the exit status after saying why there is none.
int stateOf(const Invocation &run, bool writes, std::optional<StartupState> &state)
{
    // Stays empty when neither --file nor --sim is given, and listToEdit then looks for the list
    // the editor would open.
    std::optional<std::string> named = run.line.value("--file");
    if (const std::optional<std::string> id = run.line.value("--sim")) {
        // simulatorList fills the same variable --file did, so from here on a list named by ID and
        // one named by path are treated alike.
        if (const int status = simulatorList(*id, run.line.dllMode, run.env, named, run.err); status != 0)
            return status;
    }
    // The writes flag is true for the edit verbs and restore, and false for list, status, backups
    // and diff. A new verb that changes the list must pass true, because a list that may be read
    // is not always one that may be written.
    return listToEdit(named, run.line.dllMode, writes, run.env, state, run.err);
}

// Like the other verbs built on stateOf, it dereferences state only after a status of 0; a failed
// stateOf may leave it empty.
int runListVerb(const Invocation &run)
{
    std::optional<StartupState> state;
    if (const int status = stateOf(run, false, state); status != 0)
        return status;
    return runList(*state, run.line.has("--json"), run.out, run.err);
}

// Asks for the list as a reader, so it also works where an edit would be refused.
int runStatusVerb(const Invocation &run)
{
    std::optional<StartupState> state;
    if (const int status = stateOf(run, false, state); status != 0)
        return status;
    // The ID is read a second time because stateOf uses it only to find the list. A null pointer
    // leaves the choice to runStatus: the simulator whose list it is, else any known one.
    const std::optional<std::string> id = run.line.value("--sim");
    return runStatus(*state, id ? simulatorById(*id) : nullptr, run.line.has("--json"), systemProcFolder(), run.out,
                     run.err);
}

// Serves six rows: add, remove, enable, disable, set and start-options. It does not tell them
// apart itself; editRequestOf reads the command from the parsed line, so a further edit verb needs
// a row and a case there, not another function here. The list is resolved first, so with a wrong
// --sim nothing is read from standard input.
int runEditVerb(const Invocation &run)
{
    std::optional<StartupState> state;
    if (const int status = stateOf(run, true, state); status != 0)
        return status;
    // Standard input goes along because add --block - takes the copied text from it.
    EditRequest request = editRequestOf(run.line, run.in);
    // Set afterwards, since editRequestOf sees only the command line and the input, while this
    // value comes from the list's start-up state.
    request.programFile = state->programFile;
    return runEdit(*state, request, run.out, run.err);
}

// Asks as a reader: the copies are found from the list's state, and neither they nor the list are
// changed.
int runBackupsVerb(const Invocation &run)
{
    std::optional<StartupState> state;
    if (const int status = stateOf(run, false, state); status != 0)
        return status;
    return runBackups(*state, run.line.has("--json"), run.out, run.err);
}

// The only verb here that replaces stateOf's exit status instead of passing it on.
int runDiffVerb(const Invocation &run)
{
    std::optional<StartupState> state;
    // For diff any trouble is 2: its 1 says that the lists differ.
    if (stateOf(run, false, state) != 0)
        return 2;
    // BACKUP may be left out; nullopt then stands for the .bak beside the list.
    const std::vector<std::string> &words = run.line.operands;
    return runDiff(*state, words.empty() ? std::nullopt : std::optional(words[0]), run.line.has("--json"), run.out,
                   run.err);
}

// Asks for the list as a writer, even with --dry-run, so a dry run is refused wherever the real
// restore would be.
int runRestoreVerb(const Invocation &run)
{
    std::optional<StartupState> state;
    if (const int status = stateOf(run, true, state); status != 0)
        return status;
    // BACKUP is read without a check, so the command line must already be known to hold it. The
    // braces fill the request by position: BACKUP, repair, dry run, force. The last three are all
    // bools, so two of them swapped would still compile.
    return runRestore(*state,
                      {run.line.operands[0], run.line.has("--repair"), run.line.has("--dry-run"), run.line.has("--force")},
                      run.out, run.err);
}

// Prints to standard output and returns 0 in each case. Without an operand, or with a word that
// names no verb, it falls back to the whole page.
int runHelpVerb(const Invocation &run)
{
    const Verb *verb = run.line.operands.empty() ? nullptr : verbNamed(run.line.operands[0]);
    run.out << (verb ? verbHelp(*verb) : helpPage());
    return 0;
}

// ---- The rows -------------------------------------------------------------

const std::string SelectorText =
    "SELECTOR is --name NAME (as written), --path PATH (compared as add compares it) or --index N (the position "
    "list shows). A selector that matches no block, or several without --all, is exit status 1 and changes "
    "nothing.";

// These shared paragraphs are std::string rather than string_view because some rows join them to a
// literal with +. They are built at program start, so no static initialiser in another source file
// may ask a row for its text.
const std::string BlockListText =
    "It works on the list the editor would open (the one where names; with -d the dll.xml), on --file FILE or on "
    "--sim ID's, and takes the mode (the block's shape) as the editor does: -d, or a FILE called dll.xml.";

// Shared by the six edit verbs. The 30 s and the 5 times are plain words here, so a change of
// those limits has to be made in this text too.
const std::string WritesText =
    "It writes as the editor saves: the backup, the check that no other program changed the list meanwhile, the "
    "atomic save; a failure leaves the list and everything beside it as it was. Pellugo's writers of one list take "
    "turns: one that finds the list being written says so on standard error and waits (at most 30 s, then exit "
    "status 1); one that finds it changed by another program reads it again and makes its change again (at most 5 "
    "times, then exit status 1). A damaged list is refused (exit status 2) unless --repair is given. On Linux "
    "without any Wine prefix the editor would open the working folder's list, which no simulator reads: it is "
    "then not written (exit status 2); name the list with --file FILE or --sim ID.";

// Goes with each verb that can take a --path, whether as the block's new value or as a selector.
const std::string PathText =
    "On Linux a PATH that starts with / is a file of this host, written in its Windows form through the Wine "
    "prefix as the editor's browse button writes it; other PATHs, and every PATH on Windows, are taken as given.";

// The counterpart of BlockListText for backups, diff and restore; it adds how a bare BACKUP name
// is resolved.
const std::string BackupListText =
    "It works on the list the add-on block verbs work on: the one where names, --file FILE or --sim ID's. A "
    "BACKUP given by its name alone is the copy of that name beside the list; one with a folder is as given.";

// "first\nsecond\n..." from paragraphs.
std::string paragraphs(std::initializer_list<std::string_view> parts)
{
    // One string of the right size, no copy of each paragraph.
    std::size_t size = parts.size();
    // The size starts at one per part, for the line breaks, which is one more than needed: "ab"
    // and "cde" reserve 2 + 5 = 7 characters for the 6 of the joined text.
    for (const std::string_view part : parts)
        size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) {
        // Puts the break between paragraphs only, so the result has no line break at its end.
        // verbHelp and manPage read it back line by line, one line per paragraph.
        if (!text.empty())
            text += '\n';
        // The characters have to be copied: some parts are views of temporaries, such as
        // SelectorText joined to a sentence, which are gone once the caller's return statement is
        // done.
        text += part;
    }
    return text;
}

// Built on the first call and kept until the program ends, so references and pointers to its rows
// stay valid. Each row gives name, kind, summary, usage lines, text and run function in that
// order. The text is a function, so the long paragraphs are put together only when help is asked
// for and not on each run.
const std::vector<Verb> &verbTable()
{
    // The order of the rows is the order of the commands on the help page and in the man page. A
    // usage line that starts with blanks continues the one before it, and a line of the text that
    // starts with two blanks is printed unwrapped.
    static const std::vector<Verb> rows{
        {"dump", VerbKind::File, "Print a list as the editor reads it, one line per item", {"dump FILE"},
         [] { return std::string(
             "Print the launch list as the editor reads it: the header line, then one line per item: index, depth, "
             "name, value, separated by tabs (\\\\, \\t, \\r, \\n escaped). Writes nothing."); },
         runDumpVerb},
        {"where", VerbKind::Where, "Show where this host keeps the launch lists",
         {"where [--json]", "where --all [--json]"},
         [] { return paragraphs({
             "Show where this host keeps the launch list: the mode, the Wine prefix, the settings folder, the "
             "launch file and whether it exists, the browse folder and the language; then what named the Wine "
             "prefix and, when it was searched for, each Steam library, each candidate prefix and the one chosen. "
             "With -d the dll.xml launch file instead of exe.xml. Exit status 1 when WINEPREFIX or "
             "STEAM_COMPAT_DATA_PATH names no Wine prefix.",
             "--all: every known simulator location on this host, one line each, fields separated by tabs:",
             "  SYSTEM ID folder yes|no exe.xml yes|no|- dll.xml yes|no|- WINDOWS-FOLDER HOST-FOLDER",
             "SYSTEM is \"windows\" or the Wine prefix (WINEPREFIX when set, ~/.wine, every Proton prefix); \"-\" "
             "marks a list the simulator does not read, or a folder the registry does not name. The IDs are those "
             "--sim takes.",
             "--json: the same facts as one JSON object; with --all an array of one object per location and "
             "system.",
         }); },
         runWhereVerb},
        {"rewrite", VerbKind::File, "Save a list again in the editor's layout", {"rewrite FILE [OUT]"},
         [] { return std::string(
             "Load FILE as the editor does at start and save it in the editor's layout to OUT, or back to FILE (then "
             "its backup, with .bak in place of the extension, is written beside it); OUT - writes it to standard "
             "output instead. FILE itself changes only when it is OUT. An unreadable FILE is left alone."); },
         runRewriteVerb},
        {"check", VerbKind::File, "Say why a list does not load or an add-on does not start",
         {"check [--json] [FILE]"},
         [] { return paragraphs({
             "Say what is wrong with FILE, or without it with the list the editor would open (the one where "
             "names; with -d the dll.xml), one finding per line as FILE:LINE:COLUMN: error|warning|note: text. "
             "Errors stop the list from loading. Warnings say why an add-on does not start, at its block: no Path; "
             "a program that does not exist (looked for in the Wine prefix on Linux); a folder, a script or "
             "document, or a file that is no Windows program; a library in exe.xml or a program in dll.xml; a "
             "library of the wrong bits for the simulator; the same program twice, or a switched-off copy beside "
             "the one that is on; quotes or blanks around the Path; a block written in another letter case than "
             "<Launch.Addon>; a whole file that is no launch list; a dll.xml the simulator does not read. Also "
             "on/off values other than True and False and a root other than SimBase.Document.",
             "Only the first bytes of each program are read; nothing is run. The simulator is the one --sim names, "
             "or the one whose settings folder holds FILE; a Path that is not a full path is looked for in that "
             "simulator's folder when the registry names it, else a note says it was not. FILE is a dll.xml with "
             "-d or when it is called dll.xml.",
             "--json: one object with file and findings, each with line, column, kind, text, and for a block's "
             "finding its rule (program-missing, wrong-architecture, ...), its block (the position list shows) "
             "and that block's name.",
             "Writes nothing. Exit status 0: no errors or warnings, 1: warnings only, 2: errors.",
         }); },
         runCheckVerb},
        {"repair", VerbKind::File, "Repair a list that does not load", {"repair FILE [OUT]"},
         [] { return std::string(
             "Repair a list that does not load: print each repair as FILE:LINE:COLUMN: repaired: text and write the "
             "recovered list to OUT, or to FILE after keeping the damaged original beside it as FILE.unreadable. OUT - "
             "writes the list to standard output and the repairs to standard error. A list that loads is left alone. "
             "Exit status 2 when nothing could be recovered."); },
         runRepairVerb},
        {"list", VerbKind::Block, "Show the add-on blocks of the list", {"list [--json]"},
         [] { return paragraphs({
             "One line per add-on block, fields separated by tabs and escaped as dump escapes them: its position "
             "from 1, Disabled, Name, Path.",
             "--json: one object with file, mode, type, version, header (the header's elements) and addons: per "
             "block index, disabled, name, path and elements, every element in order as element and value.",
             "Writes nothing. " + BlockListText,
         }); },
         runListVerb},
        {"status", VerbKind::Block, "Show which programs of the list run, and who started them",
         {"status [--json]"},
         [] { return paragraphs({
             "What the simulator actually started. First a line",
             "  simulator PROGRAMS runs|does not run [process ID since TIME]",
             "then one line per add-on block, fields separated by tabs: its position, Name, Path, and for exe.xml "
             "runs with one field per process of its program (its id, its start, whether it started before or "
             "after the simulator and whether the simulator started it), or does not run; for dll.xml whether the "
             "simulator's process has the library loaded.",
             "A program is the block's when its full path is the Path (compared as add compares Paths); a Path "
             "that is not a full path matches the end of one. The simulator is --sim's, or the one whose list it "
             "is, else any known one; its program names are in the simulators' table (fsx.exe, Prepar3D.exe, "
             "FlightSimulator.exe, FlightSimulator2024.exe). On Linux only the processes of the list's own Wine "
             "prefix count (their WINEPREFIX, else ~/.wine), read from /proc; other users' processes are skipped "
             "and counted on standard error.",
             "--json: one object with file, mode, prefix, unreadable, simulator (programs, running, process, "
             "program, started) and addons: per block index, name, path (and program, for a starter block) and "
             "running with processes (process, started, afterSimulator, startedBySimulator), or loaded. Times in "
             "local time, in JSON UTC. A starter block is its program's: the line shows the program, whose "
             "processes are looked for, and one the starter started is started by the simulator when the "
             "simulator started the starter.",
             "Only looks: nothing is started, stopped or written. Exit status 2 when it cannot look. "
                 + BlockListText,
         }); },
         runStatusVerb},
        {"add", VerbKind::Block, "Add an add-on block, or the blocks of a copied text",
         {"add --name NAME --path PATH [--args ARGS] [--disabled] [--manual-load]",
          "    [--new-console | --no-new-console] [--dll-start NAME --dll-stop NAME]",
          "    [--wait SECONDS] [--after NAME] [--sim-folder] [--close-with-simulator]",
          "    [--minimized] [--once]",
          "add --block FILE"},
         [] { return paragraphs({
             "Append an add-on block as New AddOn builds one for the mode, with these values (enabled unless "
             "--disabled). When a block has the same Path (letter case, / and \\, doubled separators, . and .. as "
             "Windows resolves them), that block is updated in place instead: only what the command names changes (Name, Path and the values its options give; "
             "without --disabled or --manual-load those stay as they are), everything else it holds stays, and add "
             "says which elements changed. So a second add changes nothing. A list that is not there is created.",
             "exe.xml: with any of --wait, --after, --sim-folder, --close-with-simulator, --minimized and --once "
             "the block is a starter block, as start-options makes one. A starter block that starts PATH is "
             "PATH's block: add updates it and keeps its start options unless others are given.",
             "With --block FILE: add the add-on blocks of a text copied from an add-on's instructions, FILE or - "
             "for standard input: each <Launch.Addon> block in it, with any prose around it, or the blocks of a "
             "whole list. A block with the same Path as one of the list is merged into that one, its values set "
             "and the others kept, so a second run changes nothing; any other is added as written. It says per "
             "block whether it was added, updated or unchanged, and warns on standard error about a block that is "
             "not well-formed (skipped) and an element the mode's blocks do not hold (kept). A text without any "
             "add-on block is exit status 2.",
             PathText,
             BlockListText,
             WritesText,
         }); },
         runEditVerb},
        {"remove", VerbKind::Block, "Remove an add-on block", {"remove SELECTOR [--all]"},
         [] {
             // The verbs that pick a block share these closing parts in the same order, so a rule
             // reworded in one constant changes in each of their texts.
             return paragraphs(
                 {"Remove the add-on block SELECTOR picks.", SelectorText, PathText, BlockListText, WritesText});
         },
         runEditVerb},
        {"enable", VerbKind::Block, "Switch an add-on block on (Disabled False)", {"enable SELECTOR [--all]"},
         [] {
             // The sense is turned round: the element says Disabled, so switching a block on
             // writes False.
             return paragraphs({"Set the Disabled of the add-on block SELECTOR picks to False.", SelectorText,
                                PathText, BlockListText, WritesText});
         },
         runEditVerb},
        {"disable", VerbKind::Block, "Switch an add-on block off (Disabled True)", {"disable SELECTOR [--all]"},
         [] {
             return paragraphs({"Set the Disabled of the add-on block SELECTOR picks to True.", SelectorText,
                                PathText, BlockListText, WritesText});
         },
         runEditVerb},
        {"set", VerbKind::Block, "Set one element of an add-on block", {"set SELECTOR [--all] ELEMENT VALUE"},
         [] {
             // Adjacent literals form one paragraph; a comma between two of these lines would
             // split it in two.
             return paragraphs({"Set the ELEMENT (Disabled, ManualLoad, Name, Path, CommandLine, NewConsole, "
                                "DLLStartName, DLLStopName, as the mode's blocks hold them) of the add-on block "
                                "SELECTOR picks to VALUE; on/off elements take True or False. A VALUE that starts "
                                "with - follows --.",
                                SelectorText, PathText, BlockListText, WritesText});
         },
         runEditVerb},
        {"start-options", VerbKind::Block, "Start an exe.xml block's program through the starter, or directly",
         {"start-options SELECTOR [--all] [--wait SECONDS] [--after NAME]",
          "    [--sim-folder] [--close-with-simulator] [--minimized] [--once]",
          "start-options SELECTOR [--all] --plain"},
         [] { return paragraphs({
             "Make the exe.xml block SELECTOR picks a starter block: its Path becomes Pellugo's starter, "
             "pellugo-start.exe in the Local AppData folder of the user whose list it is (on Linux in that Wine "
             "prefix), and its CommandLine the start options given (only those: the others are off), \"--\", the "
             "program and its arguments as they were. A starter block's start options are replaced; a block "
             "written as cmd.exe /C START ... program becomes a starter block of that program, given no start options "
             "those that start it alike (--sim-folder without START's /D, --minimized for /MIN). The starter is "
             "copied there first when it is missing or older than Pellugo's own.",
             "--plain: make the block plain again, its Path the program and its CommandLine the program's "
             "arguments.",
             "The starter never shows a window; what it did goes to %LOCALAPPDATA%\\Pellugo\\starts.log.",
             SelectorText + " A --path matches a starter block by its program too.",
             PathText,
             BlockListText,
             WritesText,
         }); },
         runEditVerb},
        {"backups", VerbKind::Backup, "Show the copies Pellugo keeps of the list", {"backups [--json]"},
         [] { return paragraphs({
             "One line per copy Pellugo keeps of the list, newest first, fields separated by tabs: its kind "
             "(backup: the .bak; dated: an earlier .bak; unreadable and changed: the versions kept when a list "
             "could not be read or another program changed it), when it was written (local time), how many add-on "
             "blocks it holds (of a damaged copy: how many can be recovered), its path.",
             "--json: one object with file and backups, each with kind, path, time (UTC), loads, blocks and "
             "problem.",
             "Writes nothing. " + BackupListText,
         }); },
         runBackupsVerb},
        {"diff", VerbKind::Backup, "Show what changed since a backup", {"diff [BACKUP] [--json]"},
         [] { return paragraphs({
             "What changed from BACKUP (the .bak unless given) to the list, one line per difference: the header's "
             "Type, version and elements, add-on blocks removed and added, elements changed, added or removed in "
             "a block, blocks moved. A block is the same block when its Path is (compared as add compares it), a "
             "block without a Path when its Name is; blocks with one Path pair in order. A damaged side is "
             "compared as repair recovers it, said on standard error.",
             "--json: one object with backup, file, backupRecovered, fileRecovered, header, removed, added, "
             "changed and moved.",
             "Writes nothing. Exit status 0: the same, 1: different or a side damaged, 2: a side that cannot be "
             "read. "
                 + BackupListText,
         }); },
         runDiffVerb},
        {"restore", VerbKind::Backup, "Make the list hold a backup again",
         {"restore BACKUP [--repair] [--dry-run] [--force]"},
         [] { return paragraphs({
             "Make the list hold what BACKUP holds, byte for byte. The version it replaces is kept first: as the "
             ".bak (the older .bak going to the dated copies), so that restore of the .bak undoes a restore, or, "
             "when it does not load, as FILE.unreadable. A damaged BACKUP is refused (exit status 2) unless "
             "--repair is given: then what repair recovers from it is written in the editor's layout. A list that "
             "is not there is created. A copy of another kind of file (a SimConnect.xml, a dll.xml for exe.xml "
             "or the other way round) is refused (exit status 2) unless --force is given. It writes as the add-on "
             "block verbs do, under the writers' lock.",
             BackupListText,
         }); },
         runRestoreVerb},
        {"help", VerbKind::Help, "Show this page, or a command's full text", {"help [COMMAND]"},
         [] { return std::string(
             "Without COMMAND the page pellugo-cli --help shows; with it, the command's full text, as pellugo-cli "
             "COMMAND --help shows it."); },
         runHelpVerb},
    };
    return rows;
}

// ---- The help ---------------------------------------------------------------

constexpr std::size_t Width = 79;
constexpr std::size_t Column = 26;  // where the second column of a table starts

// `text` wrapped to Width, every line after `first` starting with `indent`
// blanks; `first` is what the first line starts with.
std::string wrapped(std::string_view text, const std::string &first, std::size_t indent)
{
    // The first line's start is taken as it is, neither wrapped nor shortened, and it counts
    // towards the width.
    std::string out = first;
    // Counts bytes, which equal screen columns as long as the text is ASCII.
    std::size_t lineLength = first.size();
    // True also when first is not empty: first brings its own padding, so no blank goes before the
    // first word.
    bool lineEmpty = true;
    // Reading word by word turns each run of blanks and line breaks into one blank. Text whose
    // spacing matters must therefore not pass through here.
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        // The 1 is the blank before the word. With 75 columns used, a word of 3 gives 75 + 1 + 3 =
        // 79 and still fits; one of 4 gives 80 and moves to the next line. A word longer than a
        // whole line is not cut: it gets a line of its own and runs over.
        if (!lineEmpty && lineLength + 1 + word.size() > Width) {
            out += '\n' + std::string(indent, ' ');
            lineLength = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        lineEmpty = false;
    }
    // Ends with one line break even for an empty text, so callers add a break only where they want
    // a blank line.
    return out + '\n';
}

// A table row: `left` at two blanks, `right` from Column, wrapped below it.
std::string tableRow(const std::string &left, std::string_view right)
{
    std::string first = "  " + left;
    // Keeps at least one blank between the two columns. A left side of 23 characters makes 25 with
    // its indent and gets one blank up to column 26; one of 24 makes 26, so it stands alone and
    // the right side starts on the next line.
    if (first.size() + 1 > Column)
        return first + '\n' + wrapped(right, std::string(Column, ' '), Column);
    // Only ever pads: the test above has sent away anything that resize would cut.
    first.resize(Column, ' ');
    return wrapped(right, first, Column);
}

// The options `verb` takes, as OptionUse names them.
std::vector<const OptionUse *> optionsOf(const Verb &verb)
{
    // The pointers lead into the table of optionUses(), so that table has to outlive the result.
    std::vector<const OptionUse *> options;
    for (const OptionUse &use : optionUses()) {
        // The link between a verb and its options is the name alone. A verb renamed in the table
        // but not in optionUses() loses its options in its help without any error.
        if (std::find(use.commands.begin(), use.commands.end(), verb.name) != use.commands.end())
            options.push_back(&use);
    }
    return options;
}

// Joins the option and its value's placeholder, as in --file FILE; an option without a value
// stands alone, with no blank after it.
std::string optionLabel(const OptionUse &use)
{
    return std::string(use.option) + (use.value.empty() ? "" : " " + std::string(use.value));
}

// Printed both by verbHelp, wrapped beside -d, and by manPage as roff, so it must stay plain text
// without layout of its own.
constexpr std::string_view DllText =
    "dll mode: the dll.xml and its blocks instead of exe.xml's. dump, rewrite and repair read and write the FILE "
    "they are given, exe.xml or dll.xml alike: for them -d changes nothing, unless --sim names the list.";
constexpr std::string_view FilesText =
    "FILE and OUT are regular files or links to one; a folder, a device or a pipe is refused at once. A file named "
    "- is given as ./-. The values of options and set's VALUE are UTF-8 text without control characters: a tab or "
    "a line break in one is a wrong command line.";
constexpr std::string_view ExitText =
    "Exit status: 0 done, 1 failed or nothing matched, 2 unreadable or damaged file or wrong command line. Every "
    "message names the file.";

} // namespace

// Gives out the same vector verbNamed searches, so a row's address is the same whichever way it
// was found.
const std::vector<Verb> &verbs()
{
    return verbTable();
}

// Compares the whole name with its letter case, so neither DUMP nor an abbreviation is found; the
// answer is then a null pointer, which the callers have to test.
const Verb *verbNamed(std::string_view name)
{
    const std::vector<Verb> &rows = verbTable();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Verb &verb) { return verb.name == name; });
    // The address of a row in the static table, valid for the rest of the program.
    return found == rows.end() ? nullptr : &*found;
}

// The commands come from the table, but the common options are written out by hand: an option
// added to optionUses() appears in its commands' help and in the man page, and here only when a
// line is added.
std::string helpPage()
{
    // Already broken into lines by hand, because these strings do not go through wrapped; keep
    // them within Width.
    std::string page = "Usage: pellugo-cli [-d] [--] COMMAND ...\n"
                       "\n"
                       "Reads, checks and changes a flight simulator's add-on launch lists (exe.xml and\n"
                       "dll.xml) as the Pellugo editor does, for scripts and installers.\n"
                       "\n"
                       "Commands:\n";
    for (const Verb &verb : verbTable())
        page += tableRow(std::string(verb.name), verb.summary);
    page += "\nCommon options:\n";
    page += tableRow("-d", "dll mode: dll.xml instead of exe.xml");
    page += tableRow("--file FILE", "the list to work on, instead of the one the editor would open");
    page += tableRow("--sim ID", "the list of the known simulator ID (see where --all)");
    page += tableRow("--json", "print JSON");
    page += tableRow("--", "end of the options");
    page += tableRow("-h, --help", "show this page; COMMAND --help shows the command's");
    page += tableRow("--version", "show the version");
    page += "\n";
    // An empty start and no indent make wrapped lay out a plain paragraph.
    page += wrapped("Run pellugo-cli help COMMAND (or pellugo-cli COMMAND --help) for what a command does, its "
                    "options and its exit status; man pellugo-cli gives every command's text.",
                    "", 0);
    page += '\n' + wrapped(ExitText, "", 0);
    return page;
}

// Puts the text together from top to bottom: the usage lines, the verb's paragraphs, its options,
// then the notes shared by several verbs.
std::string verbHelp(const Verb &verb)
{
    std::string help;
    // Its length also sets the indent of continued usage lines below.
    const std::string command = "pellugo-cli [-d] ";
    for (std::size_t at = 0; at < verb.usage.size(); ++at) {
        // A continued line loses its own blanks and gets 7 for "Usage: " plus 17 for the command,
        // 24 in all, which puts it under the verb's name. It must hold something besides blanks:
        // for a line of blanks alone find_first_not_of finds nothing and substr throws.
        const std::string_view usage = verb.usage[at];
        // A line that starts with blanks goes on the one before it.
        if (usage.starts_with(' '))
            help += std::string(7 + command.size(), ' ') + std::string(usage.substr(usage.find_first_not_of(' ')));
        else
            help += (at == 0 ? "Usage: " : "       ") + command + std::string(usage);
        help += '\n';
    }
    help += '\n';
    // Paragraphs apart; a line kept as it is goes with the ones around it.
    std::istringstream lines(verb.text());
    // Starts as true because the blank line above the first paragraph has just been written.
    bool keptBefore = true;
    for (std::string line; std::getline(lines, line);) {
        // Two leading blanks mark a line whose spacing counts, such as the column layout in the
        // text of where --all.
        const bool kept = line.starts_with("  ");
        // Only two wrapped paragraphs in a row get a blank line between them. In the text of
        // status the sample line "simulator PROGRAMS ..." thus stays close to the sentence before
        // it and the one after it.
        if (!kept && !keptBefore)
            help += '\n';
        help += kept ? line + '\n' : wrapped(line, "", 0);
        // A paragraph that ends in a colon counts as kept too, so what it announces follows
        // without a blank line even when that is wrapped.
        keptBefore = kept || line.ends_with(':');
    }
    const std::vector<const OptionUse *> options = optionsOf(verb);
    help += "\nOptions:\n";
    // Written by hand for each verb but help, which works on no list.
    if (verb.kind != VerbKind::Help)
        help += tableRow("-d", DllText);
    for (const OptionUse *use : options)
        help += tableRow(optionLabel(*use), use->what);
    help += tableRow("--", "End of the options: what follows is a word even when it starts with -.");
    help += tableRow("-h, --help", "Show this text.");
    // Left out for where and help, which take no FILE and no OUT.
    if (verb.kind == VerbKind::File || verb.kind == VerbKind::Block || verb.kind == VerbKind::Backup)
        help += '\n' + wrapped(FilesText, "", 0);
    help += '\n' + wrapped(ExitText, "", 0);
    return help;
}

// Names the command in its answer only when the table holds it, so a mistyped word is not repeated
// in a hint that would not work. An unknown or empty word, and help itself, lead to the general
// page.
std::string helpPointer(std::string_view command)
{
    if (const Verb *verb = verbNamed(command); verb && verb->kind != VerbKind::Help)
        return "For more, run pellugo-cli " + std::string(command) + " --help.";
    return "For the commands, run pellugo-cli --help.";
}

namespace {

// `text` as roff: backslashes doubled, a line that starts with . or ' kept
// from being a request.
std::string roff(std::string_view text)
{
    std::string out;
    // True at the start of the text as well, since most callers put the result at the start of a
    // line.
    bool lineStart = true;
    for (const char c : text) {
        // The mark \& prints nothing, but it keeps the dot or quote from being the first
        // character, where roff would read the line as a request and drop it from the page.
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        // A backslash goes out as \e, which roff prints as its escape character: the \t in the
        // text of dump becomes \et. A hyphen goes out as \- so that options show a plain minus
        // that can be copied into a shell.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        // Set after the character is written, so it tells the next round whether a line break came
        // just before.
        lineStart = c == '\n';
    }
    return out;
}

} // namespace

// Writes the same rows and shared texts as the help, as roff source. The version is put between
// quotes unescaped, so it must hold no quote, backslash or line break.
std::string manPage(std::string_view version)
{
    std::string page = ".TH PELLUGO-CLI 1 \"\" \"pellugo-cli " + std::string(version) + "\" \"User Commands\"\n";
    // Strings that hold requests must not go through roff(), which would turn their leading dot
    // into printed text; their hyphens are therefore escaped by hand.
    page += ".SH NAME\npellugo\\-cli \\- check, repair and change a flight simulator's add-on launch lists\n";
    page += ".SH SYNOPSIS\n.B pellugo\\-cli\n[\\-d] [\\-\\-] COMMAND ...\n";
    page += ".SH DESCRIPTION\n" + roff("pellugo-cli reads, checks and changes a flight simulator's add-on launch "
                                       "lists (exe.xml and dll.xml) as the Pellugo editor does, for scripts and "
                                       "installers.")
            + "\n";
    page += ".SH COMMANDS\n";
    // Each row needs at least one usage line, because the first one becomes the heading of its
    // subsection.
    for (const Verb &verb : verbTable()) {
        page += ".SS " + roff(std::string(verb.usage.front())) + "\n";
        // Each further usage line gets a break before it, else roff would fill it into the line
        // above. Continued lines keep their leading blanks here, which roff shows as an indent.
        for (std::size_t at = 1; at < verb.usage.size(); ++at)
            page += ".br\n" + roff(std::string(verb.usage[at])) + "\n";
        page += ".PP\n";
        std::istringstream lines(verb.text());
        for (std::string line; std::getline(lines, line);) {
            // The two blanks are only the mark and are cut off; .IP does the indenting instead.
            // The pair .nf and .fi turns filling off and on again around the line so its spacing
            // stays, and .PP returns to the normal margin.
            if (line.starts_with("  "))
                page += ".IP\n.nf\n" + roff(line.substr(2)) + "\n.fi\n.PP\n";
            else
                page += roff(line) + "\n.PP\n";
        }
    }
    page += ".SH OPTIONS\n";
    page += ".TP\n.B \\-d\n" + roff(DllText) + "\n";
    // Lists each option once for all commands, unlike verbHelp, so the names of the commands that
    // take it follow in brackets.
    for (const OptionUse &use : optionUses())
        page += ".TP\n.B " + roff(optionLabel(use)) + "\n" + roff(use.what) + " (" +
                roff([&] {
                    // Joins the names with a comma before each one but the first.
                    std::string names;
                    for (const std::string_view command : use.commands)
                        names += (names.empty() ? "" : ", ") + std::string(command);
                    return names;
                }()) +
                ")\n";
    // These last three entries do not come from optionUses(). Their wording also stands in
    // helpPage, and partly in verbHelp, so a change has to be made in each place.
    page += ".TP\n.B \\-\\-\nEnd of the options: what follows is a word even when it starts with \\-.\n";
    page += ".TP\n.B \\-h, \\-\\-help\nShow the help page; after a command, the command's text.\n";
    page += ".TP\n.B \\-\\-version\nShow the version.\n";
    // The same constants verbHelp prints, here filled by roff instead of wrapped.
    page += ".SH FILES AND VALUES\n" + roff(FilesText) + "\n";
    page += ".SH EXIT STATUS\n" + roff(ExitText) + "\n";
    return page;
}

} // namespace pellugo
