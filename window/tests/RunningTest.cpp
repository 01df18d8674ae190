// Which add-on programs run, as the tree shows it while the simulator runs:
// a word after each block's name and since when in its tooltip, looked at
// again every few seconds; nothing while the simulator does not run.

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>

#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// The simulator and, started by it, one add-on program, both `sleep` under
// the Windows names a Wine process shows, in the prefix `prefix`. Both end
// with this object.
class FakeSimulator {
public:
    FakeSimulator(const std::filesystem::path &prefix, const std::string &addon)
    {
        // Everything the children need is made before the fork.
        const std::string variable = "WINEPREFIX=" + prefix.string();
        std::string simulatorName = "C:\\FSX\\fsx.exe";
        std::string addonName = addon;
        std::string seconds = "30";
        char *simulatorArgv[] = {simulatorName.data(), seconds.data(), nullptr};
        char *addonArgv[] = {addonName.data(), seconds.data(), nullptr};
        char *envp[] = {const_cast<char *>(variable.c_str()), nullptr};
        m_simulator = fork();
        if (m_simulator == 0) {
            setpgid(0, 0);
            if (fork() == 0)
                execve("/bin/sleep", addonArgv, envp);
            else
                execve("/bin/sleep", simulatorArgv, envp);
            _exit(127);
        }
        setpgid(m_simulator, m_simulator);
    }
    ~FakeSimulator()
    {
        if (m_simulator > 0) {
            kill(-m_simulator, SIGTERM);
            waitpid(m_simulator, nullptr, 0);
        }
    }
    FakeSimulator(const FakeSimulator &) = delete;
    FakeSimulator &operator=(const FakeSimulator &) = delete;

    // Ends the simulator and its add-on now.
    void end()
    {
        kill(-m_simulator, SIGTERM);
        waitpid(m_simulator, nullptr, 0);
        m_simulator = -1;
    }

private:
    pid_t m_simulator = -1;
};

QString runningOn(const FormFixture &run, std::string_view row)
{
    return run.indexAt(row).data(EntryModel::RunningRole).toString();
}

} // namespace

class RunningTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void blocksSayWhetherTheirProgramRunsWhileTheSimulatorDoes();
};

void RunningTest::blocksSayWhetherTheirProgramRunsWhileTheSimulatorDoes()
{
    FormFixture run;
    const std::string painter = run.writeProgram("Tools\\painter.exe");
    run.writeLaunchFile(launchXml("<Launch.Addon><Name>Painter</Name><Path>" + painter
                                  + "</Path></Launch.Addon><Launch.Addon><Name>Radio</Name>"
                                    "<Path>C:\\Tools\\radio.exe</Path></Launch.Addon>"));
    (void)run.start();
    QVERIFY(run.showActive());
    // Without the simulator nothing is said, whatever runs.
    QTest::qWait(500);
    QCOMPARE(runningOn(run, "Launch.Addon[1]"), QString());
    QCOMPARE(runningOn(run, "Launch.Addon[2]"), QString());

    FakeSimulator simulator(run.prefix(), painter);
    QVERIFY(QTest::qWaitFor([&] { return runningOn(run, "Launch.Addon[1]") == "runs"; }, 10000));
    QCOMPARE(runningOn(run, "Launch.Addon[2]"), QString("does not run"));
    // A screen reader hears the mark with the row.
    QVERIFY(run.indexAt("Launch.Addon[2]").data(Qt::AccessibleDescriptionRole).toString().contains("does not run"));
    const QString tip = run.indexAt("Launch.Addon[1]").data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains("Runs since") && tip.contains("started by the simulator"), qPrintable(tip));
    // Element rows carry no mark.
    QCOMPARE(runningOn(run, "Launch.Addon[1]/Path"), QString());

    simulator.end();
    QVERIFY(QTest::qWaitFor([&] { return runningOn(run, "Launch.Addon[1]").isEmpty(); }, 10000));
    QCOMPARE(runningOn(run, "Launch.Addon[2]"), QString());
}

QTEST_MAIN(RunningTest)
#include "RunningTest.moc"
