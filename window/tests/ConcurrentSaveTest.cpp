// The editor saves its list at closing while pellugo-cli processes add
// blocks to the same list: no writer's block is lost. The editor's own block
// is in the list afterwards; each block an add put there is in the list too,
// or, where the editor was told to overwrite the version another writer had
// made meanwhile, in the copy of that version kept beside the list.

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
#include <string>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QTest>

#include "document/Load.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;
namespace fs = std::filesystem;

namespace {

constexpr int Adders = 4;
// Rounds per row: adds that happen to miss the editor in one round meet it
// in another.
constexpr int Rounds = 4;
// Processes still running after this long have hung, however busy the
// machine; they are killed so that the test ends.
constexpr auto HangAfter = std::chrono::seconds(60);

const std::string Original =
    launchXml("<Descr>Launch</Descr>\n<Launch.Addon><Disabled>False</Disabled><Name>Original</Name>"
              "<Path>C:\\Tools\\original.exe</Path></Launch.Addon>");

// An add-on block as "Name (Path)".
std::string blockLabel(const std::string &name, const std::string &path)
{
    return name + " (" + path + ")";
}

// The add-on blocks of the list `file`, in order, as blockLabel gives them;
// why it cannot be read in `error` otherwise.
std::vector<std::string> blocksOf(const fs::path &file, std::string &error)
{
    EntryTree tree;
    DocumentValues values;
    try {
        (void)LoadTree(tree, values, file);
    } catch (const std::exception &failure) {
        error = file.filename().string() + " cannot be read: " + failure.what();
        return {};
    }
    std::vector<std::string> blocks;
    for (const auto &root : tree.roots()) {
        if (root->name() != "Launch.Addon")
            continue;
        std::string name, path;
        for (const auto &child : root->children()) {
            if (child->name() == "Name")
                name = tree.value(*child);
            else if (child->name() == "Path")
                path = tree.value(*child);
        }
        blocks.push_back(blockLabel(name, path));
    }
    return blocks;
}

std::string joined(const std::vector<std::string> &texts)
{
    std::string text;
    for (const std::string &part : texts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// pellugo-cli processes started together: each waits at a gate until release()
// and then runs, in a fresh environment whose home, in `folder`, holds no
// Wine prefix. What each prints goes to files in `folder`.
class CliProcesses {
public:
    CliProcesses(const fs::path &folder, const std::vector<std::vector<std::string>> &commands)
        : m_output(folder / "output")
    {
        const fs::path home = folder / "home";
        fs::create_directories(home);
        fs::create_directories(m_output);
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
        // Everything a child needs is made before the first fork: between
        // fork and exec it calls only what is safe there.
        std::vector<std::vector<std::string>> argStrings;
        for (const auto &command : commands) {
            argStrings.push_back({PELLUGO_CLI_PROGRAM});
            argStrings.back().insert(argStrings.back().end(), command.begin(), command.end());
        }
        std::vector<std::vector<char *>> argvs;
        for (auto &strings : argStrings) {
            argvs.emplace_back();
            for (std::string &arg : strings)
                argvs.back().push_back(arg.data());
            argvs.back().push_back(nullptr);
        }

        int gate[2];
        if (pipe2(gate, O_CLOEXEC) != 0) {
            m_failure = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        m_gate = gate[1];
        const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const int out = open(outFile(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const int err = open(errFile(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const pid_t pid = (out < 0 || err < 0 || nothing < 0) ? -1 : fork();
            if (pid == 0) {
                dup2(nothing, STDIN_FILENO);
                dup2(out, STDOUT_FILENO);
                dup2(err, STDERR_FILENO);
                // Nothing else stays open: a copy of a gate's write end, its
                // own or another batch's, would keep that gate shut.
                constexpr int GateEnd = 3;
                dup2(gate[0], GateEnd);
                close_range(GateEnd + 1, ~0U, 0);
                char byte;
                ssize_t got;
                do
                    got = read(GateEnd, &byte, 1);
                while (got < 0 && errno == EINTR);
                execve(argvs[i][0], argvs[i].data(), envp.data());
                static const char failed[] = "cannot start " PELLUGO_CLI_PROGRAM "\n";
                (void)!write(STDERR_FILENO, failed, sizeof failed - 1);
                _exit(127);
            }
            if (out >= 0)
                close(out);
            if (err >= 0)
                close(err);
            if (pid < 0) {
                m_failure = "cannot start process " + std::to_string(i + 1) + ": " + std::strerror(errno);
                break;
            }
            m_runs.push_back({pid, commands[i], false, {}});
        }
        if (nothing >= 0)
            close(nothing);
        close(gate[0]);
    }
    ~CliProcesses()
    {
        release();
        // Never leaves a process behind, whatever the test did.
        for (Run &run : m_runs) {
            if (!run.done) {
                kill(run.pid, SIGKILL);
                int status = 0;
                waitpid(run.pid, &status, 0);
            }
        }
    }
    CliProcesses(const CliProcesses &) = delete;
    CliProcesses &operator=(const CliProcesses &) = delete;

    // Why not every process started; empty when all did.
    [[nodiscard]] const std::string &failure() const { return m_failure; }

    // Lets every process go at once: each reads the end of the pipe.
    void release()
    {
        if (m_gate >= 0)
            close(m_gate);
        m_gate = -1;
    }

    // Waits until `count` of the processes have ended, whichever they are.
    // False when they hung and were killed.
    bool waitForEnded(std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + HangAfter;
        for (;;) {
            std::size_t ended = 0;
            for (Run &run : m_runs) {
                int status = 0;
                if (!run.done && waitpid(run.pid, &status, WNOHANG) == run.pid) {
                    run.done = true;
                    run.how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                : "killed by signal " + std::to_string(WTERMSIG(status));
                }
                ended += run.done ? 1 : 0;
            }
            if (ended >= count)
                return true;
            if (std::chrono::steady_clock::now() > deadline) {
                for (Run &run : m_runs) {
                    if (run.done)
                        continue;
                    kill(run.pid, SIGKILL);
                    int status = 0;
                    waitpid(run.pid, &status, 0);
                    run.done = true;
                    run.how = "hung, killed";
                }
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The processes that did not exit 0, each with its command line and
    // what it printed; empty when all did.
    [[nodiscard]] std::string failed() const
    {
        std::string text;
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            const Run &run = m_runs[i];
            if (run.how == "exit 0")
                continue;
            text += "pellugo-cli";
            for (const std::string &arg : run.args)
                text += " " + arg;
            text += ": " + (run.how.empty() ? std::string("still running") : run.how) + "\n";
            for (const fs::path &printed : {outFile(i), errFile(i)}) {
                const std::string bytes = readFile(printed);
                if (!bytes.empty())
                    text += "  " + printed.extension().string().substr(1) + ": " + bytes;
            }
        }
        return text;
    }

private:
    struct Run {
        pid_t pid;
        std::vector<std::string> args;
        bool done = false;
        std::string how;
    };

    [[nodiscard]] fs::path outFile(std::size_t i) const { return m_output / (std::to_string(i + 1) + ".out"); }
    [[nodiscard]] fs::path errFile(std::size_t i) const { return m_output / (std::to_string(i + 1) + ".err"); }

    fs::path m_output;
    int m_gate = -1;
    std::vector<Run> m_runs;
    std::string m_failure;
};

// What is wrong after one round in `folder`, the list's folder: the editor
// wrote `windowBlock` into exe.xml, each of `added` was added by a process
// that exited 0, and `overwritten` tells whether the editor was asked about
// a change and overwrote it. Empty when nothing is.
std::string faultsAfter(const fs::path &folder, const std::string &windowBlock,
                        const std::vector<std::string> &added, bool overwritten)
{
    std::string faults;
    std::string error;
    const std::vector<std::string> inList = blocksOf(folder / "exe.xml", error);
    if (!error.empty())
        return error + "\n";
    // The list holds the block that was there and the editor's, once each,
    // and no add twice.
    for (const std::string &once : {blockLabel("Original", "C:\\Tools\\original.exe"), windowBlock}) {
        if (std::count(inList.begin(), inList.end(), once) != 1)
            faults += "exe.xml does not hold " + once + " once\n";
    }
    for (const std::string &block : added) {
        if (std::count(inList.begin(), inList.end(), block) > 1)
            faults += "exe.xml holds " + block + " more than once\n";
    }

    std::vector<fs::path> changedCopies;
    std::vector<std::string> elsewhere;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("exe.xml.changed"))
            changedCopies.push_back(entry.path());
        else if (name.find(".tmp-") != std::string::npos || name.ends_with(".lock"))
            faults += "left beside the list: " + name + "\n";
    }
    // A copy is kept exactly when the editor overwrote another version.
    if (changedCopies.size() != (overwritten ? 1u : 0u))
        faults += std::to_string(changedCopies.size()) + " changed copies beside the list, the editor "
                  + (overwritten ? "overwrote another version once\n" : "was never asked about a change\n");
    for (const fs::path &copy : changedCopies) {
        std::string unread;
        const std::vector<std::string> kept = blocksOf(copy, unread);
        if (!unread.empty())
            faults += unread + "\n";
        elsewhere.insert(elsewhere.end(), kept.begin(), kept.end());
    }
    for (const std::string &block : added) {
        const bool found = std::find(inList.begin(), inList.end(), block) != inList.end()
                           || std::find(elsewhere.begin(), elsewhere.end(), block) != elsewhere.end();
        if (!found)
            faults += "lost: " + block + "\n";
    }
    if (!faults.empty()) {
        faults += "exe.xml holds: " + joined(inList) + "\n";
        if (!changedCopies.empty())
            faults += "the changed copies hold: " + joined(elsewhere) + "\n";
    }
    return faults;
}

} // namespace

class ConcurrentSaveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void noWritersBlockIsLost_data();
    void noWritersBlockIsLost();
};

void ConcurrentSaveTest::noWritersBlockIsLost_data()
{
    // How many of the adds end before the editor closes; the others run
    // while it saves.
    QTest::addColumn<int>("endedBefore");
    // Whether the last add waits until the editor asks about a change, and
    // runs to its end while the question is open: the version the user
    // agreed to overwrite is then no longer the one on disk.
    QTest::addColumn<bool>("addWhileAsked");
    for (int ended = 0; ended <= Adders; ++ended)
        QTest::addRow("%d of %d adds ended before", ended, Adders) << ended << false;
    QTest::addRow("%d adds ended before, 1 while the change question is open", Adders - 1) << Adders - 1 << true;
}

void ConcurrentSaveTest::noWritersBlockIsLost()
{
    QFETCH(int, endedBefore);
    QFETCH(bool, addWhileAsked);
    const int together = addWhileAsked ? Adders - 1 : Adders;

    for (int round = 1; round <= Rounds; ++round) {
        FormFixture run;
        run.writeLaunchFile(Original);
        const fs::path list = run.settingsFolder() / "exe.xml";
        TForm1 &form = run.start();

        // New AddOn, named in the edit box.
        const std::string windowName = "Window " + std::to_string(round);
        form.Button1Click();
        run.select("Launch.Addon[2]/Name");
        form.Edit1->setText(QString::fromStdString(windowName));
        QCOMPARE(run.value("Launch.Addon[2]/Name"), windowName);
        const std::string windowBlock = blockLabel(windowName, run.value("Launch.Addon[2]/Path"));

        std::vector<std::vector<std::string>> commands, lastCommand;
        std::vector<std::string> added;
        for (int i = 1; i <= Adders; ++i) {
            const std::string name = "Cli" + std::to_string(i);
            const std::string path = "C:\\Addons\\c" + std::to_string(i) + ".exe";
            (i <= together ? commands : lastCommand)
                .push_back({"add", "--file", list.string(), "--name", name, "--path", path});
            added.push_back(blockLabel(name, path));
        }
        CliProcesses adders(run.folder() / "together", commands);
        QVERIFY2(adders.failure().empty(), adders.failure().c_str());
        CliProcesses last(run.folder() / "last", lastCommand);
        QVERIFY2(last.failure().empty(), last.failure().c_str());
        if (addWhileAsked) {
            run.dialogs.duringQuestion = [&] {
                if (!run.dialogs.choices.isEmpty()) {
                    last.release();
                    (void)last.waitForEnded(lastCommand.size());
                }
            };
        }

        // Yes to the save question, Overwrite to every question about a change.
        for (int i = 0; i < 2 + Adders; ++i)
            run.dialogs.answers.push_back(Dialogs::Answer::Yes);
        adders.release();
        QVERIFY2(adders.waitForEnded(std::size_t(endedBefore)), adders.failed().c_str());
        const bool closed = form.close();
        const bool ended = adders.waitForEnded(commands.size()) && last.waitForEnded(lastCommand.size());

        const std::string context = "round " + std::to_string(round) + ", the editor asked:\n"
                                    + run.dialogs.questions.join("\n").toStdString() + "\n";
        const std::string failed = adders.failed() + last.failed();
        QVERIFY2(ended, (context + failed).c_str());
        QVERIFY2(failed.empty(), (context + failed).c_str());
        QVERIFY2(closed, context.c_str());
        // Overwrite was agreed to for the version before the last add: the
        // editor asks again rather than write over that add unasked.
        if (addWhileAsked)
            QVERIFY2(run.dialogs.choices.size() == 2, context.c_str());
        for (const ScriptedDialogs::Shown &error : run.dialogs.errors)
            QFAIL((context + "it showed the error: " + error.text.toStdString()).c_str());
        const bool overwritten = !run.dialogs.choices.isEmpty();
        const std::string faults = faultsAfter(list.parent_path(), windowBlock, added, overwritten);
        QVERIFY2(faults.empty(), (context + faults).c_str());
    }
}

QTEST_MAIN(ConcurrentSaveTest)
#include "ConcurrentSaveTest.moc"
