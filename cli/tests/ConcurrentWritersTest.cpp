// Writers of one launch list started at the same moment, each its own
// pellugo-cli process, as installers run it side by side: every one exits 0
// and none loses what another wrote.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "document/Load.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;

using Command = std::vector<std::string>;

// How one process of a batch ended and what it printed.
struct Finished {
    Command args;
    int status = -1;    // its exit status; -1 when it did not exit
    std::string how;    // "exit 0", "killed by signal 6", "hung, killed"
    bool hung = false;
    std::string out;
    std::string err;
};

// A batch still running after this long has hung, however busy the machine;
// its processes are killed so that the test ends.
constexpr auto HangAfter = std::chrono::seconds(60);

// Starts pellugo-cli once for each of `commands`. Every process waits at a
// gate until the last one is started, then all go together, so that they
// overlap. They run in a fresh environment whose home, in `folder`, holds no
// Wine prefix; what each prints goes to files in `folder`.
std::vector<Finished> runTogether(const TempFolder &folder, const std::vector<Command> &commands)
{
    const fs::path home = folder / "home";
    const fs::path output = folder / "output";
    fs::create_directories(home);
    fs::create_directories(output);

    std::vector<std::string> environment{"HOME=" + home.string(), "LANG=en_US.UTF-8", "PATH=/usr/bin:/bin"};
    // In a sanitized build the processes stop on an error as the test does.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char *value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    }
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Everything a child needs is made before the first fork: between fork
    // and exec it calls only what is safe there.
    std::vector<Command> argStrings;
    for (const Command &command : commands) {
        argStrings.push_back({PELLUGO_CLI_PROGRAM});
        argStrings.back().insert(argStrings.back().end(), command.begin(), command.end());
    }
    std::vector<std::vector<char *>> argvs;
    for (Command &strings : argStrings) {
        argvs.emplace_back();
        for (std::string &arg : strings)
            argvs.back().push_back(arg.data());
        argvs.back().push_back(nullptr);
    }

    std::vector<Finished> runs(commands.size());
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return {};
    }
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        runs[i].args = commands[i];
        const fs::path outFile = output / (std::to_string(i + 1) + ".out");
        const fs::path errFile = output / (std::to_string(i + 1) + ".err");
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t pid = (out < 0 || err < 0 || nothing < 0) ? -1 : fork();
        if (pid == 0) {
            // Its own copy of the gate's write end would keep the gate shut.
            close(gate[1]);
            char byte;
            ssize_t got;
            do
                got = read(gate[0], &byte, 1);
            while (got < 0 && errno == EINTR);
            dup2(nothing, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            execve(argvs[i][0], argvs[i].data(), envp.data());
            static const char failed[] = "cannot start " PELLUGO_CLI_PROGRAM "\n";
            (void)!write(STDERR_FILENO, failed, sizeof failed - 1);
            _exit(127);
        }
        close(out);
        close(err);
        if (pid < 0) {
            ADD_FAILURE() << "cannot start process " << i + 1 << " of " << commands.size() << ": "
                          << std::strerror(errno);
            runs.resize(pids.size());
            break;
        }
        pids.push_back(pid);
    }
    close(nothing);
    close(gate[0]);
    // Every child reads the end of the pipe at once.
    close(gate[1]);

    const auto deadline = std::chrono::steady_clock::now() + HangAfter;
    std::vector<bool> done(pids.size(), false);
    std::size_t left = pids.size();
    while (left > 0) {
        bool reaped = false;
        for (std::size_t i = 0; i < pids.size(); ++i) {
            int status = 0;
            if (done[i] || waitpid(pids[i], &status, WNOHANG) != pids[i])
                continue;
            done[i] = true;
            reaped = true;
            --left;
            if (WIFEXITED(status)) {
                runs[i].status = WEXITSTATUS(status);
                runs[i].how = "exit " + std::to_string(runs[i].status);
            } else {
                runs[i].how = "killed by signal " + std::to_string(WTERMSIG(status));
            }
        }
        if (left == 0)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            for (std::size_t i = 0; i < pids.size(); ++i) {
                if (done[i])
                    continue;
                kill(pids[i], SIGKILL);
                int status = 0;
                waitpid(pids[i], &status, 0);
                runs[i].hung = true;
                runs[i].how = "hung, killed";
            }
            break;
        }
        if (!reaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].out = readBytes(output / (std::to_string(i + 1) + ".out"));
        runs[i].err = readBytes(output / (std::to_string(i + 1) + ".err"));
    }
    return runs;
}

// The command line of `run`, how it ended and what it printed.
std::string described(const Finished &run)
{
    std::string text = "pellugo-cli";
    for (const std::string &arg : run.args)
        text += " " + arg;
    text += ": " + run.how + "\n";
    for (const auto &[stream, printed] : {std::pair{"stdout", &run.out}, std::pair{"stderr", &run.err}}) {
        if (printed->empty())
            continue;
        text += std::string("  ") + stream + ": " + *printed;
        if (!printed->ends_with('\n'))
            text += '\n';
    }
    return text;
}

// A list in its parts, dumped as TreeDump does: the root items that are no
// add-on block, and each add-on block with its elements.
struct ListParts {
    std::string header;
    std::vector<std::string> blocks;
};

ListParts partsOf(const fs::path &list)
{
    ListParts parts;
    const std::string all = dump(loadFile(list)->tree);
    std::string *into = &parts.header;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\n', at) + 1;
        const std::string line = all.substr(at, end - at);
        at = end;
        if (!line.starts_with(' ')) {
            if (line.starts_with("Launch.Addon=")) {
                parts.blocks.emplace_back();
                into = &parts.blocks.back();
            } else {
                into = &parts.header;
            }
        }
        *into += line;
    }
    return parts;
}

// A block's dump in a few words for messages: its Name, and its Disabled
// unless that is False.
std::string label(const std::string &block)
{
    const auto value = [&](const std::string &element) -> std::string {
        const std::size_t at = block.find("\n  " + element + "=");
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + element.size() + 4;
        return block.substr(from, block.find('\n', from) - from);
    };
    const std::string disabled = value("Disabled");
    const bool plain = disabled.empty() || disabled == "False";
    return "\"" + value("Name") + "\"" + (plain ? "" : " (Disabled=" + disabled + ")");
}

std::string labels(const std::vector<std::string> &blocks)
{
    std::string text;
    for (const std::string &block : blocks)
        text += (text.empty() ? "" : ", ") + label(block);
    return text;
}

// What is wrong with `blocks`, the add-on blocks a list holds after its
// writers: `kept` first, in their order, then each of `added` once, in any
// order. Empty when nothing is.
std::string wrongBlocks(const std::vector<std::string> &blocks, const std::vector<std::string> &kept,
                        std::vector<std::string> added)
{
    std::sort(added.begin(), added.end());
    if (blocks.size() >= kept.size() && std::equal(kept.begin(), kept.end(), blocks.begin())) {
        std::vector<std::string> rest(blocks.begin() + static_cast<std::ptrdiff_t>(kept.size()), blocks.end());
        std::sort(rest.begin(), rest.end());
        if (rest == added)
            return {};
    }
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), added.begin(), added.end());
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> held = blocks;
    std::sort(held.begin(), held.end());
    std::vector<std::string> lost, unexpected;
    std::set_difference(expected.begin(), expected.end(), held.begin(), held.end(), std::back_inserter(lost));
    std::set_difference(held.begin(), held.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));

    std::string text = "the list holds " + std::to_string(blocks.size()) + " add-on blocks (" +
                       std::to_string(expected.size()) + " expected)";
    if (!lost.empty())
        text += "; lost " + std::to_string(lost.size()) + ": " + labels(lost);
    if (!unexpected.empty())
        text += "; unexpected or more than once " + std::to_string(unexpected.size()) + ": " + labels(unexpected);
    if (lost.empty() && unexpected.empty())
        text += "; the blocks that were there moved";
    return text + "\n  it holds, in order: " + labels(blocks) + "\n";
}

// What is beside the list exe.xml in `folder` that should not be: only the
// list, its backup and its dated backups, each a whole list, and hidden files
// such as a lock may be there; no temporary may be left behind.
std::string strayFiles(const fs::path &folder)
{
    static const std::regex dated(R"(exe\.\d{4}-\d{2}-\d{2}-\d{4}(-\d+)?\.bak)");
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string &name : names) {
        if (name.find(".tmp-") != std::string::npos) {
            text += "a temporary is left behind: " + name + "\n";
        } else if (name == "exe.bak" || std::regex_match(name, dated)) {
            try {
                (void)loadFile(folder / name);
            } catch (const LoadError &failure) {
                text += "the backup " + name + " is no whole list: " + failure.what() + "\n";
            }
        } else if (name != "exe.xml" && !name.starts_with('.')) {
            text += "an unexpected file beside the list: " + name + "\n";
        }
    }
    return text;
}

// What went wrong in one batch of writers on `list`: processes that did not
// exit 0, a list that cannot be read, items outside the blocks other than
// `header`, blocks other than `kept` and `added` (see wrongBlocks), files left
// beside it. The summary fits on a line; both are empty when nothing did.
struct Faults {
    std::string summary;
    std::string details;

    void add(const std::string &brief, const std::string &full)
    {
        summary += (summary.empty() ? "" : "; ") + brief;
        details += full;
    }
};

Faults faultsAfter(const std::vector<Finished> &runs, const fs::path &list, const std::string &header,
                   const std::vector<std::string> &kept, const std::vector<std::string> &added)
{
    Faults faults;
    // Which ones, and what they said, is in what each writer did.
    const auto exitedBadly = [](const Finished &run) { return run.status != 0; };
    if (const auto failed = std::count_if(runs.begin(), runs.end(), exitedBadly))
        faults.add(std::to_string(failed) + " of " + std::to_string(runs.size()) + " writers did not exit 0", "");
    try {
        const ListParts after = partsOf(list);
        if (after.header != header)
            faults.add("the items outside the add-on blocks changed",
                       "the items outside the add-on blocks are now:\n" + after.header);
        if (const std::string wrong = wrongBlocks(after.blocks, kept, added); !wrong.empty())
            faults.add(wrong.substr(0, wrong.find('\n')), wrong);
    } catch (const LoadError &failure) {
        faults.add("the list cannot be read", std::string("the list cannot be read: ") + failure.what() + "\n");
    }
    if (const std::string stray = strayFiles(list.parent_path()); !stray.empty())
        faults.add("files are left beside the list", stray);
    return faults;
}

// The failures of a test's rounds: a line for each failed round, and in full
// what went wrong in the first one with what every writer in it did.
class RoundFaults {
public:
    // Records round `round`'s faults, if any; false when its writers hung and
    // further rounds would only hang as well.
    bool record(int round, const Faults &faults, const std::vector<Finished> &runs)
    {
        if (!faults.summary.empty()) {
            m_summary += "round " + std::to_string(round) + ": " + faults.summary + "\n";
            if (m_first.empty()) {
                m_first = "round " + std::to_string(round) + " in full:\n" + faults.details + "what each writer did:\n";
                for (const Finished &run : runs)
                    m_first += described(run);
            }
            ++m_failed;
        }
        return std::none_of(runs.begin(), runs.end(), [](const Finished &run) { return run.hung; });
    }

    void expectNone(int rounds) const
    {
        EXPECT_EQ(m_failed, 0) << m_failed << " of " << rounds << " rounds went wrong:\n"
                               << m_summary << m_first;
    }

private:
    int m_failed = 0;
    std::string m_summary;
    std::string m_first;
};

// Rounds per case: writers that happen to miss each other in one round
// collide in another.
constexpr int Rounds = 15;

// A list with an enabled add-on block for each of `names`, its Path after
// its name.
std::string listWith(const std::vector<std::string> &names)
{
    std::string text = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n<Descr>Launch</Descr>\n";
    for (const std::string &name : names)
        text += "<Launch.Addon><Disabled>False</Disabled><Name>" + name + "</Name><Path>C:\\Tools\\" + name +
                ".exe</Path></Launch.Addon>\n";
    return text + "</SimBase.Document>\n";
}

// The block add appends to exe.xml for NAME and PATH.
std::string addedBlock(const std::string &name, const std::string &path)
{
    return "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=" + name + "\n  Path=" + path +
           "\n  CommandLine=\n  NewConsole=True\n";
}

// The header block add writes when it creates exe.xml.
const std::string NewListHeader = "Descr=Launch\nFilename=exe.xml\nDisabled=False\nLaunch.ManualLoad=False\n";

// `writers` processes that each add a block of their own to one list, which
// is there beforehand with two blocks or not there yet.
struct AddersCase : TableRow {
    int writers;
    bool listThere;
};

class Adders : public testing::TestWithParam<AddersCase> {};

TEST_P(Adders, AllSucceedAndTheListHoldsEveryBlockOnce)
{
    const AddersCase &row = GetParam();
    RoundFaults faults;
    for (int round = 1; round <= Rounds; ++round) {
        TempFolder folder;
        fs::create_directories(folder / "sim");
        const fs::path list = folder / "sim" / "exe.xml";
        ListParts before{NewListHeader, {}};
        if (row.listThere) {
            folder.write("sim/exe.xml", listWith({"Clouds", "Radio"}));
            before = partsOf(list);
        }
        std::vector<Command> commands;
        std::vector<std::string> added;
        for (int i = 1; i <= row.writers; ++i) {
            const std::string name = "Added " + std::to_string(i);
            const std::string path = "C:\\Addons\\i" + std::to_string(i) + ".exe";
            commands.push_back({"add", "--file", list.string(), "--name", name, "--path", path});
            added.push_back(addedBlock(name, path));
        }
        const std::vector<Finished> runs = runTogether(folder, commands);
        ASSERT_EQ(runs.size(), commands.size());
        if (!faults.record(round, faultsAfter(runs, list, before.header, before.blocks, added), runs))
            break;
    }
    faults.expectNone(Rounds);
}

INSTANTIATE_TEST_SUITE_P(ConcurrentWriters, Adders,
                         testing::Values(AddersCase{{"SixOnAList"}, 6, true},
                                         AddersCase{{"TenOnAList"}, 10, true},
                                         AddersCase{{"SixCreatingTheList"}, 6, false},
                                         AddersCase{{"TenCreatingTheList"}, 10, false}),
                         RowLabel());

// Adds, removes and disables on blocks of their own, all at once: each one's
// change is in the list afterwards, and the blocks nobody named are as they
// were, in their order.
TEST(ConcurrentWriters, AddRemoveAndDisableAllLand)
{
    RoundFaults faults;
    for (int round = 1; round <= Rounds; ++round) {
        TempFolder folder;
        fs::create_directories(folder / "sim");
        const fs::path list = folder / "sim" / "exe.xml";
        folder.write("sim/exe.xml", listWith({"Keep A", "Remove 1", "Disable 1", "Remove 2", "Disable 2", "Remove 3",
                                              "Disable 3", "Keep B"}));
        const ListParts before = partsOf(list);

        std::vector<Command> commands;
        std::vector<std::string> added;
        for (int i = 1; i <= 4; ++i) {
            const std::string name = "Added " + std::to_string(i);
            const std::string path = "C:\\Addons\\i" + std::to_string(i) + ".exe";
            commands.push_back({"add", "--file", list.string(), "--name", name, "--path", path});
            added.push_back(addedBlock(name, path));
            if (i <= 3) {
                commands.push_back({"remove", "--file", list.string(), "--name", "Remove " + std::to_string(i)});
                commands.push_back({"disable", "--file", list.string(), "--name", "Disable " + std::to_string(i)});
            }
        }
        std::vector<std::string> kept;
        for (const std::string &block : before.blocks) {
            if (block.find("Name=Remove") != std::string::npos)
                continue;
            std::string after = block;
            if (block.find("Name=Disable") != std::string::npos)
                after.replace(after.find("Disabled=False"), 14, "Disabled=True");
            kept.push_back(after);
        }

        const std::vector<Finished> runs = runTogether(folder, commands);
        ASSERT_EQ(runs.size(), commands.size());
        if (!faults.record(round, faultsAfter(runs, list, before.header, kept, added), runs))
            break;
    }
    faults.expectNone(Rounds);
}

} // namespace
} // namespace pellugo
