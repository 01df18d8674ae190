#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "document/tests/support/TableTest.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// What parseCommandLine made of a command line, in one line: "help"; else
// "-d" in dll mode, the command, each word in brackets and each option
// given, "=VALUE" after those that take one; or "wrong: " and the reason.
std::string shown(const std::variant<CommandLine, WrongCommandLine> &parsed)
{
    if (const auto *wrong = std::get_if<WrongCommandLine>(&parsed))
        return "wrong: " + wrong->why;
    const CommandLine &line = std::get<CommandLine>(parsed);
    if (line.help)
        return "help";
    std::string text = line.dllMode ? "-d " : "";
    text += line.command;
    for (const std::string &operand : line.operands)
        text += " [" + operand + "]";
    for (const auto &[option, value] : line.options)
        text += " " + option + (value ? "=" + *value : "");
    return text;
}

struct ParseCase : TableRow {
    std::vector<std::string> args;
    std::string parsed;  // as shown() shows it
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTheCommandLineOrSaysWhyItIsWrong)
{
    EXPECT_EQ(shown(parseCommandLine(GetParam().args)), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    testing::Values(
        // Options stand anywhere before --, in any order.
        ParseCase{{"OptionsBeforeAndAfterTheCommand"}, {"--file", "a.xml", "-d", "list", "--json"},
                  "-d list --file=a.xml --json"},
        ParseCase{{"DllModeTwiceIsDllMode"}, {"-d", "where", "-d"}, "-d where"},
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
                  "wrong: --file is for list, add, remove, enable, disable and set only"},
        ParseCase{{"AddOnlyOptionOnRemove"}, {"remove", "--index", "1", "--manual-load"},
                  "wrong: --manual-load is for add only"},
        ParseCase{{"SelectorOptionOnList"}, {"list", "--index", "1"},
                  "wrong: --index is for remove, enable, disable and set only"},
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

        // The words each command takes; --sim stands for FILE.
        ParseCase{{"NoCommand"}, {}, "wrong: no command given"},
        ParseCase{{"OnlyOptions"}, {"-d", "--json"}, "wrong: no command given"},
        ParseCase{{"UnknownCommand"}, {"frobnicate", "a.xml"}, "wrong: unknown command \"frobnicate\""},
        ParseCase{{"UnknownCommandWithAnOption"}, {"frobnicate", "--json"},
                  "wrong: --json is for where, check and list only"},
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
        ParseCase{{"SetWithoutValue"}, {"set", "--index", "1", "Name"},
                  "wrong: set takes a selector, an ELEMENT and a VALUE"},

        // The options the add-on block verbs need together or alone.
        ParseCase{{"SimAndFile"}, {"list", "--sim", "fsx", "--file", "a.xml"},
                  "wrong: --sim and --file both name a list; give one"},
        ParseCase{{"EmptyFile"}, {"list", "--file", ""}, "wrong: --file takes a FILE"},
        ParseCase{{"NewConsoleBothWays"},
                  {"add", "--name", "a", "--path", "p", "--new-console", "--no-new-console"},
                  "wrong: --new-console and --no-new-console contradict each other"},
        ParseCase{{"AddWithoutName"}, {"add", "--path", "p"}, "wrong: add takes --name NAME and --path PATH"},
        ParseCase{{"TwoSelectors"}, {"enable", "--path", "p", "--index", "1"},
                  "wrong: enable takes one of --name, --path and --index"},
        ParseCase{{"NoSelector"}, {"disable", "--all"}, "wrong: disable takes --name NAME, --path PATH or --index N"},
        ParseCase{{"EveryAddOption"},
                  {"-d", "add", "--name", "n", "--path", "p", "--args", "a", "--disabled", "--manual-load",
                   "--new-console", "--dll-start", "s", "--dll-stop", "t", "--dry-run", "--repair", "--file", "f"},
                  "-d add --args=a --disabled --dll-start=s --dll-stop=t --dry-run --file=f --manual-load --name=n "
                  "--new-console --path=p --repair"}),
    RowLabel());

} // namespace
} // namespace pellugo
