// A start through pellugo-start.exe beside a direct start of the same
// program, side by side in one run: each round starts the stand-in console
// add-on (which ends at once) directly and through the starter with no
// options, in turns, and waits until it has ended; the medians and their
// difference are printed. Run under Wine by bench/compare-starter.
//
//   starter_bench STARTER ADDON [ROUNDS]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Milliseconds from CreateProcess until the process has ended.
double timedRun(const std::wstring &program, std::wstring commandLine)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: starter_bench STARTER ADDON [ROUNDS]\n");
        return 2;
    }
    const std::wstring starter = argv[1];
    const std::wstring addon = argv[2];
    const int rounds = argc > 3 ? std::max(1, static_cast<int>(std::wcstol(argv[3], nullptr, 10))) : 20;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring record = std::wstring(temp) + L"pellugo-starter-bench.txt";
    const std::wstring addonArguments = L" \"" + record + L"\" 0";

    std::vector<double> direct, started;
    // One of each first, unmeasured: the first start of a program reads it from disk.
    timedRun(addon, L"\"" + addon + L"\"" + addonArguments);
    timedRun(starter, L"\"" + starter + L"\" -- \"" + addon + L"\"" + addonArguments);
    for (int round = 0; round < rounds; ++round) {
        // In turns, so that neither always runs on a warmer system.
        const bool directFirst = round % 2 == 0;
        for (int each = 0; each < 2; ++each) {
            if ((each == 0) == directFirst)
                direct.push_back(timedRun(addon, L"\"" + addon + L"\"" + addonArguments));
            else
                started.push_back(timedRun(starter, L"\"" + starter + L"\" -- \"" + addon + L"\"" + addonArguments));
        }
    }
    DeleteFileW(record.c_str());
    if (std::find(direct.begin(), direct.end(), -1.0) != direct.end()
        || std::find(started.begin(), started.end(), -1.0) != started.end()) {
        std::fprintf(stderr, "starter_bench: a program did not start\n");
        return 1;
    }
    const double a = median(direct), b = median(started);
    std::printf("%d rounds, median wall time from the start until the add-on has ended:\n", rounds);
    std::printf("  direct start           %8.1f ms\n", a);
    std::printf("  through pellugo-start  %8.1f ms\n", b);
    std::printf("  the starter adds       %8.1f ms (%.2fx)\n", b - a, a > 0 ? b / a : 0.0);
    return 0;
}
