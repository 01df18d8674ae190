// The help is made from the verbs' rows: the page fits a screen and names
// every verb, each verb's text names every option the parser lets it take,
// and a wrong command line says what is wrong in one line and where to read
// more.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "cli/VerbTable.h"
#include "cli/tests/support/CliRun.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// Help and wrong command lines read no file: any environment serves.
CliRun runCliOn(const std::vector<std::string> &args)
{
    return runCliWith(FixedEnvironment(), args);
}

TEST(Help, ThePageFitsAScreenAndNamesEveryVerb)
{
    const CliRun help = runCliOn({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, runCliOn({"help"}).out);
    const std::vector<std::string> lines = linesOf(help.out);
    EXPECT_LE(lines.size(), 60u);
    EXPECT_EQ(lines.front().rfind("Usage: pellugo-cli ", 0), 0u);
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 79u) << line;
    for (const Verb &verb : verbs()) {
        const std::string row = "  " + std::string(verb.name) + " ";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string &line) { return line.starts_with(row); }))
            << verb.name;
    }
}

TEST(Help, EachVerbsTextNamesItsUsageAndEveryOptionItTakes)
{
    for (const Verb &verb : verbs()) {
        const std::string name(verb.name);
        const CliRun asked = runCliOn({name, "--help"});
        EXPECT_EQ(asked.status, 0) << name;
        EXPECT_EQ(asked.out, runCliOn({"help", name}).out) << name;
        EXPECT_EQ(asked.out, runCliOn({"-d", name, "--help", "--no-such-option"}).out) << name;
        EXPECT_EQ(asked.out.rfind("Usage: pellugo-cli [-d] " + std::string(verb.usage.front()) + "\n", 0), 0u)
            << asked.out;
        for (const OptionUse &use : optionUses()) {
            const bool takes = std::find(use.commands.begin(), use.commands.end(), verb.name) != use.commands.end();
            EXPECT_EQ(asked.out.find("\n  " + std::string(use.option) + " ") != std::string::npos, takes)
                << name << " " << use.option;
        }
    }
}

TEST(Help, AWrongCommandLineSaysWhatInOneLineAndWhereToReadMore)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"dump"}, "pellugo-cli: dump takes one FILE\nFor more, run pellugo-cli dump --help.\n"},
        {{"add", "--name", "A"},
         "pellugo-cli: add takes --name NAME and --path PATH, or --block FILE\n"
         "For more, run pellugo-cli add --help.\n"},
        {{"list", "--verbose"}, "pellugo-cli: unknown option \"--verbose\"\nFor more, run pellugo-cli list --help.\n"},
        {{"frobnicate"}, "pellugo-cli: unknown command \"frobnicate\"\nFor the commands, run pellugo-cli --help.\n"},
        {{}, "pellugo-cli: no command given\nFor the commands, run pellugo-cli --help.\n"},
        {{"help", "frobnicate"},
         "pellugo-cli: unknown command \"frobnicate\"\nFor the commands, run pellugo-cli --help.\n"},
        {{"help", "add", "list"},
         "pellugo-cli: help takes one COMMAND at most\nFor the commands, run pellugo-cli --help.\n"},
    };
    for (const Case &wrong : cases) {
        const CliRun run = runCliOn(wrong.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, wrong.err);
    }
}

TEST(Help, TheManualPageHoldsEveryVerbsText)
{
    const std::string page = manPage("1.2.3");
    EXPECT_EQ(page.rfind(".TH PELLUGO-CLI 1 ", 0), 0u);
    for (const Verb &verb : verbs()) {
        std::string name;
        for (const char c : verb.name)
            name += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(".SS " + name), std::string::npos) << verb.name;
    }
}

} // namespace
} // namespace pellugo
