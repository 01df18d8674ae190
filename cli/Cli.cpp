#include "cli/Cli.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <ostream>
#include <stdexcept>

#include "cli/Edit.h"
#include "cli/ListFile.h"
#include "cli/Verbs.h"
#include "cli/Where.h"
#include "document/EntryTree.h"
#include "document/Load.h"
#include "document/Utf8.h"
#include "startup/ListSession.h"
#include "startup/Paths.h"
#include "startup/SimulatorLists.h"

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
    "                      FILE:LINE:COLUMN: error|warning: text. Errors stop the\n"
    "                      list from loading; warnings name add-on blocks with the\n"
    "                      same Path, programs that do not exist (looked for in the\n"
    "                      Wine prefix on Linux), on/off values other than True\n"
    "                      and False, and a root other than SimBase.Document.\n"
    "                      Writes nothing. Exit status 0: no findings, 1: warnings\n"
    "                      only, 2: errors.\n"
    "  repair FILE [OUT]   Repair a list that does not load: print each repair as\n"
    "                      FILE:LINE:COLUMN: repaired: text and write the recovered\n"
    "                      list to OUT, or to FILE after keeping the damaged\n"
    "                      original beside it as FILE.unreadable. OUT - writes the\n"
    "                      list to standard output and the repairs to standard\n"
    "                      error. A list that loads is left alone. Exit status 2\n"
    "                      when nothing could be recovered.\n"
    "  where --json        The same facts as one JSON object; where --all --json:\n"
    "                      an array of one object per location and system.\n"
    "  check --json FILE   The findings as one JSON object.\n"
    "\n"
    "Add-on blocks, for installers and scripts. These work on the list the editor\n"
    "would open (the one where names; with -d the dll.xml), on --file FILE or on\n"
    "--sim ID's, and take the mode (the block's shape) as the editor does: -d,\n"
    "or a FILE called dll.xml.\n"
    "  list [--json]       One line per add-on block, fields separated by tabs and\n"
    "                      escaped as dump escapes them: its position from 1,\n"
    "                      Disabled, Name, Path. --json: one object with file,\n"
    "                      mode, type, version, header (the header's elements)\n"
    "                      and addons: per block index, disabled, name, path and\n"
    "                      elements, every element in order as element and value.\n"
    "                      Writes nothing.\n"
    "  add --name NAME --path PATH [--args ARGS] [--disabled] [--manual-load] ...\n"
    "                      Append an add-on block as New AddOn builds one for the\n"
    "                      mode, with these values (enabled unless --disabled);\n"
    "                      see the options below. When a block has the same Path\n"
    "                      (letter case, / and \\ alike), that block is updated\n"
    "                      in place instead, so a second add changes nothing. A\n"
    "                      list that is not there is created.\n"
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
    "  list as it was. A damaged list is refused (exit status 2) unless --repair\n"
    "  is given.\n"
    "\n"
    "FILE and OUT are regular files or links to one; a folder, a device or a pipe\n"
    "is refused at once. A file named - is given as ./-.\n"
    "\n"
    "Options:\n"
    "  -d                  dll mode. where then shows the dll.xml launch file\n"
    "                      instead of exe.xml, and the add-on block verbs work on\n"
    "                      dll.xml's blocks. dump, rewrite, check and repair\n"
    "                      read and write the FILE they are given, exe.xml or\n"
    "                      dll.xml alike: for them -d changes nothing, unless\n"
    "                      --sim names the list.\n"
    "  --sim ID            Instead of FILE or --file: the exe.xml (with -d the\n"
    "                      dll.xml) of the known simulator location ID, in the\n"
    "                      Wine prefix where chooses. IDs: fsx, fsx-se, p3d4,\n"
    "                      p3d5, p3d6, msfs2020, msfs2020-store, msfs2024,\n"
    "                      msfs2024-store.\n"
    "                      Exit status 2 for an unknown ID or a list that\n"
    "                      simulator does not read.\n"
    "  --file FILE         The list for list, add, remove, enable, disable and set.\n"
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
    "  --all               For where, see above; for remove, enable, disable and\n"
    "                      set: every block the selector matches.\n"
    "  --dry-run           add, remove, enable, disable, set: write the list that\n"
    "                      would be saved to standard output, and what would be\n"
    "                      done to standard error; nothing is written to disk.\n"
    "  --repair            add, remove, enable, disable, set: repair a damaged list\n"
    "                      first, as repair does (the original is kept as\n"
    "                      FILE.unreadable), then change it.\n"
    "  --json              where, check and list: print JSON (UTF-8).\n"
    "  --                  End of the options: what follows is a command, a FILE\n"
    "                      or an OUT even when it starts with -.\n"
    "  --help              Show this text.\n"
    "\n"
    "Exit status: 0 done, 1 failed or nothing matched, 2 unreadable or damaged file\n"
    "or wrong command line. Every message names the file.\n";

// The list `--sim id` names, in the prefix start-up chooses, into `list`.
// Returns 0, or 2 after saying why there is none.
int simulatorList(const std::string &id, bool dllMode, const Environment &env, std::optional<fs::path> &list,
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
    list = simulatorListOf(openHostSystem(env, mode), *location, mode, errors);
    for (const std::string &error : errors)
        err << "pellugo-cli: " << error << '\n';
    if (!list) {
        err << "pellugo-cli: the registry names no "
            << (location->base == UserFolder::AppData ? "AppData" : "Local AppData") << " folder, so "
            << location->id << " has no list\n";
        return 2;
    }
    return 0;
}

// Every option, and the commands that take it.
struct OptionUse {
    std::string_view option;
    std::vector<std::string_view> commands;
};

const std::vector<OptionUse> &optionUses()
{
    static const std::vector<std::string_view> listVerbs{"list", "add", "remove", "enable", "disable", "set"};
    static const std::vector<std::string_view> changers{"add", "remove", "enable", "disable", "set"};
    static const std::vector<std::string_view> selectors{"remove", "enable", "disable", "set"};
    static const std::vector<std::string_view> addOnly{"add"};
    static const std::vector<OptionUse> uses{
        {"--all", {"where", "remove", "enable", "disable", "set"}},
        {"--json", {"where", "check", "list"}},
        {"--sim", {"dump", "rewrite", "check", "repair", "list", "add", "remove", "enable", "disable", "set"}},
        {"--file", listVerbs},
        {"--dry-run", changers},
        {"--repair", changers},
        {"--name", changers},
        {"--path", changers},
        {"--index", selectors},
        {"--args", addOnly},
        {"--disabled", addOnly},
        {"--manual-load", addOnly},
        {"--new-console", addOnly},
        {"--no-new-console", addOnly},
        {"--dll-start", addOnly},
        {"--dll-stop", addOnly},
    };
    return uses;
}

// "a, b and c"
std::string listed(const std::vector<std::string_view> &words)
{
    std::string text;
    for (std::size_t at = 0; at < words.size(); ++at)
        text += (at == 0 ? "" : at + 1 == words.size() ? " and " : ", ") + std::string(words[at]);
    return text;
}

// The options of one command line.
struct Options {
    bool dllMode = false;
    std::set<std::string, std::less<>> given;  // every option named, to check that the command takes it
    std::map<std::string, std::string, std::less<>> values;  // the options that take a value
    bool has(std::string_view option) const { return given.find(option) != given.end(); }
    std::optional<std::string> value(std::string_view option) const
    {
        const auto found = values.find(option);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

// The list the editor would open: FILE from --file, the list --sim names or
// the settings folder's, as start-up settles it. Returns 0, or the exit
// status after saying why there is none: as where, 1 when a variable names
// a folder that is no Wine prefix.
int listToEdit(const Options &options, const Environment &env, std::optional<StartupState> &state,
               std::ostream &err)
{
    std::vector<std::string> args;
    if (options.dllMode)
        args.push_back("-d");
    const bool named = options.has("--file") || options.has("--sim");
    if (std::optional<std::string> file = options.value("--file")) {
        // Start-up takes a FILE called -d or --sim for an option.
        if (file->starts_with('-'))
            file = "./" + *file;
        args.push_back(*file);
    } else if (const std::optional<std::string> id = options.value("--sim")) {
        std::optional<fs::path> list;
        if (const int status = simulatorList(*id, options.dllMode, env, list, err); status != 0)
            return status;
        args.push_back(pathText(*list));
    }
    state = runStartup(args, env);
    // Where start-up looked for the designed list matters only for that list.
    return named ? 0 : reportStartup(*state, err);
}

} // namespace

int runCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
           const Environment &env)
{
    const auto wrong = [&](const std::string &why) {
        err << "pellugo-cli: " << why << "\n\n" << Usage;
        return 2;
    };
    // The options that take a value, and what they call it.
    static const std::map<std::string, std::string, std::less<>> withValue{
        {"--sim", "an ID"},      {"--file", "a FILE"}, {"--name", "a NAME"},      {"--path", "a PATH"},
        {"--index", "a number"}, {"--args", "ARGS"},   {"--dll-start", "a NAME"}, {"--dll-stop", "a NAME"}};
    Options options;
    bool optionsEnded = false;
    std::vector<std::string> words;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string &arg = args[at];
        // "-" alone is standard output, not an option.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            out << Usage;
            return 0;
        } else if (arg == "-d") {
            options.dllMode = true;
        } else if (std::any_of(optionUses().begin(), optionUses().end(),
                               [&](const OptionUse &use) { return use.option == arg; })) {
            if (!options.given.insert(arg).second)
                return wrong(arg + " is given twice");
            if (const auto takes = withValue.find(arg); takes != withValue.end()) {
                if (at + 1 == args.size())
                    return wrong(arg + " takes " + takes->second);
                options.values[arg] = args[++at];
            }
        } else {
            // Taken for a file, a mistyped option could name what is written.
            return wrong("unknown option \"" + arg + "\"");
        }
    }
    if (words.empty())
        return wrong("no command given");

    const std::string command = words[0];
    for (const OptionUse &use : optionUses()) {
        if (options.has(use.option)
            && std::find(use.commands.begin(), use.commands.end(), command) == use.commands.end())
            return wrong(std::string(use.option) + " is for " + listed(use.commands) + " only");
    }
    const std::optional<std::string> simId = options.value("--sim");
    const bool json = options.has("--json");
    const bool listVerb = command == "list" || command == "add" || command == "remove" || command == "enable"
        || command == "disable" || command == "set";
    if (simId && !listVerb) {
        std::optional<fs::path> list;
        if (const int status = simulatorList(*simId, options.dllMode, env, list, err); status != 0)
            return status;
        // The list takes FILE's place; OUT, if any, follows it.
        words.insert(words.begin() + 1, pathText(*list));
    }
    // Else `rewrite -` would print the list instead of rewriting it in place.
    if (!listVerb && words.size() >= 2 && words[1] == "-")
        return wrong("FILE - is not read: standard input is no list; a file called - is ./-");
    try {
        if (command == "dump") {
            if (words.size() != 2)
                return wrong("dump takes one FILE");
            return runDump(words[1], out);
        }
        if (command == "where") {
            if (words.size() != 1)
                return wrong("where takes no arguments");
            return options.has("--all") ? runWhereAll(env, out, err, json)
                                        : runWhere(options.dllMode, env, out, err, json);
        }
        if (command == "check") {
            if (words.size() != 2)
                return wrong("check takes one FILE");
            return runCheck(words[1], env, out, err, json);
        }
        if (command == "repair") {
            if (words.size() != 2 && words.size() != 3)
                return wrong("repair takes FILE and an optional OUT");
            return runRepair(words[1], words.size() == 3 ? words[2] : words[1], out, err);
        }
        if (command == "rewrite") {
            if (words.size() != 2 && words.size() != 3)
                return wrong("rewrite takes FILE and an optional OUT");
            return runRewrite(words[1], words.size() == 3 ? words[2] : words[1], out, err);
        }
        if (listVerb) {
            const std::size_t wordsTaken = command == "set" ? 3 : 1;
            if (words.size() != wordsTaken)
                return wrong(command == "set" ? "set takes a selector, an ELEMENT and a VALUE"
                                              : command + " takes no FILE; name the list with --file FILE");
            if (simId && options.has("--file"))
                return wrong("--sim and --file both name a list; give one");
            if (options.has("--file") && options.value("--file")->empty())
                return wrong("--file takes a FILE");
            if (options.has("--new-console") && options.has("--no-new-console"))
                return wrong("--new-console and --no-new-console contradict each other");
            EditRequest request;
            request.verb = command;
            request.dryRun = options.has("--dry-run");
            request.repair = options.has("--repair");
            request.all = options.has("--all");
            if (command == "add") {
                if (!options.has("--name") || !options.has("--path"))
                    return wrong("add takes --name NAME and --path PATH");
                request.name = *options.value("--name");
                request.path = *options.value("--path");
                request.args = options.value("--args");
                request.disabled = options.has("--disabled");
                request.manualLoad = options.has("--manual-load");
                if (options.has("--new-console") || options.has("--no-new-console"))
                    request.newConsole = options.has("--new-console");
                request.dllStart = options.value("--dll-start");
                request.dllStop = options.value("--dll-stop");
            } else if (command != "list") {
                const std::pair<const char *, BlockSelector::By> kinds[] = {
                    {"--name", BlockSelector::By::Name},
                    {"--path", BlockSelector::By::Path},
                    {"--index", BlockSelector::By::Index},
                };
                for (const auto &[option, by] : kinds) {
                    if (!options.has(option))
                        continue;
                    if (request.selector)
                        return wrong(command + " takes one of --name, --path and --index");
                    request.selector = BlockSelector{by, *options.value(option)};
                }
                if (!request.selector)
                    return wrong(command + " takes --name NAME, --path PATH or --index N");
                if (command == "set") {
                    request.element = words[1];
                    request.value = words[2];
                }
            }
            std::optional<StartupState> state;
            if (const int status = listToEdit(options, env, state, err); status != 0)
                return status;
            return command == "list" ? runList(*state, json, out, err) : runEdit(*state, request, out, err);
        }
    } catch (const LoadError &error) {
        err << "pellugo-cli: " << error.what() << '\n';
        return 2;
    } catch (const std::exception &error) {
        err << "pellugo-cli: " << error.what() << '\n';
        return 1;
    }
    return wrong("unknown command \"" + command + "\"");
}

} // namespace pellugo
