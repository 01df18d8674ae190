#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "document/WindowsText.h"
#include <shellapi.h>
#endif

namespace {

// The arguments in UTF-8. Windows hands main() its arguments in the ANSI
// code page, which cannot hold every file name; its wide command line can.
std::vector<std::string> argumentsOf(int argc, char **argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(pellugo::utf8Of(wide[i]));
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // A list written to standard output keeps its CR LF line ends as they are.
    _setmode(_fileno(stdout), _O_BINARY);
    // A block text on standard input is read as its bytes, as a file is.
    _setmode(_fileno(stdin), _O_BINARY);
    // Everything printed is UTF-8; a console shows it as such.
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args = argumentsOf(argc, argv);
    const pellugo::SystemEnvironment env;
    return pellugo::runCli(args, std::cin, std::cout, std::cerr, env, pellugo::ProcessEnd::WithCommand);
}
