// The editor's window on a list of 20,000 add-on blocks against the same
// window on a list of the header block alone, side by side in one run: from
// the window's creation until its first picture is painted, of that the
// showing and painting alone, until the picture with the list (a long list
// is read beside the window), until the judging of the blocks after it is
// in, and how long a picture takes while that judging runs; and as a user sees it, from starting a process of the
// editor's window until its first picture. The two alternate round by round;
// the medians and their ratios are printed against the goal of 1.5 times,
// and what reading the two lists alone takes, which the window cannot make
// shorter.
//
//   window_list_bench [ROUNDS] [BLOCKS]     (QT_QPA_PLATFORM=offscreen without a display)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "Generate.h"
#include "WindowBench.h"
#include "host/Environment.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Startup.h"
#include "window/Unit1.h"

namespace {

using pellugo::bench::SilentDialogs;
using pellugo::bench::median;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double Goal = 1.5;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Run {
    double painted = 0;  // seconds until the first picture
    double shown = 0;    // of them, from show() on
    double listed = 0;   // seconds until the picture with the list
    double settled = 0;  // seconds until the judging after it was in
    double repaint = 0;  // seconds a picture took while the judging ran
    double handOver = 0; // seconds the window's thread took to start the judging
    std::size_t rows = 0;
};

Run showWindow(const pellugo::FixedEnvironment &env, SilentDialogs &dialogs)
{
    const Clock::time_point start = Clock::now();
    pellugo::TForm1 form([&] { return pellugo::runStartup({}, env); }, dialogs);
    const Clock::time_point created = Clock::now();
    form.show();
    (void)form.grab();
    const Clock::time_point painted = Clock::now();
    // A long list is read beside the window: the picture with it follows.
    form.waitForList();
    (void)form.grab();
    const Clock::time_point listed = Clock::now();
    // The judging starts once that picture is out; a long list is judged
    // beside the window, which draws meanwhile.
    QApplication::processEvents();
    const Clock::time_point beforeRepaint = Clock::now();
    (void)form.grab();
    const double repaint = seconds(beforeRepaint, Clock::now());
    while (form.judging())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const Clock::time_point settled = Clock::now();
    return {seconds(start, painted), seconds(created, painted), seconds(start, listed), seconds(start, settled),
            repaint, seconds(listed, beforeRepaint), form.entries().roots().size()};
}

// Seconds to read the list that start-up finds in `env`, outside any window.
double readList(const pellugo::FixedEnvironment &env)
{
    pellugo::StartupState state = pellugo::runStartup({}, env);
    const Clock::time_point start = Clock::now();
    pellugo::EntryTree tree;
    (void)pellugo::openLaunchList(tree, state);
    return seconds(start, Clock::now());
}

// The whole-process round: a process of its own that shows the window on
// the prefix at `root` and says so on standard output once its first
// picture is painted.
int showOnce(int argc, char **argv, const fs::path &root)
{
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    const pellugo::FixedEnvironment env = pellugo::bench::prefixEnvironment(root);
    pellugo::TForm1 form([&] { return pellugo::runStartup({}, env); }, dialogs);
    form.show();
    (void)form.grab();
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    return dialogs.shown == 0 ? 0 : 1;
}

// Seconds from starting a process of this program that shows the window on
// the prefix at `root` until its first picture; a negative number when it
// did not show it.
double processUntilPainted(const fs::path &root)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {"--show", QString::fromStdString(root.string())});
    if (!child.waitForReadyRead(120000))
        return -1;
    const double painted = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    child.waitForFinished(120000);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? painted : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--show")
        return showOnce(argc, argv, argv[2]);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const std::size_t blocks = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 20000;

    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    const pellugo::FixedEnvironment full =
        pellugo::bench::makePrefix(root / "full", pellugo::bench::launchFileText(blocks));
    const pellugo::FixedEnvironment header = pellugo::bench::makePrefix(root / "header", pellugo::bench::launchFileText(0));
    SilentDialogs dialogs;

    // Both lists open cleanly, whole, and nothing is asked.
    if (showWindow(full, dialogs).rows != 4 + blocks || showWindow(header, dialogs).rows != 4 || dialogs.shown != 0) {
        std::fprintf(stderr, "window_list_bench: the lists did not open as expected\n");
        return 1;
    }

    std::vector<double> paintedFull, paintedHeader, shownFull, shownHeader, listedFull, listedHeader, settledFull,
        settledHeader, repaintFull, repaintHeader, handOverFull, handOverHeader, readFull, readHeader;
    for (int round = 0; round < rounds; ++round) {
        // Each goes first in every other round.
        const bool fullFirst = round % 2 == 0;
        for (const bool withBlocks : {fullFirst, !fullFirst}) {
            const Run run = showWindow(withBlocks ? full : header, dialogs);
            (withBlocks ? paintedFull : paintedHeader).push_back(run.painted);
            (withBlocks ? shownFull : shownHeader).push_back(run.shown);
            (withBlocks ? listedFull : listedHeader).push_back(run.listed);
            (withBlocks ? settledFull : settledHeader).push_back(run.settled);
            (withBlocks ? repaintFull : repaintHeader).push_back(run.repaint);
            (withBlocks ? handOverFull : handOverHeader).push_back(run.handOver);
        }
        for (const bool withBlocks : {fullFirst, !fullFirst})
            (withBlocks ? readFull : readHeader).push_back(readList(withBlocks ? full : header));
    }

    std::vector<double> processFull, processHeader;
    for (int round = 0; round < rounds; ++round) {
        const bool fullFirst = round % 2 == 0;
        for (const bool withBlocks : {fullFirst, !fullFirst}) {
            const double painted = processUntilPainted(root / (withBlocks ? "full" : "header"));
            if (painted < 0) {
                std::fprintf(stderr, "window_list_bench: the window's process did not show the list\n");
                return 1;
            }
            (withBlocks ? processFull : processHeader).push_back(painted);
        }
    }

    const double ratio = median(paintedFull) / median(paintedHeader);
    const double processRatio = median(processFull) / median(processHeader);
    std::printf("%d rounds, medians from the window's creation\n", rounds);
    std::printf("                           first picture  (shown and painted)   with the list   judged"
                "    reading the list alone\n");
    std::printf("  %6zu add-on blocks:   %10.2f ms %10.2f ms %14.2f ms %10.2f ms %12.2f ms\n", blocks,
                median(paintedFull) * 1000, median(shownFull) * 1000, median(listedFull) * 1000,
                median(settledFull) * 1000, median(readFull) * 1000);
    std::printf("  the header block alone:%10.2f ms %10.2f ms %14.2f ms %10.2f ms %12.2f ms\n",
                median(paintedHeader) * 1000, median(shownHeader) * 1000, median(listedHeader) * 1000,
                median(settledHeader) * 1000, median(readHeader) * 1000);
    std::printf("  ratio:                 %10.3f    %10.3f    %14.3f    %10.3f\n", ratio,
                median(shownFull) / median(shownHeader), median(listedFull) / median(listedHeader),
                median(settledFull) / median(settledHeader));
    std::printf("a picture while the judging runs: %.2f ms (%zu blocks), %.2f ms (the header block)\n",
                median(repaintFull) * 1000, blocks, median(repaintHeader) * 1000);
    std::printf("the window's own events until the judging runs beside it: %.2f ms (%zu blocks), %.2f ms (the header "
                "block, judged in them)\n",
                median(handOverFull) * 1000, blocks, median(handOverHeader) * 1000);
    std::printf("first picture within %.1f times: %s\n", Goal, ratio <= Goal ? "yes" : "no");
    std::printf("as a user sees it, medians from starting the window's process to its first picture\n");
    std::printf("  %6zu add-on blocks:   %10.2f ms\n", blocks, median(processFull) * 1000);
    std::printf("  the header block alone:%10.2f ms\n", median(processHeader) * 1000);
    std::printf("  ratio:                 %10.3f\n", processRatio);
    std::printf("first picture within %.1f times: %s\n", Goal, processRatio <= Goal ? "yes" : "no");
    return 0;
}
