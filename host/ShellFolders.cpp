/*
 * Looks up the user's and the machine's application data folders in the registry's Shell Folders
 * key, handing the caller's `errors` to each lookup and turning a missing text into an empty
 * string.
 */
#include "host/ShellFolders.h"

namespace pellugo {

std::string settingsFolderTextOf(const Registry &registry, std::vector<std::string> &errors)
{
    const FoundText appData =
        lookUpText(registry, RootKey::CurrentUser, RegistryView::Native,
                   {"software", "microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}, "AppData", errors);
    // Without an AppData text the whole result is empty, so callers never get a bare
    // "\Microsoft\FSX\"; "C:\Roaming" becomes "C:\Roaming\Microsoft\FSX\".
    return appData.text ? *appData.text + "\\Microsoft\\FSX\\" : std::string();
}

std::string userFolderTextOf(const Registry &registry, UserFolder folder, std::vector<std::string> &errors)
{
    // The folder shared by all users is the machine's: system.reg in a Wine
    // prefix, HKEY_LOCAL_MACHINE on Windows.
    const bool machine = folder == UserFolder::CommonAppData;
    const FoundText found =
        lookUpText(registry, machine ? RootKey::LocalMachine : RootKey::CurrentUser, RegistryView::Native,
                   {"software", "microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"},
                   shellFolderName(folder), errors);
    return found.text.value_or(std::string());
}

} // namespace pellugo
