#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "addons/StartOptions.h"
#include "addons/StarterBlocks.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

// The arguments after a program's name, as CommandLineToArgvW gives them.
struct SplitCase : TableRow {
    const char *commandLine;
    std::vector<std::string> arguments;
};

class SplitArguments : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitArguments, AsWindowsSplitsThem)
{
    EXPECT_EQ(splitWindowsArguments(GetParam().commandLine), GetParam().arguments);
}

const SplitCase SplitRows[] = {
    {"Blanks", " a\t b  c ", {"a", "b", "c"}},
    {"Nothing", "  ", {}},
    {"QuotedBlank", R"("a b" c)", {"a b", "c"}},
    {"QuotesInsideAWord", R"(a"b c"d e)", {"ab cd", "e"}},
    {"BackslashesAlone", R"(C:\A\ b\\c)", {R"(C:\A\)", R"(b\\c)"}},
    {"OddBackslashesKeepTheQuote", R"(a\\\"b c)", {R"(a\"b)", "c"}},
    {"EvenBackslashesOpenQuotes", R"(a\\\\"b c" d)", {R"(a\\b c)", "d"}},
    {"EmptyQuoted", R"("" "")", {"", ""}},
    {"TwoQuotesInQuotesAreAQuoteAndClose", R"("a""b c")", {"a\"b", "c"}},
    {"ThreeQuotesOutsideAreAQuote", R"(a"""b c)", {"a\"b", "c"}},
    {"ThreeQuotesInsideStayInside", R"("a"""b c")", {"a\"b c"}},
    {"UnclosedQuoteRunsToTheEnd", R"("a b)", {"a b"}},
};
INSTANTIATE_TEST_SUITE_P(Rule, SplitArguments, testing::ValuesIn(SplitRows), RowLabel());

TEST(QuoteWindowsArgument, GivesEveryArgumentBackThroughTheSplit)
{
    for (const std::string argument : {"", "a", "a b", R"(C:\Program Files\)", R"(say "hi")", R"(\\server\x\")",
                                       "\t", R"(a\\"b)", "ü ß"}) {
        for (const bool always : {false, true}) {
            const std::string quoted = quoteWindowsArgument(argument, always);
            EXPECT_EQ(splitWindowsArguments(quoted), std::vector<std::string>{argument}) << quoted;
            EXPECT_EQ(splitWindowsArguments(quoted + " " + quoted), (std::vector<std::string>{argument, argument}));
        }
    }
    EXPECT_EQ(quoteWindowsArgument("plain"), "plain");
    EXPECT_EQ(quoteWindowsArgument(R"(C:\A\app.exe)", true), R"("C:\A\app.exe")");
}

TEST(WithoutProgramName, LeavesOutTheFirstWordAsWindowsReadsAProgramsName)
{
    EXPECT_EQ(withoutProgramName(R"("C:\Pro gram\pellugo-start.exe" --once -- a.exe)"), "--once -- a.exe");
    // A program's name ends at its second quote; backslashes escape nothing there.
    EXPECT_EQ(withoutProgramName(R"("C:\A\" -- b)"), "-- b");
    EXPECT_EQ(withoutProgramName("start.exe\t\t-- a.exe x"), "-- a.exe x");
    EXPECT_EQ(withoutProgramName("start.exe"), "");
    // Started with its options alone.
    EXPECT_EQ(withoutProgramName("  --wait 5 -- a.exe"), "--wait 5 -- a.exe");

    // The starter's name with blanks that nobody quoted.
    EXPECT_EQ(starterArguments(R"(C:\Users\Jo Ann\Pellugo\Pellugo-Start.exe --once -- a.exe)"), "--once -- a.exe");
    EXPECT_EQ(starterArguments(R"("C:\Jo Ann\pellugo-start.exe" -- a.exe)"), "-- a.exe");
    EXPECT_EQ(starterArguments("-- a.exe"), "-- a.exe");
    EXPECT_EQ(starterArguments("start.exe a.exe"), "a.exe");
}

// A block's Path and CommandLine, and what it starts.
struct BlockCase : TableRow {
    const char *path;
    const char *commandLine;
    StartForm form;
    const char *program;
    const char *arguments;
    StartOptions options;
    bool problem = false;
    const char *folder = "";
    bool convertible = false;
};

class ReadBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(ReadBlock, SaysWhatItStarts)
{
    const BlockCase &row = GetParam();
    const BlockStart start = readBlockStart(row.path, row.commandLine);
    EXPECT_EQ(start.form, row.form);
    EXPECT_EQ(start.problem.empty(), !row.problem) << start.problem;
    if (row.problem)
        return;
    EXPECT_EQ(start.program, row.program);
    EXPECT_EQ(start.arguments, row.arguments);
    EXPECT_EQ(start.options, row.options);
    EXPECT_EQ(start.folder, row.folder);
    EXPECT_EQ(start.convertible, row.convertible);
}

StartOptions waiting(int seconds, std::string after = {})
{
    StartOptions options;
    options.waitSeconds = seconds;
    options.after = std::move(after);
    return options;
}

StartOptions flags(bool simFolder, bool close, bool minimized, bool once)
{
    StartOptions options;
    options.simFolder = simFolder;
    options.closeWithSimulator = close;
    options.minimized = minimized;
    options.once = once;
    return options;
}

const char *const Starter = R"(C:\Users\me\AppData\Local\Pellugo\pellugo-start.exe)";

const BlockCase BlockRows[] = {
    {"Plain", R"(C:\A\app.exe)", "/port 5 ", StartForm::Plain, R"(C:\A\app.exe)", "/port 5 ", {}},
    {"StarterNoOptions", Starter, R"(-- "C:\A\app.exe")", StartForm::Starter, R"(C:\A\app.exe)", "", {}},
    {"StarterArgumentsByteForByte", Starter, R"(--once -- "C:\A b\app.exe"  "x  y" \"z\"  )", StartForm::Starter,
     R"(C:\A b\app.exe)", R"("x  y" \"z\"  )", flags(false, false, false, true)},
    {"StarterEveryOption", R"("c:\x\PELLUGO-START.EXE")",
     R"(--wait 30 --after "Other App.exe" --sim-folder --close-with-simulator --minimized --once -- app.exe -v)",
     StartForm::Starter, "app.exe", "-v",
     [] {
         StartOptions options = flags(true, true, true, true);
         options.waitSeconds = 30;
         options.after = "Other App.exe";
         return options;
     }()},
    {"StarterArgumentsLookLikeOptions", Starter, R"(-- a.exe --wait 5 -- b)", StartForm::Starter, "a.exe",
     "--wait 5 -- b", {}},
    {"StarterNoSeparator", Starter, R"(--wait 5 a.exe)", StartForm::Starter, "", "", {}, true},
    {"StarterNoProgram", Starter, R"(--once --)", StartForm::Starter, "", "", {}, true},
    {"StarterEmptyProgram", Starter, R"(-- "")", StartForm::Starter, "", "", {}, true},
    {"StarterUnknownOption", Starter, R"(--hidden -- a.exe)", StartForm::Starter, "", "", {}, true},
    {"StarterWaitNotANumber", Starter, R"(--wait soon -- a.exe)", StartForm::Starter, "", "", {}, true},
    {"StarterWaitNegative", Starter, R"(--wait -5 -- a.exe)", StartForm::Starter, "", "", {}, true},
    {"StarterWaitTooLong", Starter, R"(--wait 86401 -- a.exe)", StartForm::Starter, "", "", {}, true},
    {"StarterWaitLongest", Starter, R"(--wait 86400 -- a.exe)", StartForm::Starter, "a.exe", "", waiting(86400)},
    {"StarterAfterNothing", Starter, R"(--after -- a.exe)", StartForm::Starter, "", "", {}, true},
    {"CmdStartHandMade", R"(C:\Windows\System32\cmd.exe)",
     R"(/C START "" /D "C:\My Tools" "C:\My Tools\app.exe" -x "y z")", StartForm::CmdStart,
     R"(C:\My Tools\app.exe)", R"(-x "y z")", {}, false, R"(C:\My Tools)", true},
    {"CmdStartProgramInFolder", "cmd", R"(/c start "title" /d C:\Tools\ app.exe)", StartForm::CmdStart,
     R"(C:\Tools\app.exe)", "", {}, false, R"(C:\Tools\)", true},
    {"CmdStartNoFolderIsTheSimulators", "CMD.EXE", R"(/C START "" "C:\Tools\app.exe")", StartForm::CmdStart,
     R"(C:\Tools\app.exe)", "", flags(true, false, false, false), false, "", true},
    {"CmdStartMinimised", "cmd.exe", R"(/Q /C START "" /MIN /DC:\T C:\T\a.exe)", StartForm::CmdStart,
     R"(C:\T\a.exe)", "", flags(false, false, true, false), false, R"(C:\T)", true},
    {"CmdStartWholeCommandQuoted", "cmd.exe", R"(/C "START "" /D "C:\T" "C:\T\a.exe"")", StartForm::CmdStart,
     R"(C:\T\a.exe)", "", {}, false, R"(C:\T)", true},
    {"CmdStartOtherFolderNotConvertible", "cmd.exe", R"(/C START "" /D "C:\Data" "C:\T\a.exe")",
     StartForm::CmdStart, R"(C:\T\a.exe)", "", {}, false, R"(C:\Data)", false},
    {"CmdStartOtherSwitchNotConvertible", "cmd.exe", R"(/C START "" /HIGH /D C:\T C:\T\a.exe)",
     StartForm::CmdStart, R"(C:\T\a.exe)", "", {}, false, R"(C:\T)", false},
    {"CmdStartNoProgram", "cmd.exe", R"(/C START "" /D C:\T)", StartForm::CmdStart, "", "", {}, true},
    {"CmdOtherCommandIsPlain", R"(C:\Windows\cmd.exe)", R"(/C run.bat)", StartForm::Plain, R"(C:\Windows\cmd.exe)",
     "/C run.bat", {}},
    {"CmdKeepIsPlain", "cmd.exe", R"(/K START a.exe)", StartForm::Plain, "cmd.exe", "/K START a.exe", {}},
};
INSTANTIATE_TEST_SUITE_P(Rule, ReadBlock, testing::ValuesIn(BlockRows), RowLabel());

TEST(StarterBlock, WritesTheOptionsAndTheQuotedProgramAndReadsThemBack)
{
    StartOptions options = flags(true, true, true, true);
    options.waitSeconds = 12;
    options.after = "Sim Link.exe";
    const BlockCommand block = starterBlock(Starter, options, R"(C:\A b\app.exe)", R"(-x "y  z" )");
    EXPECT_EQ(block.path, Starter);
    EXPECT_EQ(block.commandLine, R"(--wait 12 --after "Sim Link.exe" --sim-folder --close-with-simulator --minimized )"
                                 R"(--once -- "C:\A b\app.exe" -x "y  z" )");
    const BlockStart read = readBlockStart(block.path, block.commandLine);
    EXPECT_EQ(read.options, options);
    EXPECT_EQ(read.program, R"(C:\A b\app.exe)");
    EXPECT_EQ(read.arguments, R"(-x "y  z" )");

    EXPECT_EQ(starterBlock(Starter, {}, "a.exe", "").commandLine, R"(-- "a.exe")");
    EXPECT_EQ(plainBlock(read.program, read.arguments), (BlockCommand{R"(C:\A b\app.exe)", R"(-x "y  z" )"}));
    EXPECT_FALSE(StartOptions{}.any());
    EXPECT_TRUE(waiting(1).any());
}

TEST(WindowsNames, PartsOfPathsAndProgramNames)
{
    EXPECT_EQ(windowsFileName(R"(C:\A\b.exe)"), "b.exe");
    EXPECT_EQ(windowsFileName("b.exe"), "b.exe");
    EXPECT_EQ(windowsFolderOf(R"(C:\A\b.exe)"), R"(C:\A)");
    EXPECT_EQ(windowsFolderOf(R"(C:\b.exe)"), R"(C:\)");
    EXPECT_EQ(windowsFolderOf("b.exe"), "");
    EXPECT_TRUE(sameProgramName("FlightSimulator.exe", "flightsimulator"));
    EXPECT_TRUE(sameProgramName("a", "A.EXE"));
    EXPECT_FALSE(sameProgramName("a.exe", "a.com"));
    EXPECT_FALSE(isStarterPath(R"(C:\x\pellugo-start.exe.bak)"));
}

TEST(StartOptionsWords, SayEveryOptionInBothLanguages)
{
    StartOptions options = flags(true, true, true, true);
    options.waitSeconds = 30;
    options.after = "Sim Link.exe";
    EXPECT_EQ(startOptionsWords(options, false), "starts 30 s after the simulator, once Sim Link.exe runs, in the "
                                                 "simulator's folder, closes with the simulator, minimised, only once");
    EXPECT_EQ(startOptionsWords(options, true), "startet 30 s nach dem Simulator, sobald Sim Link.exe läuft, im Ordner "
                                                "des Simulators, schließt mit dem Simulator, minimiert, nur einmal");
    EXPECT_EQ(startOptionsWords({}, false), "");
}

} // namespace
} // namespace pellugo
