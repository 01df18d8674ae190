// The choice at start against the window it stands in for, side by side in
// one run: from start-up until the choice's first picture, on a prefix
// without the designed list that holds eight other lists of 50 add-on
// blocks each, against from start-up until the window's first picture on a
// prefix whose designed list holds 50 blocks. The two alternate round by
// round; the medians and their ratio are printed. The choice should show
// within 1.2 times the window's time.
//
//   choice_start_bench [ROUNDS]     (QT_QPA_PLATFORM=offscreen without a display)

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
#include "startup/ListChoice.h"
#include "startup/Startup.h"
#include "window/Dialogs.h"
#include "window/ListChooser.h"
#include "window/Unit1.h"

namespace {

using pellugo::bench::SilentDialogs;
using pellugo::bench::median;
using pellugo::bench::write;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t Blocks = 50;

// A Wine prefix at `prefix` naming the user's three folders; `lists` below
// drive C: each get the generated list.
pellugo::FixedEnvironment makePrefix(const fs::path &root, const std::string &name,
                                     const std::vector<std::string> &lists)
{
    const fs::path prefix = root / name;
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    write(prefix / "user.reg", "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
                               "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
                               "\"AppData\"=\"C:\\\\users\\\\pilot\\\\AppData\\\\Roaming\"\n"
                               "\"Local AppData\"=\"C:\\\\users\\\\pilot\\\\AppData\\\\Local\"\n");
    write(prefix / "system.reg", "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
                                 "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
                                 "\"Common AppData\"=\"C:\\\\ProgramData\"\n");
    for (const std::string &list : lists)
        write(prefix / "drive_c" / list, list.ends_with(".xml") ? pellugo::bench::launchFileText(Blocks) : "");

    pellugo::FixedEnvironment env;
    env.variables["WINEPREFIX"] = prefix.string();
    env.home = root;
    env.current = root;
    env.program = root / "bin" / "pellugo";
    env.langId = 0x0409;
    return env;
}

// Seconds from start-up until the window's first picture.
double showWindow(const pellugo::FixedEnvironment &env, SilentDialogs &dialogs)
{
    const Clock::time_point start = Clock::now();
    pellugo::TForm1 form([&] { return pellugo::runStartup({}, env); }, dialogs);
    form.show();
    (void)form.grab();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds from start-up until the choice is asked for, with the lists found.
std::vector<double> asked;

// Seconds from start-up until the choice's first picture; the rows it shows.
double showChoice(const pellugo::FixedEnvironment &env, int &rows)
{
    const Clock::time_point start = Clock::now();
    double seconds = 0;
    (void)pellugo::runStartupWithChoice({}, env, [&](const pellugo::ListChoice &choice) {
        asked.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        pellugo::ListChooser chooser(nullptr, choice);
        chooser.show();
        (void)chooser.grab();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rows = static_cast<int>(choice.offers.size());
        return std::optional<std::size_t>();
    });
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    const std::string roaming = "users/pilot/AppData/Roaming/";
    const pellugo::FixedEnvironment designed =
        makePrefix(root, "designed", {roaming + "Microsoft/FSX/exe.xml"});
    const pellugo::FixedEnvironment others = makePrefix(
        root, "others",
        {roaming + "Microsoft/FSX-SE/exe.xml", roaming + "Microsoft/FSX-SE/dll.xml",
         roaming + "Lockheed Martin/Prepar3D v5/exe.xml", roaming + "Lockheed Martin/Prepar3D v5/dll.xml",
         roaming + "Lockheed Martin/Prepar3D v5/Prepar3D.cfg", "ProgramData/Lockheed Martin/Prepar3D v5/exe.xml",
         "ProgramData/Lockheed Martin/Prepar3D v5/dll.xml", roaming + "Microsoft Flight Simulator/exe.xml",
         "users/pilot/AppData/Local/Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/exe.xml"});
    SilentDialogs dialogs;

    int rows = 0;
    (void)showChoice(others, rows);
    (void)showWindow(designed, dialogs);
    if (rows != 9 || dialogs.shown != 0) {
        std::fprintf(stderr, "choice_start_bench: the choice or the window was not as expected (%d rows)\n", rows);
        return 1;
    }

    std::vector<double> windows, choices;
    for (int round = 0; round < rounds; ++round) {
        // Each goes first in every other round.
        if (round % 2 == 0) {
            windows.push_back(showWindow(designed, dialogs));
            choices.push_back(showChoice(others, rows));
        } else {
            choices.push_back(showChoice(others, rows));
            windows.push_back(showWindow(designed, dialogs));
        }
    }
    std::printf("%d rounds, medians from start-up until the first picture\n", rounds);
    std::printf("  the window, its list of %zu blocks:        %8.2f ms\n", Blocks, median(windows) * 1000);
    std::printf("  the choice, 8 lists of %zu blocks counted: %8.2f ms\n", Blocks, median(choices) * 1000);
    std::printf("  of which finding and counting the lists:  %8.2f ms\n", median(asked) * 1000);
    std::printf("  ratio choice / window:                    %8.3f\n", median(choices) / median(windows));
    return 0;
}
