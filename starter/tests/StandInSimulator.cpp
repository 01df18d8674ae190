// A Windows program that stands in for the simulator in the starter's
// tests: in its own folder, it starts each switched-on add-on block of
// EXE_XML as the simulator does, its Path with its CommandLine, then runs
// HOLD milliseconds more and ends.
//
//   pellugo-stand-in-simulator EXE_XML HOLD

#include <windows.h>

#include <cstdlib>
#include <string>

#include "document/AddonBlocks.h"
#include "document/Load.h"
#include "document/Text.h"
#include "document/WindowsText.h"

using namespace pellugo;

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3)
        return 2;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    folder.resize(folder.find_last_of(L'\\'));
    SetCurrentDirectoryW(folder.c_str());

    EntryTree tree;
    DocumentValues values;
    try {
        LoadTree(tree, values, std::filesystem::path(argv[1]));
    } catch (const std::exception &) {
        return 3;
    }
    for (const std::size_t row : blockRows(tree)) {
        const Item &block = *tree.roots()[row];
        if (isTrue(fieldValue(tree, block, AddonField::Disabled).value_or("")))
            continue;
        const std::string path = fieldValue(tree, block, AddonField::Path).value_or("");
        const std::string arguments = fieldValue(tree, block, AddonField::CommandLine).value_or("");
        std::wstring commandLine = L"\"" + wideOf(path) + L"\" " + wideOf(arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(wideOf(path).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    Sleep(std::wcstoul(argv[2], nullptr, 10));
    return 0;
}
