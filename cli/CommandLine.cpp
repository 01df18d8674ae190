/*
 * Turns the program's arguments into a checked CommandLine, or into a WrongCommandLine with one
 * sentence saying why. parseCommandLine walks the arguments once, using the optionUses table to
 * learn which options exist and which take a value, and then hands the whole line to
 * wrongForCommand. That function checks the options against the command, then the values, then the
 * words, and last the combinations, and the first rule broken is the one reported. Code that runs
 * the commands relies on these checks: editRequestOf reads operands and option values without
 * testing for them again.
 */
#include "cli/CommandLine.h"

#include <algorithm>

#include "cli/VerbTable.h"
#include "document/Utf8.h"

namespace pellugo {

namespace {

// The other commands: how many words each takes after it, --sim counted
// as FILE, and what is said otherwise.
struct WordCount {
    std::string_view command;
    // Both bounds are inclusive, so 1 and 2 accept `repair FILE` and `repair FILE OUT` but neither
    // `repair` nor three words.
    std::size_t least;
    std::size_t most;
    const char *wrong;
};

constexpr WordCount WordCounts[] = {
    {"dump", 1, 1, "dump takes one FILE"},
    {"where", 0, 0, "where takes no arguments"},
    {"check", 0, 1, "check takes one FILE at most"},
    {"repair", 1, 2, "repair takes FILE and an optional OUT"},
    {"rewrite", 1, 2, "rewrite takes FILE and an optional OUT"},
};

// The options that give add the values of the one block it builds.
constexpr std::string_view AddFieldOptions[] = {"--name",        "--path",           "--args",
                                                "--disabled",    "--manual-load",    "--new-console",
                                                "--no-new-console", "--dll-start",   "--dll-stop",
                                                "--wait",        "--after",          "--sim-folder",
                                                "--close-with-simulator", "--minimized", "--once"};

// The options that give a starter block its start options.
constexpr std::string_view StartOptionNames[] = {"--wait", "--after", "--sim-folder", "--close-with-simulator",
                                                 "--minimized", "--once"};

// "a, b and c"
std::string listed(std::span<const std::string_view> words)
{
    std::string text;
    // The test for the first word comes before the one for the last, so a single word stands
    // alone; two words give "a and b", without a comma.
    for (std::size_t at = 0; at < words.size(); ++at)
        text += (at == 0 ? "" : at + 1 == words.size() ? " and " : ", ") + std::string(words[at]);
    return text;
}

// Finds the table row of `option` by its exact spelling; null means there is no such option. The
// row lives in optionUses' static table, so the pointer stays good after the call.
const OptionUse *optionUse(std::string_view option)
{
    const std::vector<OptionUse> &uses = optionUses();
    const auto found =
        std::find_if(uses.begin(), uses.end(), [&](const OptionUse &use) { return use.option == option; });
    return found == uses.end() ? nullptr : &*found;
}

// What is wrong with `text` as a value: not UTF-8, or a control character
// in it, which no list element should hold and a terminal may act on;
// nothing when it is text.
std::optional<std::string> textFault(std::string_view text)
{
    // The loop has no step of its own: decodeUtf8 moves `at` past the character it read. An empty
    // text never enters the loop and has no fault, so a value that must not be empty needs its own
    // check.
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = decodeUtf8(text, at);
        if (!c)
            return "is not valid UTF-8";
        // A tab (0x09) or a line break (0x0A) is below 0x20 and is refused; a space (0x20) is the
        // first character that passes.
        if (*c < 0x20 || *c == 0x7F)
            return "holds a control character";
        // No XML document may hold these, so no list could be saved with them.
        if (*c == 0xFFFE || *c == 0xFFFF)
            return "holds U+" + std::string(*c == 0xFFFE ? "FFFE" : "FFFF") + ", a character XML cannot hold";
    }
    return std::nullopt;
}

// Why --file and --sim do not name one list; nothing when they do.
std::optional<std::string> wrongListOptions(const CommandLine &line)
{
    if (line.has("--sim") && line.has("--file"))
        return "--sim and --file both name a list; give one";
    // The parser takes any next argument as the value, even an empty one, so `--file ""` gets this
    // far. The value can be dereferenced because --file is never stored without one.
    if (line.has("--file") && line.value("--file")->empty())
        return "--file takes a FILE";
    return std::nullopt;
}

// Why the words of backups, diff and restore are wrong; nothing when they
// are right. Their one word is a BACKUP, never the list.
std::optional<std::string> wrongForBackupVerb(const CommandLine &line)
{
    const std::string &command = line.command;
    const std::size_t words = line.operands.size();
    if (command == "backups" && words != 0)
        return "backups takes no FILE; name the list with --file FILE";
    if (command == "diff" && words > 1)
        return "diff takes one BACKUP at most; name the list with --file FILE";
    if (command == "restore" && words != 1)
        return "restore takes one BACKUP; name the list with --file FILE";
    // `backups` with a word has returned above, so a single word here belongs to diff or restore.
    // diff without a word passes; runDiff then picks the copy itself.
    if (words == 1 && line.operands.front() == "-")
        return "BACKUP - is not read: standard input is no list; a file called - is ./-";
    return wrongListOptions(line);
}

// Why the words and options of a command line do not fit its command;
// nothing when they do.
std::optional<std::string> wrongForCommand(const CommandLine &line)
{
    const std::string &command = line.command;
    // Goes through the table and not through the options given, so with several misplaced options
    // the table's order decides which is named. As this runs before the command is looked up,
    // `frob --json` is told whom --json is for, not that frob is unknown.
    for (const OptionUse &use : optionUses()) {
        if (line.has(use.option) && std::find(use.commands.begin(), use.commands.end(), command) == use.commands.end())
            return std::string(use.option) + " is for " + listed(use.commands) + " only";
    }
    // An option without a value holds nullopt here and is skipped. The message names the option
    // and leaves the faulty value out.
    for (const auto &[option, value] : line.options) {
        if (const std::optional<std::string> fault = value ? textFault(*value) : std::nullopt)
            return option + " " + *fault;
    }
    const Verb *verb = verbNamed(command);
    // The backup commands leave here because their word is a BACKUP: counted as a FILE below, it
    // would be judged by the wrong rules.
    if (verb && verb->kind == VerbKind::Backup)
        return wrongForBackupVerb(line);
    // `help` alone is right, and `help WORD` needs WORD to be a command. The count is tested
    // first, so with two words the second is never looked up.
    if (verb && verb->kind == VerbKind::Help)
        return line.operands.size() > 1 ? std::optional<std::string>("help takes one COMMAND at most")
               : !line.operands.empty() && !verbNamed(line.operands[0])
                   ? std::optional<std::string>("unknown command \"" + line.operands[0] + "\"")
                   : std::nullopt;
    const bool blockVerb = verb && verb->kind == VerbKind::Block;
    // --sim names the list in FILE's place.
    const bool sim = line.has("--sim");
    // With --sim, `rewrite --sim ID OUT` has one word but counts 1 + 1 = 2, within rewrite's 1 to
    // 2, while `dump --sim ID FILE` also counts 2 and breaks dump's limit of 1.
    const std::size_t files = line.operands.size() + (sim ? 1 : 0);
    // Else `rewrite -` would print the list instead of rewriting it in place.
    if (!blockVerb && !sim && !line.operands.empty() && line.operands.front() == "-")
        return "FILE - is not read: standard input is no list; a file called - is ./-";
    // A row found here settles the matter either way, so the checks below are not reached for the
    // commands in WordCounts.
    for (const WordCount &verb : WordCounts) {
        if (verb.command == command)
            return files >= verb.least && files <= verb.most ? std::nullopt : std::optional<std::string>(verb.wrong);
    }
    if (!blockVerb)
        return "unknown command \"" + command + "\"";

    // Has to come before the first use of operands[1] below. editRequestOf also reads both of
    // set's words unchecked on the strength of this count.
    if (line.operands.size() != (command == "set" ? 2u : 0u))
        return command == "set" ? "set takes a selector, an ELEMENT and a VALUE"
                                : command + " takes no FILE; name the list with --file FILE";
    // ELEMENT is not checked here: which names are right depends on the kind of list, so
    // wrongRequest in Edit.cpp looks it up once the mode is known.
    if (command == "set") {
        if (const std::optional<std::string> fault = textFault(line.operands[1]))
            return "VALUE " + *fault;
    }
    if (std::optional<std::string> wrong = wrongListOptions(line))
        return wrong;
    if (line.has("--plain")) {
        for (const std::string_view option : StartOptionNames) {
            if (line.has(option))
                return "--plain cannot be combined with " + std::string(option) + ": a plain block has no start options";
        }
    }
    // editRequestOf looks at --new-console alone once either is given, so without this check the
    // pair would quietly mean True.
    if (line.has("--new-console") && line.has("--no-new-console"))
        return "--new-console and --no-new-console contradict each other";
    if (command == "add") {
        if (line.has("--block")) {
            // The block text gives every value of the blocks it adds.
            for (const std::string_view option : AddFieldOptions) {
                // editRequestOf returns early for --block and never reads these options, so they
                // would be dropped without a word. A new option that gives add a value belongs in
                // AddFieldOptions too. Options about the list or the saving, such as --file and
                // --dry-run, may stand beside --block.
                if (line.has(option))
                    return "--block cannot be combined with " + std::string(option) + ": the block text gives the values";
            }
        } else if (!line.has("--name") || !line.has("--path")) {
            // Guarantees that both options are there, which editRequestOf needs as it dereferences
            // their values. Whether they are blank is left to wrongRequest.
            return "add takes --name NAME and --path PATH, or --block FILE";
        }
    } else if (command != "list" && command != "status") {
        // `remove --name A --index 2` counts 2 and is refused. Exactly one must remain: with none,
        // runEdit would dereference a selector that was never set, and with several, editRequestOf
        // would keep just the last it looks at.
        const auto selectors = std::count_if(line.options.begin(), line.options.end(), [](const auto &option) {
            return option.first == "--name" || option.first == "--path" || option.first == "--index";
        });
        if (selectors > 1)
            return command + " takes one of --name, --path and --index";
        if (selectors == 0)
            return command + " takes --name NAME, --path PATH or --index N";
    }
    // Numbers are not read here: `remove --index 0` passes and is refused later by wrongRequest.
    return std::nullopt;
}

// The command of a command line read so far: its first word, if any.
std::string firstOf(const std::vector<std::string> &words)
{
    // Holds only what was read before the fault: `list --bogus` points to the help of list,
    // `--bogus list` to no command.
    return words.empty() ? std::string() : words.front();
}

} // namespace

const std::vector<OptionUse> &optionUses()
{
    // Constant lists: the table, which every command line is checked
    // against, costs one allocation.
    static constexpr std::string_view changers[]{"add", "remove", "enable", "disable", "set", "start-options"};
    // Leaves out add, whose new block has no position yet. --name and --path use `changers`
    // instead, since for add they are values and for the others selectors.
    static constexpr std::string_view selectors[]{"remove", "enable", "disable", "set", "start-options"};
    static constexpr std::string_view addOnly[]{"add"};
    static constexpr std::string_view starting[]{"add", "start-options"};
    static constexpr std::string_view writers[]{"add", "remove", "enable", "disable",
                                                "set", "start-options", "restore"};
    // dump, rewrite, check and repair are absent because they take their list as a word, FILE;
    // `sim` below has them as well, as --sim can stand for either form.
    static constexpr std::string_view lists[]{"list", "status", "add", "remove", "enable", "disable",
                                              "set", "start-options", "backups", "diff", "restore"};
    static constexpr std::string_view all[]{"where", "remove", "enable", "disable", "set", "start-options"};
    static constexpr std::string_view json[]{"where", "check", "list", "status", "backups", "diff"};
    static constexpr std::string_view sim[]{"dump", "rewrite", "check", "repair", "list", "status", "add", "remove",
                                            "enable", "disable", "set", "start-options", "backups", "diff", "restore"};
    static constexpr std::string_view restoreOnly[]{"restore"};
    static constexpr std::string_view startOptionsOnly[]{"start-options"};
    // A row with an empty second field makes the parser leave the next argument alone; any text
    // there makes it consume one. Rows keep views of the arrays above, which must therefore stay
    // static.
    static const std::vector<OptionUse> uses{
        {"--all", "", all, "",
         "where: every known simulator location on this host. remove, enable, disable, set, start-options: every "
         "block the selector matches."},
        {"--json", "", json, "", "Print JSON (UTF-8)."},
        {"--sim", "an ID", sim, "ID",
         "Instead of FILE or --file: the exe.xml (with -d the dll.xml) of the known simulator location ID, in the "
         "Wine prefix where chooses; `pellugo-cli where --all` lists the IDs. Exit status 2 for an unknown ID or a "
         "list that simulator does not read."},
        {"--file", "a FILE", lists, "FILE", "The list to work on, instead of the one the editor would open."},
        {"--dry-run", "", writers, "",
         "Write the list that would be saved to standard output, and what would be done to standard error; nothing "
         "is written to disk."},
        {"--repair", "", writers, "",
         "Repair a damaged list first, as repair does (the original is kept as FILE.unreadable), then change it; "
         "for restore: restore what repair recovers from a damaged BACKUP."},
        {"--name", "a NAME", changers, "NAME", "add: the block's Name; else a SELECTOR."},
        {"--path", "a PATH", changers, "PATH", "add: the block's Path; else a SELECTOR."},
        {"--index", "a number", selectors, "N", "A SELECTOR: the block at position N, as list shows it."},
        {"--args", "ARGS", addOnly, "ARGS", "exe.xml: the CommandLine."},
        {"--disabled", "", addOnly, "", "Disabled True."},
        {"--manual-load", "", addOnly, "", "ManualLoad True."},
        {"--new-console", "", addOnly, "", "exe.xml: NewConsole True, as a new block has it."},
        {"--no-new-console", "", addOnly, "", "exe.xml: NewConsole False."},
        {"--dll-start", "a NAME", addOnly, "NAME", "dll.xml: the DLLStartName; with --dll-stop."},
        {"--dll-stop", "a NAME", addOnly, "NAME", "dll.xml: the DLLStopName; with --dll-start."},
        {"--force", "", restoreOnly, "", "Restore a copy that is another kind of file (a SimConnect.xml, the other "
                                          "mode's list) all the same."},
        {"--wait", "SECONDS", starting, "SECONDS",
         "exe.xml: start the program SECONDS after the simulator started the block (a starter block)."},
        {"--after", "a NAME", starting, "NAME",
         "exe.xml: start the program once a process of the program NAME (\"Other.exe\") runs, looked for every "
         "second for up to 10 minutes (a starter block)."},
        {"--sim-folder", "", starting, "",
         "exe.xml: start the program in the simulator's working folder, not its own (a starter block)."},
        {"--close-with-simulator", "", starting, "",
         "exe.xml: ask the program, and the programs it started, to close when the simulator ends, and end them "
         "10 s later if they still run (a starter block)."},
        {"--minimized", "", starting, "", "exe.xml: start the program minimised, without the focus (a starter block)."},
        {"--once", "", starting, "", "exe.xml: start nothing when the program runs already (a starter block)."},
        {"--plain", "", startOptionsOnly, "",
         "Make the block plain again: its Path the program, its CommandLine the program's arguments."},
        {"--block", "a FILE", addOnly, "FILE",
         "The text with the blocks to add, - for standard input; not with --name, --path or add's other values."},
    };
    return uses;
}

bool CommandLine::has(std::string_view option) const
{
    return options.find(option) != options.end();
}

// Nothing is returned both for an option not given and for one given without a value, so a flag
// has to be asked for with has().
std::optional<std::string> CommandLine::value(std::string_view option) const
{
    const auto found = options.find(option);
    return found == options.end() ? std::nullopt : found->second;
}

// Works from left to right and stops at the first thing that settles the outcome: `list --help
// --bogus` shows the help, but `list --bogus --help` is an error.
std::variant<CommandLine, WrongCommandLine> parseCommandLine(const std::vector<std::string> &args)
{
    CommandLine line;
    bool optionsEnded = false;
    std::vector<std::string> words;
    for (std::size_t at = 0; at < args.size(); ++at) {
        // A reference to this element, so it still names the option after `at` has moved on to the
        // option's value.
        const std::string &arg = args[at];
        // "-" alone is standard output, not an option.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            words.push_back(arg);
        } else if (arg == "--") {
            // Just the first "--" is swallowed; a later one meets optionsEnded above and is a word
            // like any other.
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Starts from a fresh CommandLine, so options read so far do not count and are not
            // checked. The command is not checked either: for an unknown one runCli shows the
            // general help page.
            CommandLine help;
            help.help = true;
            if (!words.empty())
                help.command = words.front();
            return help;
        } else if (arg == "--version") {
            CommandLine version;
            version.version = true;
            return version;
        } else if (arg == "-d") {
            // Not in the table, so it is a plain flag that skips the checks made there, and
            // repeating it changes nothing.
            line.dllMode = true;
        } else if (const OptionUse *use = optionUse(arg)) {
            // Needed because emplace below keeps an existing entry: in `list --file a --file b`
            // the second file would be ignored silently.
            if (line.has(arg))
                return WrongCommandLine{arg + " is given twice", firstOf(words)};
            std::optional<std::string> value;
            if (!use->takes.empty()) {
                if (at + 1 == args.size())
                    return WrongCommandLine{arg + " takes " + std::string(use->takes), firstOf(words)};
                // Taken whatever it looks like, so `--args -x` works, and `--file --help` names a
                // file called --help instead of showing the help.
                value = args[++at];
            }
            line.options.emplace(arg, std::move(value));
        } else {
            // Taken for a file, a mistyped option could name what is written.
            return WrongCommandLine{"unknown option \"" + arg + "\"", firstOf(words)};
        }
    }
    // Tested after the loop, so that --help and --version work without a command.
    if (words.empty())
        return WrongCommandLine{"no command given", ""};
    line.command = words.front();
    line.operands.assign(words.begin() + 1, words.end());
    // Checked once everything is read, because options may come before the command: `--json list`
    // is the same as `list --json`.
    if (std::optional<std::string> why = wrongForCommand(line))
        return WrongCommandLine{std::move(*why), line.command};
    return line;
}

} // namespace pellugo
