// The editor's program entry: the application, its title, the one main
// window, and the event loop until that window closes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QStringList>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

#include "host/Environment.h"
#include "startup/ListChoice.h"
#include "startup/Startup.h"
#include "startup/Version.h"
#include "window/Dialogs.h"
#include "window/ListChooser.h"
#include "window/Unit1.h"

namespace {

constexpr const char *NoDisplay =
    "pellugo: no display to show the window on; run it on a desktop "
    "(DISPLAY or WAYLAND_DISPLAY set), or with QT_QPA_PLATFORM=offscreen for tests.\n";

// What Qt reports while the application starts; shown only when it starts.
QStringList startupWarnings;

// Qt ends the process with abort() when no window system can be reached;
// while the application starts, say so in one line and end normally instead.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt's own words say why: the display it tried, the plugin it missed.
        QString reasons;
        for (const QString &warning : std::as_const(startupWarnings))
            reasons += QStringLiteral("pellugo: ") + warning + QLatin1Char('\n');
        reasons += QStringLiteral("pellugo: ") + message + QLatin1Char('\n');
#ifdef Q_OS_WIN
        // A program started from Explorer has no console to print to; Qt's
        // own ending (abort()) would leave the user a runtime error box that
        // says nothing.
        std::fputs(qPrintable(reasons), stderr);
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(reasons.utf16()), L"Pellugo", MB_OK | MB_ICONERROR);
#else
        std::fputs(NoDisplay, stderr);
        std::fputs(qPrintable(reasons), stderr);
#endif
        std::_Exit(EXIT_FAILURE);
    }
    if (type != QtDebugMsg && type != QtInfoMsg)
        startupWarnings.append(message);
}

[[nodiscard]] bool displayReachable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// `pellugo --version` prints the version and starts nothing: it needs no
// display, and Qt has not seen the arguments yet.
[[nodiscard]] bool printedVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") != 0)
            continue;
#ifdef Q_OS_WIN
        // A program with a window gets no console; started from a Command
        // Prompt, it prints into the prompt's.
        if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS))
            (void)std::freopen("CONOUT$", "w", stdout);
#endif
        std::fputs(pellugo::versionLine("pellugo").c_str(), stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (printedVersion(argc, argv))
        return EXIT_SUCCESS;
    if (!displayReachable()) {
        std::fputs(NoDisplay, stderr);
        return EXIT_FAILURE;
    }

    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString &warning : std::as_const(startupWarnings))
        std::fprintf(stderr, "%s\n", qPrintable(warning));

    // The title of the task bar entry, of message boxes and of error boxes.
    QApplication::setApplicationName(QStringLiteral("Pellugo"));
    // Matches the window to its desktop entry, for its icon in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pellugo.Pellugo"));

    // Qt has taken its own options out; the first remaining argument is the switch.
    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments.at(i).toStdString());

    const pellugo::SystemEnvironment environment;
    pellugo::QtDialogs dialogs;
    // Without FILE or --sim and without the designed list, or with --choose,
    // the user picks the list before the window opens.
    // Ctrl+O opens the list picked then as --sim opens it.
    pellugo::TForm1 form([&] { return pellugo::runStartupWithChoice(args, environment, pellugo::askForList); },
                         dialogs, nullptr,
                         [&](const pellugo::LaunchRequest &request) { return pellugo::runStartupFor(request, environment); });
    form.show();
    return QApplication::exec();
}
