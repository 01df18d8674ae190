// A Windows program that stands in for the simulator or an add-on while
// status is tried under Wine: it waits SECONDS, after starting PROGRAM (with
// the same SECONDS) when one is named, as the simulator starts its add-ons.
//
//   pellugo-fake-program SECONDS [PROGRAM]

#include <cstdlib>
#include <string>

#include <windows.h>

int main(int argc, char **argv)
{
    const unsigned long seconds = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 30;
    if (argc > 2) {
        std::string commandLine = std::string("\"") + argv[2] + "\" " + std::to_string(seconds);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return 1;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    Sleep(seconds * 1000);
    return 0;
}
