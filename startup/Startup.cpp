#include "startup/Startup.h"

#include <initializer_list>

#include "document/Text.h"
#include "document/Utf8.h"
#include "host/SimulatorLists.h"


namespace pellugo {

Mode modeOf(std::string_view startParam)
{
    return startParam == "-d" ? Mode::Dll : Mode::Exe;
}

DocumentValues startValues(Mode mode)
{
    DocumentValues values;
    values.LaunchFileName = launchFileNameOf(mode);
    return values;
}

std::string startParamOf(const std::vector<std::string> &args)
{
    return args.empty() ? std::string() : args.front();
}

LaunchRequest launchRequestOf(const std::vector<std::string> &args)
{
    LaunchRequest request;
    request.mode = modeOf(startParamOf(args));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.empty() || arg == "-d")
            continue;
        if (arg == "--choose") {
            request.choose = true;
            break;
        }
        if (arg == "--sim") {
            request.simulator = i + 1 < args.size() ? args[i + 1] : std::string();
            if (request.simulator.empty())
                request.simulator = "--sim";  // no id: reported as an unknown one
            break;
        }
        request.namedFile = arg;
        // The simulator's own file names say which list it is, so opening
        // dll.xml from a file manager needs no switch.
        if (isDllListName(pathText(pathFromUtf8(arg).filename())))
            request.mode = Mode::Dll;
        break;
    }
    return request;
}

SimulatorListFound findSimulatorList(std::string_view id, Mode mode, const HostSystem &host,
                                     std::vector<std::string> &errors)
{
    SimulatorListFound found;
    found.location = simulatorById(id);
    if (!found.location)
        found.fault = SimulatorListFound::Fault::UnknownId;
    else if (!(mode == Mode::Dll ? found.location->dllList : found.location->exeList))
        found.fault = SimulatorListFound::Fault::ListNotRead;
    else if (!(found.list = simulatorListOf(host, *found.location, mode, errors)))
        found.fault = SimulatorListFound::Fault::NoUserFolder;
    return found;
}

std::string simulatorListProblem(const SimulatorListFound &found, std::string_view id, Mode mode)
{
    switch (found.fault) {
    case SimulatorListFound::Fault::UnknownId: {
        std::string known;
        for (const SimulatorLocation &each : knownSimulators())
            known += (known.empty() ? "" : ", ") + std::string(each.id);
        return "unknown simulator \"" + std::string(id) + "\"; known ids: " + known;
    }
    case SimulatorListFound::Fault::ListNotRead:
        return std::string(found.location->id) + " (" + std::string(found.location->displayName) + ") reads no "
            + std::string(launchFileNameOf(mode));
    case SimulatorListFound::Fault::NoUserFolder:
        return "the registry names no " + std::string(shellFolderName(found.location->base)) + " folder, so "
            + std::string(found.location->id) + " has no list";
    case SimulatorListFound::Fault::None:
        break;
    }
    return {};
}

StartupState runStartup(const std::vector<std::string> &args, const Environment &env, const HostSystem &host)
{
    StartupState state = runStartupFor(launchRequestOf(args), env, host);
    state.StartParam = startParamOf(args);
    return state;
}

namespace {

// The host path of the list a request names.
std::filesystem::path namedListPath(const LaunchRequest &request, const Environment &env)
{
    const std::filesystem::path named = pathFromUtf8(request.namedFile);
    // Only a relative name needs the working folder looked up.
    return (named.is_absolute() ? named : env.currentFolder() / named).lexically_normal();
}

// Where the browse dialog starts: the companion programs' folder as the
// machine's registry names it, else this program's folder or, beside a Wine
// prefix, the prefix's program folders.
std::filesystem::path browseFolderOf(const HostSystem &host, const Environment &env, std::vector<std::string> &errors)
{
    std::vector<RegistryView> views{RegistryView::Bits32};
    if (host.registry->hasSeparate32BitView())
        views.push_back(RegistryView::Native);
    FoundText companions;
    for (const RegistryView view : views) {
        companions = lookUpText(*host.registry, RootKey::LocalMachine, view, {"software", "Brossel"}, "Path", errors);
        if (companions.exists)
            break;
    }
    if (companions.text)
        return host.paths->hostPathFor(*companions.text);
    // This program's own folder holds no add-ons, the system's program
    // folders do; the own folder only when there are none.
    for (const std::filesystem::path &folder : host.programFolders) {
        std::error_code ignored;
        if (std::filesystem::is_directory(folder, ignored))
            return folder;
    }
    return env.programFile().parent_path();
}

} // namespace

StartupState runStartupFor(const LaunchRequest &given, const Environment &env, const HostSystem &host)
{
    StartupState state;
    state.winePrefix = host.winePrefix;
    state.paths = host.paths;
    state.prefixSearch = host.prefixSearch;
    state.host = std::make_shared<const HostSystem>(host);

    // Mode.
    LaunchRequest request = given;
    state.StartParam = request.mode == Mode::Dll ? "-d" : "";
    state.currentFolder = env.currentFolder();
    state.programFile = env.programFile();
    state.mode = request.mode;
    state.values = startValues(state.mode);
    state.windowCaption = "Tarvamo (exe.xml)";
    if (state.mode == Mode::Dll) {
        state.windowCaption = "Tarvamo (dll.xml)";
        state.showLabel3 = false;
    }

    // Settings folder: where the designed list lies, also the fallback of a
    // simulator's list that cannot be found. A named list does without.
    if (request.namedFile.empty())
        state.settingsFolderText = settingsFolderTextOf(*host.registry, state.errors);

    // Browse folder. The companion programs are 32-bit programs, so look
    // where a 32-bit program looks, then in the native view. A value that
    // exists in the 32-bit view decides, even when it cannot be read.
    if (request.browseFolder)
        state.browseFolder = browseFolderOf(host, env, state.errors);

    // A known simulator's list stands in for a named one; what cannot be
    // found is reported and the designed list is opened.
    if (!request.simulator.empty()) {
        const SimulatorListFound found = findSimulatorList(request.simulator, state.mode, host, state.errors);
        if (found.list) {
            request.namedFile = pathText(*found.list);
        } else {
            // In the words the command line uses.
            state.errors.push_back(simulatorListProblem(found, request.simulator, state.mode));
        }
    }

    // Launch file path: joined as plain text, with no test for separators.
    if (request.namedFile.empty()) {
        state.launchFile = host.paths->hostPathFor(launchFileWindowsName(state));
    } else {
        // A named list is a host path; its own file name stands in header
        // blocks and messages, so they say which file it is.
        state.launchFile = namedListPath(request, env);
        state.namedListName = pathText(state.launchFile.filename());
        state.values.LaunchFileName = state.namedListName;
    }

    // Texts, naming the short launch file name.
    state.systemLangId = env.systemLangId();
    state.texts = makeTexts(state.systemLangId, state.values.LaunchFileName, makerUrl());

    const PrefixSearch &search = host.prefixSearch;
    if (search.source != PrefixSource::Search && search.fault != PrefixFault::None)
        state.prefixMessage = notAWinePrefixMessage(state.texts, sourceName(search.source), pathText(search.prefix),
                                                    search.fault, pathText(state.launchFile));
    return state;
}

namespace {

// The system a request's list belongs to: a named list's own prefix, when
// it lies in one, else the one the search finds.
HostSystem hostFor(const LaunchRequest &request, const Environment &env)
{
    if (request.namedFile.empty() || !request.simulator.empty())
        return openHostSystem(env, request.mode);
    return openHostSystemOfList(namedListPath(request, env), env, request.mode);
}

} // namespace

StartupState runStartup(const std::vector<std::string> &args, const Environment &env)
{
    return runStartup(args, env, hostFor(launchRequestOf(args), env));
}

StartupState runStartupFor(const LaunchRequest &request, const Environment &env)
{
    return runStartupFor(request, env, hostFor(request, env));
}

std::filesystem::path browseStartFolder(const StartupState &state, const std::filesystem::path &lastPicked)
{
    if (!lastPicked.empty()) {
        std::error_code ignored;
        const std::filesystem::path folder = lastPicked.parent_path();
        if (!folder.empty() && std::filesystem::is_directory(folder, ignored))
            return folder;
    }
    return state.browseFolder;
}

std::string windowsPathFor(const StartupState &state, const std::filesystem::path &hostPath)
{
    return state.paths ? state.paths->windowsPathFor(hostPath) : pathText(hostPath);
}

std::string launchFileWindowsName(const StartupState &state)
{
    if (state.namedListName.empty())
        return state.settingsFolderText + std::string(launchFileNameOf(state.mode));
    return windowsPathFor(state, state.launchFile);
}

std::optional<ProcessSource> processSourceFor(const StartupState &state, const SimulatorLocation *simulator)
{
    const std::optional<ProgramsPlace> place = programsPlaceOf(state.launchFile, state.winePrefix, state.paths);
    if (!place)
        return std::nullopt;
    ProcessSource source;
    source.prefix = place->prefix;
    source.paths = place->paths;
    if (!simulator && state.host) {
        std::vector<std::string> ignored;
        simulator = simulatorOfList(*state.host, state.launchFile, ignored);
    }
    source.simulatorPrograms = simulatorProgramsFor(simulator, state.mode);
    return source;
}

} // namespace pellugo
