#include "cli/NamedList.h"

#include <filesystem>
#include <vector>

#include "cli/Where.h"
#include "document/Utf8.h"
#include "host/SimulatorLists.h"

namespace pellugo {

namespace fs = std::filesystem;

int simulatorList(const std::string &id, bool dllMode, const Environment &env, std::optional<std::string> &list,
                  Output &err)
{
    const Mode mode = dllMode ? Mode::Dll : Mode::Exe;
    std::vector<std::string> errors;
    const SimulatorListFound found =
        findSimulatorList(id, mode, simulatorById(id) ? openHostSystem(env, mode) : HostSystem{}, errors);
    for (const std::string &error : errors)
        err << "pellugo-cli: " << error << '\n';
    if (!found.list) {
        err << "pellugo-cli: " << simulatorListProblem(found, id, mode) << '\n';
        return 2;
    }
    list = pathText(*found.list);
    return 0;
}

int listToEdit(std::optional<std::string> named, bool dllMode, bool writes, const Environment &env,
               std::optional<StartupState> &state, Output &err)
{
    LaunchRequest request;
    request.mode = dllMode ? Mode::Dll : Mode::Exe;
    request.browseFolder = false;
    if (named) {
        request.namedFile = *named;
        // The simulator's own file names say which list it is, as for the editor.
        if (isDllListName(pathText(pathFromUtf8(*named).filename())))
            request.mode = Mode::Dll;
    }
    state = runStartupFor(request, env);
    // Where start-up looked for the designed list matters only for that list.
    if (named)
        return 0;
    // Without a Wine prefix no registry names a settings folder, and the
    // designed list is the working folder's, which no simulator reads: a
    // writer would create or change a list where none belongs.
    const PrefixSearch &search = state->prefixSearch;
    if (writes && usesWinePrefixes() && search.source == PrefixSource::Search && search.fault != PrefixFault::None) {
        err << "pellugo-cli: no Wine prefix found in " << pathText(search.prefix)
            << " or in the compatdata folders of the Steam libraries; name the list to change with --file FILE"
               " or --sim ID\n";
        return 2;
    }
    return reportStartup(*state, err);
}

} // namespace pellugo
