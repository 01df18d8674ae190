// The editor's window from its creation until its first picture is painted,
// and until its add-on blocks are judged, on a list of 50 add-on blocks whose
// programs are all there, side by side in one run: judging the blocks as the
// editor does, against a start-up state that names no host system, so that
// no file is looked at. The two alternate round by round; the medians and
// their ratios are printed, and what judging alone takes.
//
//   window_start_bench [ROUNDS]     (QT_QPA_PLATFORM=offscreen without a display)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "Generate.h"
#include "WindowBench.h"
#include "host/Environment.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Startup.h"
#include "window/Dialogs.h"
#include "window/Unit1.h"

namespace {

using pellugo::bench::SilentDialogs;
using pellugo::bench::median;
using pellugo::bench::write;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t Blocks = 50;

// The first bytes of a 32-bit Windows program, all that is read of one.
std::string programBytes()
{
    std::string bytes(0x40 + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    bytes[0x44] = 0x4C;
    bytes[0x45] = 0x01;
    bytes[0x56] = 0x02;
    bytes[0x57] = 0x01;
    return bytes;
}

// A Wine prefix whose FSX settings folder holds the generated exe.xml, with
// every program it names on drive C:.
pellugo::FixedEnvironment makePrefix(const fs::path &root)
{
    pellugo::FixedEnvironment env = pellugo::bench::makePrefix(root, pellugo::bench::launchFileText(Blocks));
    const fs::path prefix = env.variables.at("WINEPREFIX");
    for (std::size_t i = 0; i < Blocks; ++i)
        write(prefix / "drive_c/Program Files (x86)" / ("Vendor " + std::to_string(i)) / "tool & helper.exe",
              programBytes());
    return env;
}

struct Run {
    double painted = 0;           // seconds until the first picture
    double judged = 0;            // seconds until the events after it ran
    std::size_t findingsShown = 0;  // with the first picture
    std::size_t findings = 0;       // at the end
};

Run showWindow(const pellugo::FixedEnvironment &env, bool withHost, SilentDialogs &dialogs)
{
    const Clock::time_point start = Clock::now();
    pellugo::TForm1 form(
        [&] {
            pellugo::StartupState state = pellugo::runStartup({}, env);
            if (!withHost)
                state.host = nullptr;
            return state;
        },
        dialogs);
    form.show();
    (void)form.grab();
    const Clock::time_point painted = Clock::now();
    const std::size_t shown = form.findings().size();
    QApplication::processEvents();
    const Clock::time_point judged = Clock::now();
    return {std::chrono::duration<double>(painted - start).count(),
            std::chrono::duration<double>(judged - start).count(), shown, form.findings().size()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    QTemporaryDir folder;
    const pellugo::FixedEnvironment env = makePrefix(fs::path(folder.path().toStdString()));
    SilentDialogs dialogs;

    // Every program is found: judging that looked at the files finds nothing.
    // With one program gone, it finds that one, after the first picture.
    const fs::path first =
        fs::path(env.variables.at("WINEPREFIX")) / "drive_c/Program Files (x86)/Vendor 0/tool & helper.exe";
    fs::rename(first, first.string() + ".away");
    const Run missing = showWindow(env, true, dialogs);
    fs::rename(first.string() + ".away", first);
    if (missing.findingsShown != 0 || missing.findings != 1 || showWindow(env, true, dialogs).findings != 0
        || dialogs.shown != 0) {
        std::fprintf(stderr, "window_start_bench: the list was not judged as expected\n");
        return 1;
    }
    (void)showWindow(env, false, dialogs);

    // The judging alone, outside the window: the context once, the judge once.
    pellugo::StartupState state = pellugo::runStartup({}, env);
    pellugo::EntryTree tree;
    (void)pellugo::openLaunchList(tree, state);
    std::vector<double> contexts;
    std::vector<double> judgings;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        const pellugo::JudgeContext context = pellugo::judgeContextFor(state);
        const Clock::time_point made = Clock::now();
        (void)pellugo::judgeList(tree, state.values, context);
        const Clock::time_point judged = Clock::now();
        contexts.push_back(std::chrono::duration<double>(made - start).count());
        judgings.push_back(std::chrono::duration<double>(judged - made).count());
    }

    std::vector<double> paintedWith, paintedWithout, judgedWith, judgedWithout;
    for (int round = 0; round < rounds; ++round) {
        // Each goes first in every other round.
        const bool judgedFirst = round % 2 == 0;
        for (const bool judging : {judgedFirst, !judgedFirst}) {
            const Run run = showWindow(env, judging, dialogs);
            (judging ? paintedWith : paintedWithout).push_back(run.painted);
            (judging ? judgedWith : judgedWithout).push_back(run.judged);
        }
    }
    std::printf("%zu add-on blocks, %d rounds, medians from the window's creation\n", Blocks, rounds);
    std::printf("                                   first picture   judged\n");
    std::printf("  every program looked at:      %10.2f ms %9.2f ms\n", median(paintedWith) * 1000,
                median(judgedWith) * 1000);
    std::printf("  no host, no file looked at:   %10.2f ms %9.2f ms\n", median(paintedWithout) * 1000,
                median(judgedWithout) * 1000);
    std::printf("  ratio:                        %10.3f    %9.3f\n", median(paintedWith) / median(paintedWithout),
                median(judgedWith) / median(judgedWithout));
    std::printf("judging alone: the context %.2f ms, the %zu blocks %.2f ms\n", median(contexts) * 1000, Blocks,
                median(judgings) * 1000);
    return 0;
}
