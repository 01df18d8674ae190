// A Windows program that stands in for an add-on in the starter's tests:
// it appends to RECORD its working folder and the time it started, then
// waits up to SECONDS (60 unless given) to be asked to close, and when it
// is, appends "asked to close" and ends, unless "stubborn" follows, when it
// runs on; with "launch" it starts itself with RECORD.child and ends at
// once, as a launcher does. Built twice: as a program with a window, which WM_CLOSE asks and
// which records "minimized" when it was asked to start minimised without
// the focus, and as a console
// program (STAND_IN_CONSOLE), which its console's events ask.
//
//   pellugo-stand-in-addon RECORD [SECONDS [stubborn | launch]]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring g_record;
bool g_stubborn = false;

void record(const std::wstring &line)
{
    FILE *file = _wfopen(g_record.c_str(), L"a");
    if (!file)
        return;
    std::fputws((line + L"\n").c_str(), file);
    std::fclose(file);
}

void recordStart()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    record(std::wstring(L"folder ") + folder);
    record(L"started " + std::to_wstring(ticks));
}

#ifdef STAND_IN_CONSOLE
BOOL WINAPI onConsoleEvent(DWORD)
{
    record(L"asked to close");
    if (!g_stubborn)
        ExitProcess(0);
    return TRUE;
}
#else
LRESULT CALLBACK onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        record(L"asked to close");
        if (!g_stubborn)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
#endif

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    g_record = argv[1];
    const DWORD seconds = argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 60;
    g_stubborn = argc > 3 && std::wstring(argv[3]) == L"stubborn";
    recordStart();
    if (argc > 3 && std::wstring(argv[3]) == L"launch") {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = std::wstring(L"\"") + self + L"\" \"" + g_record + L".child\" " + argv[2];
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
            return 1;
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        return 0;
    }
#ifdef STAND_IN_CONSOLE
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    Sleep(seconds * 1000);
#else
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = onMessage;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PellugoStandInAddon";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowW(windowClass.lpszClassName, L"Stand-in add-on", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                      100, nullptr, nullptr, windowClass.hInstance, nullptr);
    // As its starter asks: STARTUPINFO's way to show it, which a window
    // system without a window manager (Wine on a bare X server) may not
    // carry out, so the request is what is recorded.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_SHOWMINNOACTIVE)
        record(L"minimized");
    ShowWindow(window, SW_SHOWDEFAULT);
    SetTimer(window, 1, seconds * 1000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        DispatchMessageW(&message);
    }
#endif
    return 0;
}
