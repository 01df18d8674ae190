/*
 * Checks how parseCommandLine turns a list of arguments into either a CommandLine or a
 * WrongCommandLine, without running any command. Two tables drive it. In the first, a row pairs a
 * whole command line with the text shown() makes of the outcome, so that one string comparison
 * covers mode, command, words, options and error message alike. In the second, a row is a single
 * value, which the test puts in turn into different places of otherwise right command lines,
 * expecting the same verdict in each place.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/CommandLine.h"
#include "document/tests/support/TableTest.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// What parseCommandLine made of a command line, in one line: "help" or
// "version"; else
// "-d" in dll mode, the command, each word in brackets and each option
// given, "=VALUE" after those that take one; or "wrong: " and the reason.
std::string shown(const std::variant<CommandLine, WrongCommandLine> &parsed)
{
    // get_if gives null when the variant holds the other type, so errors leave here and the rest
    // deals with a parsed line only. The prefix matters beyond this function: the Values test
    // looks for "wrong: " at the start to tell a refusal from a line that was taken.
    if (const auto *wrong = std::get_if<WrongCommandLine>(&parsed))
        return "wrong: " + wrong->why;
    // std::get throws on the wrong alternative, but of the two only CommandLine is left at this
    // point.
    const CommandLine &line = std::get<CommandLine>(parsed);
    // Help and version hide everything else that was gathered: -d dump --version is shown as plain
    // "version", with no trace of the mode or the command. A row that expects either word
    // therefore says nothing about the rest of its line.
    if (line.help)
        return "help";
    if (line.version)
        return "version";
    // The mode is a yes or no put in front, wherever and however often -d was given: "-d where -d"
    // comes out as "-d where".
    std::string text = line.dllMode ? "-d " : "";
    text += line.command;
    // The brackets show where a word begins and ends and keep words apart from options that look
    // the same. In "dump -- --sim" the last argument is a word, shown as [--sim]; taken as an
    // option it would stand without brackets. Words keep the order they were given in.
    for (const std::string &operand : line.operands)
        text += " [" + operand + "]";
    // Options come out sorted by name, not in the order given, and always after the words, so a
    // new row must spell its expected text that way: --dll-stop goes before --dry-run even if
    // typed after it. What decides about the "=" is whether there is a value, not whether it has
    // any characters: --name with an empty value gives "--name=", while a flag such as --json
    // gives no "=" at all.
    for (const auto &[option, value] : line.options)
        text += " " + option + (value ? "=" + *value : "");
    return text;
}

// An aggregate with a base class: the first inner braces of a row fill TableRow with the row's
// name, then come the arguments and the expected text. GoogleTest wants the names it is given to
// be unique within a suite and made of letters, digits and underscores.
struct ParseCase : TableRow {
    std::vector<std::string> args;
    std::string parsed;  // as shown() shows it
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTheCommandLineOrSaysWhyItIsWrong)
{
    // Error messages are compared in full, so rewording one in the parser, or adding a command to
    // an option's list of commands, means changing the rows that quote it.
    EXPECT_EQ(shown(parseCommandLine(GetParam().args)), GetParam().parsed);
}

// Many rows settle which fault is told when a line has several. Arguments are read from left to
// right, and the first unknown or repeated option, --help or --version ends the matter: "--verbose
// --help" is wrong, "dump --help --verbose" is help. Whether an option suits the command is looked
// at after that. "-d --json" has no command and says so, but "frobnicate --json" complains about
// --json before the unknown command is mentioned. Reordering checks in the parser shows up here
// first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    testing::Values(
        // Options stand anywhere before --, in any order.
        ParseCase{{"OptionsBeforeAndAfterTheCommand"}, {"--file", "a.xml", "-d", "list", "--json"},
                  "-d list --file=a.xml --json"},
        ParseCase{{"DllModeTwiceIsDllMode"}, {"-d", "where", "-d"}, "-d where"},
        ParseCase{{"CheckInDllModeForASimulator"}, {"check", "--json", "-d", "--sim", "p3d5"},
                  "-d check --json --sim=p3d5"},
        // A value is the next argument, whatever it looks like.
        ParseCase{{"ValueThatLooksLikeAnOption"}, {"add", "--name", "--path", "--path", "-d"},
                  "add --name=--path --path=-d"},
        ParseCase{{"EmptyValue"}, {"add", "--name", "", "--path", "p"}, "add --name= --path=p"},
        ParseCase{{"OptionGivenTwice"}, {"remove", "--index", "1", "--index", "2"}, "wrong: --index is given twice"},
        ParseCase{{"FlagGivenTwice"}, {"list", "--json", "--json"}, "wrong: --json is given twice"},
        ParseCase{{"SameValueTwiceIsStillTwice"}, {"add", "--name", "a", "--path", "p", "--name", "a"},
                  "wrong: --name is given twice"},
        ParseCase{{"ValueMissingAtTheEnd"}, {"add", "--path", "p", "--name"}, "wrong: --name takes a NAME"},
        ParseCase{{"SimMissingItsId"}, {"dump", "--sim"}, "wrong: --sim takes an ID"},
        ParseCase{{"IndexMissingItsNumber"}, {"remove", "--index"}, "wrong: --index takes a number"},
        ParseCase{{"ArgsMissingItsValue"}, {"add", "--args"}, "wrong: --args takes ARGS"},
        ParseCase{{"OptionOfOtherCommands"}, {"where", "--file", "a.xml"},
                  "wrong: --file is for list, status, add, remove, enable, disable, set, start-options, backups, diff and "
                  "restore only"},
        ParseCase{{"AddOnlyOptionOnRemove"}, {"remove", "--index", "1", "--manual-load"},
                  "wrong: --manual-load is for add only"},
        ParseCase{{"SelectorOptionOnList"}, {"list", "--index", "1"},
                  "wrong: --index is for remove, enable, disable, set and start-options only"},
        ParseCase{{"UnknownOption"}, {"dump", "--verbose", "a.xml"}, "wrong: unknown option \"--verbose\""},
        ParseCase{{"UnknownShortOption"}, {"-D", "where"}, "wrong: unknown option \"-D\""},
        ParseCase{{"OptionWithEqualsIsUnknown"}, {"list", "--file=a.xml"}, "wrong: unknown option \"--file=a.xml\""},
        ParseCase{{"UnknownOptionBeforeAnOtherwiseRightLine"}, {"-x", "where"}, "wrong: unknown option \"-x\""},

        // -- ends the options: what follows is a word, -- included.
        ParseCase{{"DoubleDashEndsTheOptions"}, {"-d", "--", "rewrite", "-d", "--help"}, "-d rewrite [-d] [--help]"},
        ParseCase{{"DoubleDashAfterDoubleDash"}, {"--", "dump", "--"}, "dump [--]"},
        ParseCase{{"OptionAfterDoubleDashIsAFile"}, {"dump", "--", "--sim"}, "dump [--sim]"},
        ParseCase{{"SetValueAfterDoubleDash"}, {"set", "--index", "1", "CommandLine", "--", "-fsx"},
                  "set [CommandLine] [-fsx] --index=1"},
        ParseCase{{"DoubleDashAlone"}, {"--"}, "wrong: no command given"},

        // - alone is a word: standard output as OUT, refused as FILE.
        ParseCase{{"DashAsOut"}, {"rewrite", "a.xml", "-"}, "rewrite [a.xml] [-]"},
        ParseCase{{"DashAsFile"}, {"rewrite", "-"},
                  "wrong: FILE - is not read: standard input is no list; a file called - is ./-"},
        ParseCase{{"DashAsFileOfCheck"}, {"check", "-"},
                  "wrong: FILE - is not read: standard input is no list; a file called - is ./-"},
        ParseCase{{"DashAfterSimIsOut"}, {"repair", "--sim", "fsx", "-"}, "repair [-] --sim=fsx"},
        ParseCase{{"DashAsSetValue"}, {"set", "--name", "a", "Name", "-"}, "set [Name] [-] --name=a"},
        ParseCase{{"DashAsFileName"}, {"list", "--file", "-"}, "list --file=-"},

        // --help shows the usage, unless something before it was wrong
        // already or -- came first.
        ParseCase{{"Help"}, {"--help"}, "help"},
        ParseCase{{"ShortHelp"}, {"-h"}, "help"},
        ParseCase{{"HelpBeforeAWrongOption"}, {"dump", "--help", "--verbose"}, "help"},
        ParseCase{{"HelpAfterAWrongOption"}, {"--verbose", "--help"}, "wrong: unknown option \"--verbose\""},
        ParseCase{{"HelpAfterAnOptionGivenTwice"}, {"--json", "--json", "--help"}, "wrong: --json is given twice"},
        ParseCase{{"HelpAsAValue"}, {"add", "--name", "--help", "--path", "p"}, "add --name=--help --path=p"},
        ParseCase{{"HelpAfterDoubleDash"}, {"--", "--help"}, "wrong: unknown command \"--help\""},
        // --version likewise; the first of the two wins.
        ParseCase{{"Version"}, {"--version"}, "version"},
        ParseCase{{"VersionAfterACommand"}, {"-d", "dump", "--version"}, "version"},
        ParseCase{{"VersionBeforeHelp"}, {"--version", "--help"}, "version"},
        ParseCase{{"HelpBeforeVersion"}, {"-h", "--version"}, "help"},
        ParseCase{{"VersionAfterAWrongOption"}, {"--verbose", "--version"}, "wrong: unknown option \"--verbose\""},
        ParseCase{{"VersionAsAValue"}, {"add", "--name", "--version", "--path", "p"}, "add --name=--version --path=p"},
        ParseCase{{"VersionAfterDoubleDash"}, {"dump", "--", "--version"}, "dump [--version]"},
        ParseCase{{"ShortVOptionIsUnknown"}, {"-v"}, "wrong: unknown option \"-v\""},

        // The words each command takes; --sim stands for FILE.
        ParseCase{{"NoCommand"}, {}, "wrong: no command given"},
        ParseCase{{"OnlyOptions"}, {"-d", "--json"}, "wrong: no command given"},
        ParseCase{{"UnknownCommand"}, {"frobnicate", "a.xml"}, "wrong: unknown command \"frobnicate\""},
        ParseCase{{"UnknownCommandWithAnOption"}, {"frobnicate", "--json"},
                  "wrong: --json is for where, check, list, status, backups and diff only"},
        ParseCase{{"DumpWithoutFile"}, {"dump"}, "wrong: dump takes one FILE"},
        ParseCase{{"DumpWithTwoFiles"}, {"dump", "a.xml", "b.xml"}, "wrong: dump takes one FILE"},
        ParseCase{{"DumpWithSim"}, {"dump", "--sim", "fsx"}, "dump --sim=fsx"},
        ParseCase{{"DumpWithSimAndFile"}, {"dump", "--sim", "fsx", "a.xml"}, "wrong: dump takes one FILE"},
        ParseCase{{"RewriteWithOut"}, {"rewrite", "a.xml", "b.xml"}, "rewrite [a.xml] [b.xml]"},
        ParseCase{{"RewriteWithSimAndOut"}, {"rewrite", "b.xml", "--sim", "fsx"}, "rewrite [b.xml] --sim=fsx"},
        ParseCase{{"RepairWithThreeFiles"}, {"repair", "a", "b", "c"},
                  "wrong: repair takes FILE and an optional OUT"},
        ParseCase{{"WhereWithAWord"}, {"where", "all"}, "wrong: where takes no arguments"},
        ParseCase{{"ListWithAFile"}, {"list", "a.xml"}, "wrong: list takes no FILE; name the list with --file FILE"},
        ParseCase{{"StatusWithAFile"}, {"status", "a.xml"},
                  "wrong: status takes no FILE; name the list with --file FILE"},
        ParseCase{{"StatusOfASimulatorsList"}, {"-d", "status", "--sim", "p3d5", "--json"}, "-d status --json --sim=p3d5"},
        ParseCase{{"StatusTakesNoSelector"}, {"status", "--name", "Radar"},
                  "wrong: --name is for add, remove, enable, disable, set and start-options only"},
        ParseCase{{"SetWithoutValue"}, {"set", "--index", "1", "Name"},
                  "wrong: set takes a selector, an ELEMENT and a VALUE"},

        // The options the add-on block verbs need together or alone.
        ParseCase{{"SimAndFile"}, {"list", "--sim", "fsx", "--file", "a.xml"},
                  "wrong: --sim and --file both name a list; give one"},
        ParseCase{{"EmptyFile"}, {"list", "--file", ""}, "wrong: --file takes a FILE"},
        ParseCase{{"NewConsoleBothWays"},
                  {"add", "--name", "a", "--path", "p", "--new-console", "--no-new-console"},
                  "wrong: --new-console and --no-new-console contradict each other"},
        ParseCase{{"AddWithoutName"}, {"add", "--path", "p"},
                  "wrong: add takes --name NAME and --path PATH, or --block FILE"},
        ParseCase{{"AddBlockFromStandardInput"}, {"add", "--block", "-", "--dry-run", "--file", "f"},
                  "add --block=- --dry-run --file=f"},
        ParseCase{{"BlockWithAFieldOption"}, {"add", "--block", "b.txt", "--disabled"},
                  "wrong: --block cannot be combined with --disabled: the block text gives the values"},
        ParseCase{{"BlockWithName"}, {"add", "--name", "n", "--block", "b.txt"},
                  "wrong: --block cannot be combined with --name: the block text gives the values"},
        ParseCase{{"BlockIsForAddOnly"}, {"set", "--index", "1", "Name", "n", "--block", "b.txt"},
                  "wrong: --block is for add only"},
        ParseCase{{"TwoSelectors"}, {"enable", "--path", "p", "--index", "1"},
                  "wrong: enable takes one of --name, --path and --index"},
        ParseCase{{"NoSelector"}, {"disable", "--all"}, "wrong: disable takes --name NAME, --path PATH or --index N"},
        ParseCase{{"EveryAddOption"},
                  {"-d", "add", "--name", "n", "--path", "p", "--args", "a", "--disabled", "--manual-load",
                   "--new-console", "--dll-start", "s", "--dll-stop", "t", "--dry-run", "--repair", "--file", "f"},
                  "-d add --args=a --disabled --dll-start=s --dll-stop=t --dry-run --file=f --manual-load --name=n "
                  "--new-console --path=p --repair"},

        // The copies of a list: a BACKUP is their only word, the list is named
        // as the add-on block verbs name it.
        ParseCase{{"BackupsOfASimulatorsList"}, {"-d", "backups", "--json", "--sim", "fsx"},
                  "-d backups --json --sim=fsx"},
        ParseCase{{"DiffWithTheBak"}, {"diff", "--file", "exe.xml"}, "diff --file=exe.xml"},
        ParseCase{{"DiffWithABackup"}, {"diff", "exe.2026-12-15-0604.bak", "--json"},
                  "diff [exe.2026-12-15-0604.bak] --json"},
        ParseCase{{"RestoreWithEveryOption"}, {"restore", "exe.bak", "--repair", "--dry-run", "--file", "f"},
                  "restore [exe.bak] --dry-run --file=f --repair"},
        ParseCase{{"BackupsWithAWord"}, {"backups", "exe.xml"},
                  "wrong: backups takes no FILE; name the list with --file FILE"},
        ParseCase{{"DiffWithTwoWords"}, {"diff", "exe.bak", "exe.xml"},
                  "wrong: diff takes one BACKUP at most; name the list with --file FILE"},
        ParseCase{{"RestoreWithoutBackup"}, {"restore", "--file", "exe.xml"},
                  "wrong: restore takes one BACKUP; name the list with --file FILE"},
        ParseCase{{"RestoreFromStandardInput"}, {"restore", "-"},
                  "wrong: BACKUP - is not read: standard input is no list; a file called - is ./-"},
        ParseCase{{"DiffWithSimAndFile"}, {"diff", "--sim", "fsx", "--file", "a.xml"},
                  "wrong: --sim and --file both name a list; give one"},
        ParseCase{{"RestoreWithEmptyFile"}, {"restore", "a.bak", "--file", ""}, "wrong: --file takes a FILE"},
        ParseCase{{"RepairOnDiff"}, {"diff", "--repair"},
                  "wrong: --repair is for add, remove, enable, disable, set, start-options and restore only"},
        ParseCase{{"JsonOnRestore"}, {"restore", "a.bak", "--json"},
                  "wrong: --json is for where, check, list, status, backups and diff only"}),
    RowLabel());

// A value as it may be given, and what is said about it wherever it stands;
// empty: it is taken.
struct TextCase : TableRow {
    // A std::string and not a char pointer, because one row holds a NUL byte in the middle. An
    // empty text does not belong in this table, as the places disagree about it: --name takes one,
    // --file answers that it takes a FILE. Nor does a text that begins with a dash, which `set`
    // would read as an option in the place without "--".
    std::string text;
    // Must not be null, since the test looks at its first character; "" stands for a value that is
    // taken.
    const char *fault;
};

class Values : public testing::TestWithParam<TextCase> {};

TEST_P(Values, AreUtf8TextWithoutControlCharactersWhereverTheyStand)
{
    const TextCase &row = GetParam();
    // Each place a value stands, as TEXT, and the name a message gives it.
    const std::pair<std::vector<std::string>, std::string> places[] = {
        {{"add", "--name", "TEXT", "--path", "p"}, "--name"},
        {{"add", "--name", "n", "--path", "TEXT"}, "--path"},
        {{"add", "--name", "n", "--path", "p", "--args", "TEXT"}, "--args"},
        {{"-d", "add", "--name", "n", "--path", "p", "--dll-start", "TEXT", "--dll-stop", "s"}, "--dll-start"},
        {{"-d", "add", "--name", "n", "--path", "p", "--dll-start", "s", "--dll-stop", "TEXT"}, "--dll-stop"},
        {{"add", "--block", "TEXT"}, "--block"},
        {{"list", "--file", "TEXT"}, "--file"},
        {{"check", "--sim", "TEXT"}, "--sim"},
        {{"remove", "--index", "TEXT"}, "--index"},
        {{"enable", "--name", "TEXT"}, "--name"},
        {{"disable", "--path", "TEXT"}, "--path"},
        {{"set", "--index", "1", "CommandLine", "TEXT"}, "VALUE"},
        {{"set", "--index", "1", "CommandLine", "--", "TEXT"}, "VALUE"},
    };
    // Every place is a command line that is right apart from TEXT, so a refusal can only be about
    // the value. The checks are EXPECT and not ASSERT so that one failing place does not hide the
    // others, and they print the name because all places run under the same test name.
    for (const auto &[place, name] : places) {
        std::vector<std::string> args = place;
        // Compares whole arguments, so only an element that is exactly TEXT is replaced; TEXT
        // inside a longer argument would stay as it is. It works on a copy, since the places are
        // const.
        std::replace(args.begin(), args.end(), std::string("TEXT"), row.text);
        const std::string parsed = shown(parseCommandLine(args));
        if (*row.fault == '\0') {
            // Only the absence of an error is checked, as the parsed text differs from place to
            // place. This covers --index too: "~" is taken there, so the parser does not judge
            // whether the value is a number, and code that uses the index cannot count on one.
            EXPECT_FALSE(parsed.starts_with("wrong: ")) << name << ": " << parsed;
        } else {
            // The message names the option the value belongs to, or VALUE for the last word of
            // `set`, which has no option. A tab in --path gives "wrong: --path holds a control
            // character". The faulty value itself is not repeated in it.
            EXPECT_EQ(parsed, "wrong: " + name + " " + row.fault) << name;
        }
    }
}

// This and the next are the ends of the parser's messages, letter for letter; the test puts
// "wrong: ", the name of the place and a space in front.
constexpr const char *Control = "holds a control character";
constexpr const char *NotUtf8 = "is not valid UTF-8";

// The rows sit at the edges of what is taken. 1F and 7F are refused while space and "~", their
// printable neighbours, pass. C0 AF spells "/" in two bytes where one would do, ED A0 80 would be
// the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code point. The last
// two rows require one pass from left to right: checking the whole text for valid UTF-8 first
// would report the tab before FF as bad UTF-8, and looking for control characters first would get
// the other row wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, Values,
    testing::Values(
        TextCase{{"Tab"}, "Radio\tDeck", Control},
        TextCase{{"LineFeed"}, "C:\\deck.exe\n", Control},
        TextCase{{"CarriageReturn"}, "a\rb", Control},
        TextCase{{"Nul"}, std::string("a\0b", 3), Control},
        TextCase{{"UnitSeparator"}, "\x1F", Control},
        TextCase{{"TerminalEscape"}, "\x1B]0;title\x07", Control},
        TextCase{{"Delete"}, "deck\x7F", Control},
        TextCase{{"Space"}, " a b ", ""},
        TextCase{{"Tilde"}, "~", ""},
        TextCase{{"BeyondAscii"}, "Z\xC3\xBCrich \xE2\x9C\x88 \xF0\x9F\x9B\xA9", ""},
        // Only the C0 controls and DEL: U+0085 is a character like others.
        TextCase{{"NextLineU0085"}, "\xC2\x85", ""},
        TextCase{{"Latin1"}, "Z\xFCrich", NotUtf8},
        TextCase{{"LoneContinuationByte"}, "\x80", NotUtf8},
        TextCase{{"CutShort"}, "\xE2\x9C", NotUtf8},
        TextCase{{"OverlongSlash"}, "C:\xC0\xAF", NotUtf8},
        TextCase{{"OverlongNul"}, "\xC0\x80", NotUtf8},
        TextCase{{"Surrogate"}, "\xED\xA0\x80", NotUtf8},
        TextCase{{"BeyondU10FFFF"}, "\xF4\x90\x80\x80", NotUtf8},
        // The first fault decides.
        TextCase{{"ControlBeforeBadByte"}, "\t\xFF", Control},
        TextCase{{"BadByteBeforeControl"}, "\xFF\t", NotUtf8}),
    RowLabel());

} // namespace
} // namespace pellugo
