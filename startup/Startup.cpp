#include "startup/Startup.h"

#include <initializer_list>

#ifndef _WIN32
#include "document/Text.h"
#include "startup/WineRegistry.h"
#endif

namespace pellugo {

namespace {

// What a chain of opens finds: no value, or a value whose text may have
// failed to read.
struct Found {
    bool exists = false;
    std::optional<std::string> text;
};

// Opens `keys` one after another, each relative to the key opened last, and
// reads `value` as text. A value of another type is reported in `errors`.
Found LookUp(const Registry &registry, RootKey root, RegistryView view, std::initializer_list<std::string_view> keys,
             std::string_view value, std::vector<std::string> &errors)
{
    const std::unique_ptr<RegistryKeyChain> chain = registry.Chain(root, view);
    // A failed open changes nothing: the next name is tried below the key
    // opened last.
    for (const std::string_view key : keys)
        chain->OpenKey(key);
    if (!chain->HasValue(value))
        return {};
    try {
        return {true, chain->ReadText(value)};
    } catch (const RegistryError &error) {
        errors.emplace_back(error.what());
        return {true, std::nullopt};
    }
}

} // namespace

Mode ModeOf(std::string_view startParam)
{
    return startParam == "-d" ? Mode::Dll : Mode::Exe;
}

std::string StartParamOf(const std::vector<std::string> &args)
{
    return args.empty() ? std::string() : args.front();
}

std::filesystem::path WinePrefixOf(const Environment &env)
{
    const std::optional<std::string> named = env.Variable("WINEPREFIX");
    if (!named || named->empty())
        return env.HomeFolder() / ".wine";
    const std::filesystem::path prefix = PathFromUtf8(*named);
    return prefix.is_absolute() ? prefix : env.CurrentFolder() / prefix;
}

HostSystem OpenHostSystem(const Environment &env)
{
    HostSystem host;
#ifdef _WIN32
    (void)env;
    host.registry = OpenWindowsRegistry();
    host.paths = std::make_shared<IdentityPaths>();
#else
    const std::filesystem::path prefix = WinePrefixOf(env);
    std::error_code ignored;
    if (std::filesystem::is_directory(prefix, ignored))
        host.winePrefix = prefix;
    host.registry = std::make_shared<WineRegistry>(prefix);
    host.paths = std::make_shared<WinePaths>(prefix, env.CurrentFolder());
#endif
    return host;
}

StartupState RunStartup(const std::vector<std::string> &args, const Environment &env, const HostSystem &host)
{
    StartupState state;
    state.winePrefix = host.winePrefix;
    state.paths = host.paths;

    // Mode.
    state.StartParam = StartParamOf(args);
    state.mode = ModeOf(state.StartParam);
    state.windowCaption = "Tarvamo (exe.xml)";
    if (state.mode == Mode::Dll) {
        state.values.LaunchFileName = "dll.xml";
        state.windowCaption = "Tarvamo (dll.xml)";
        state.showLabel3 = false;
    }

    // Settings folder.
    const Found appData = LookUp(*host.registry, RootKey::CurrentUser, RegistryView::Native,
                                 {"software", "microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"},
                                 "AppData", state.errors);
    if (appData.text)
        state.settingsFolderText = *appData.text + "\\Microsoft\\FSX\\";

    // Browse folder. The companion programs are 32-bit programs, so look
    // where a 32-bit program looks, then in the native view. A value that
    // exists in the 32-bit view decides, even when it cannot be read.
    std::vector<RegistryView> views{RegistryView::Bits32};
    if (host.registry->HasSeparate32BitView())
        views.push_back(RegistryView::Native);
    Found companions;
    for (const RegistryView view : views) {
        companions = LookUp(*host.registry, RootKey::LocalMachine, view, {"software", "Brossel"}, "Path",
                            state.errors);
        if (companions.exists)
            break;
    }
    if (companions.text)
        state.browseFolder = host.paths->HostPathFor(*companions.text);
    else
        state.browseFolder = env.ProgramFile().parent_path();

    // Launch file path: joined as plain text, with no test for separators.
    state.launchFileWindowsName = state.settingsFolderText + state.values.LaunchFileName.str();
    state.launchFile = host.paths->HostPathFor(state.launchFileWindowsName);

    // Texts, naming the short launch file name.
    state.systemLangId = env.SystemLangId();
    state.texts = MakeTexts(state.systemLangId, state.values.LaunchFileName, MakerUrl());
    return state;
}

StartupState RunStartup(const std::vector<std::string> &args, const Environment &env)
{
    return RunStartup(args, env, OpenHostSystem(env));
}

std::string WindowsPathFor(const StartupState &state, const std::filesystem::path &hostPath)
{
    return state.paths ? state.paths->WindowsPathFor(hostPath) : PathText(hostPath);
}

} // namespace pellugo
