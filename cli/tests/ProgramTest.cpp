// The program itself: its standard input read from a pipe to the end, its
// standard output written whole, and output that cannot be written a
// failure, not a success.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

std::string shellWord(const std::string &word)
{
    return "'" + word + "'";
}

std::string contentOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program with `shellLine` after its name, through the shell so
// that standard input and output can be pipes and files, with `piped`'s
// content on standard input through a pipe when one is named; the exit
// status.
int runProgram(const TempFolder &folder, const std::string &shellLine, const std::string &piped = "")
{
    std::string line = "(cd " + shellWord(folder.path().string()) + " && HOME=" + shellWord((folder / "home").string())
        + " LANG=en_US.UTF-8 " + PELLUGO_CLI_PROGRAM + " " + shellLine + ")";
    if (!piped.empty())
        line = "cat " + shellWord((folder / piped).string()) + " | " + line;
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, ReadsBlocksFromAPipeToItsEndAndWritesLongOutputWhole)
{
    TempFolder folder;
    fs::create_directories(folder / "home");
    const fs::path list = folder.write("exe.xml", "<SimBase.Document Type=\"Launch\" version=\"1,0\">"
                                                  "<Descr>Launch</Descr></SimBase.Document>");
    // More than a pipe holds at once, so that the program reads it in pieces;
    // the block comes last.
    std::string text(200 * 1024, 'x');
    for (std::size_t at = 79; at < text.size(); at += 80)
        text[at] = '\n';
    text += "\n<Launch.Addon><Name>Radio</Name><Path>C:\\Radio\\deck.exe</Path></Launch.Addon>\n";
    std::ofstream(folder / "readme.txt", std::ios::binary) << text;

    ASSERT_EQ(runProgram(folder, "add --file exe.xml --block - > out 2> err", "readme.txt"), 0)
        << contentOf(folder / "err");
    EXPECT_NE(contentOf(folder / "out").find("Radio"), std::string::npos) << contentOf(folder / "out");
    EXPECT_EQ(dump(loadFile(list)->tree), "Descr=Launch\nLaunch.Addon=\n  Name=Radio\n  Path=C:\\Radio\\deck.exe\n");

    // Output far longer than the program's buffer, to a pipe, in many small
    // pieces (`list`) and in one (`rewrite` to standard output), of a list
    // large enough for the program to ask for its memory at once: byte for
    // byte what the verbs print in this process.
    std::string many = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr>";
    for (int block = 0; block < 16000; ++block) {
        many += "<Launch.Addon><Name>Add-on " + std::to_string(block)
            + "</Name><Path>C:\\a.exe</Path></Launch.Addon>";
    }
    const fs::path manyList = folder.write("many.xml", many + "</SimBase.Document>");
    ASSERT_GT(fs::file_size(manyList), 1024u * 1024);
    const std::vector<std::vector<std::string>> commands{{"--file", manyList.string(), "list"},
                                                        {"rewrite", manyList.string(), "-"}};
    for (const std::vector<std::string> &args : commands) {
        const std::string &verb = args[0] == "rewrite" ? args[0] : args[2];
        std::string shellLine;
        for (const std::string &arg : args)
            shellLine += shellWord(arg) + " ";
        ASSERT_EQ(runProgram(folder, shellLine + "2> err | cat > printed"), 0) << contentOf(folder / "err");
        const CliRun inProcess = runIn(folder, args);
        ASSERT_GT(inProcess.out.size(), 128u * 1024) << verb;
        EXPECT_EQ(contentOf(folder / "printed"), inProcess.out) << verb;
    }
}

TEST(Program, OutputThatCannotBeWrittenIsAFailure)
{
    TempFolder folder;
    fs::create_directories(folder / "home");
    folder.write("exe.xml", "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Descr>Launch</Descr>"
                            "<Launch.Addon><Name>Radio</Name><Path>C:\\Radio\\deck.exe</Path></Launch.Addon>"
                            "</SimBase.Document>");
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(runProgram(folder, "--file exe.xml list > /dev/full 2> err"), 1);
    EXPECT_EQ(contentOf(folder / "err"), "pellugo-cli: cannot write to standard output\n");
    // A verb that checks its own output says so once, in the same words.
    EXPECT_EQ(runProgram(folder, "rewrite exe.xml - > /dev/full 2> err"), 1);
    EXPECT_EQ(contentOf(folder / "err"), "pellugo-cli: cannot write to standard output\n");
}

} // namespace
} // namespace pellugo
