#include "cli/NamedList.h"

#include <filesystem>
#include <vector>

#include "cli/Where.h"
#include "document/Utf8.h"
#include "host/SimulatorLists.h"

namespace pellugo {

namespace fs = std::filesystem;

int simulatorList(const std::string &id, bool dllMode, const Environment &env, std::optional<std::string> &list,
                  std::ostream &err)
{
    const SimulatorLocation *location = simulatorById(id);
    if (!location) {
        err << "pellugo-cli: unknown simulator \"" << id << "\"; known ids:";
        for (const SimulatorLocation &known : knownSimulators())
            err << ' ' << known.id;
        err << '\n';
        return 2;
    }
    const Mode mode = dllMode ? Mode::Dll : Mode::Exe;
    if (!(mode == Mode::Dll ? location->dllList : location->exeList)) {
        err << "pellugo-cli: " << location->id << " (" << location->displayName << ") reads no "
            << startValues(mode).LaunchFileName.str() << '\n';
        return 2;
    }
    std::vector<std::string> errors;
    const std::optional<fs::path> found = simulatorListOf(openHostSystem(env, mode), *location, mode, errors);
    for (const std::string &error : errors)
        err << "pellugo-cli: " << error << '\n';
    if (!found) {
        err << "pellugo-cli: the registry names no "
            << shellFolderName(location->base) << " folder, so "
            << location->id << " has no list\n";
        return 2;
    }
    list = pathText(*found);
    return 0;
}

int listToEdit(std::optional<std::string> named, bool dllMode, bool writes, const Environment &env,
               std::optional<StartupState> &state, std::ostream &err)
{
    std::vector<std::string> args;
    if (dllMode)
        args.push_back("-d");
    if (named) {
        // Start-up takes a FILE called -d or --sim for an option.
        if (named->starts_with('-'))
            named = "./" + *named;
        args.push_back(*named);
    }
    state = runStartup(args, env);
    // Where start-up looked for the designed list matters only for that list.
    if (named)
        return 0;
#ifndef _WIN32
    // Without a Wine prefix no registry names a settings folder, and the
    // designed list is the working folder's, which no simulator reads: a
    // writer would create or change a list where none belongs.
    const PrefixSearch &search = state->prefixSearch;
    if (writes && search.source == PrefixSource::Search && search.fault != PrefixFault::None) {
        err << "pellugo-cli: no Wine prefix found in " << pathText(search.prefix)
            << " or in the compatdata folders of the Steam libraries; name the list to change with --file FILE"
               " or --sim ID\n";
        return 2;
    }
#else
    (void)writes;
#endif
    return reportStartup(*state, err);
}

} // namespace pellugo
