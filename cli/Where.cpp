/*
 * Shows what start-up would settle on for this host, as text or JSON. `runWhere` runs the real
 * start-up, passes the resulting state to one of the two printers and lets `reportStartup` turn
 * the same state into messages and the exit status. `runWhereAll` takes no start-up state: it
 * walks the systems and the locations in each and writes one row per pair. In both, facts go to
 * `out` and complaints to `err`, so a script reading `out` never has to skip messages.
 */
#include "cli/Where.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/Json.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "host/SimulatorLists.h"

namespace pellugo {

namespace {

// An empty text stands for "no value" in the state; turning it into an empty optional keeps that
// apart from a real text in the JSON.
std::optional<std::string> textOrNone(const std::string &text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::optional<std::string> pathOrNone(const std::optional<std::filesystem::path> &path)
{
    return path ? std::optional<std::string>(pathText(*path)) : std::nullopt;
}

// The keys come in three layers: the first eight are written everywhere, `prefixFrom` only where
// Wine prefixes are used, and the search's details only after a search. A reader has to treat the
// later ones as optional.
void printWhereJson(const StartupState &state, bool exists, const char *langId, Output &out)
{
    JsonWriter json(out);
    json.beginObject();
    json.member("mode", state.mode == Mode::Dll ? "dll" : "exe");
    json.member("winePrefix", pathOrNone(state.winePrefix));
    json.member("settingsFolder", textOrNone(state.settingsFolderText));
    json.member("launchFile", pathText(state.launchFile));
    json.member("exists", exists);
    json.member("browseFolder", pathText(state.browseFolder));
    json.member("language", state.texts.german ? "German" : "English");
    json.member("languageId", langId);
    const PrefixSearch &search = state.prefixSearch;
    if (usesWinePrefixes())
        json.member("prefixFrom", sourceName(search.source));
    // When the prefix was named instead of searched for, these keys are left out altogether; an
    // empty array therefore means that a search ran and saw nothing of that sort.
    if (usesWinePrefixes() && search.source == PrefixSource::Search) {
        json.key("steamLibraries");
        json.beginArray();
        for (const std::filesystem::path &library : search.steamLibraries)
            json.value(pathText(library));
        json.endArray();
        json.key("candidates");
        json.beginArray();
        for (const PrefixCandidate &candidate : search.candidates) {
            json.beginObject();
            json.member("appId", textOrNone(candidate.appId));
            json.member("settingsFolder", candidate.settingsFolder);
            json.member("launchFile", candidate.launchFile);
            json.member("prefix", pathText(candidate.prefix));
            json.endObject();
        }
        json.endArray();
        // `chosen` is an index into `candidates`, so the two belong together: with `chosen` at 1,
        // the second candidate's prefix is printed. Reordering the candidates after the search
        // would name the wrong one.
        json.member("chosen", search.chosen ? std::optional<std::string>(pathText(search.candidates[*search.chosen].prefix))
                                            : std::nullopt);
    }
    json.endObject();
}

// The same facts as in the JSON form, with "none" where that has no value. A fact added to one
// form has to be added to the other by hand.
void printWhereText(const StartupState &state, bool exists, const char *langId, Output &out)
{
    out << "mode: " << (state.mode == Mode::Dll ? "dll" : "exe") << '\n'
        << "wine prefix: " << (state.winePrefix ? pathText(*state.winePrefix) : "none") << '\n'
        << "settings folder: " << (state.settingsFolderText.empty() ? "none" : state.settingsFolderText) << '\n'
        << "launch file: " << pathText(state.launchFile) << '\n'
        << "exists: " << (exists ? "yes" : "no") << '\n'
        << "browse folder: " << pathText(state.browseFolder) << '\n'
        << "language: " << (state.texts.german ? "German" : "English") << " (" << langId << ")\n";
    // Scripts read the lines above; what the search saw comes after them.
    if (!usesWinePrefixes())
        return;
    const PrefixSearch &search = state.prefixSearch;
    out << "prefix from: " << sourceName(search.source) << '\n';
    if (search.source != PrefixSource::Search)
        return;
    for (const std::filesystem::path &library : search.steamLibraries)
        out << "steam library: " << pathText(library) << '\n';
    for (const PrefixCandidate &candidate : search.candidates)
        out << "candidate: app " << (candidate.appId.empty() ? "none" : candidate.appId) << ", settings folder "
            << (candidate.settingsFolder ? "yes" : "no") << ", launch file " << (candidate.launchFile ? "yes" : "no")
            << ", " << pathText(candidate.prefix) << '\n';
    out << "chosen: " << (search.chosen ? pathText(search.candidates[*search.chosen].prefix) : "none") << '\n';
}

} // namespace

// Registry errors are printed first and leave the status as it is. Only a prefix that was named
// and has a fault gives 1; a search that found nothing is mentioned but still gives 0.
int reportStartup(const StartupState &state, Output &err)
{
    for (const std::string &error : state.errors)
        err << "pellugo-cli: " << error << '\n';
    if (!usesWinePrefixes())
        return 0;
    const PrefixSearch &search = state.prefixSearch;
    if (search.source != PrefixSource::Search) {
        if (search.fault == PrefixFault::None)
            return 0;
        // The message is built from a default `Texts`, not from `state.texts`, so the language
        // start-up chose for the interface does not change it.
        err << "pellugo-cli: "
            << notAWinePrefixMessage(Texts(), sourceName(search.source), pathText(search.prefix), search.fault,
                                     pathText(state.launchFile))
            << '\n';
        return 1;
    }
    // Without any prefix the working folder's list is the designed one, so
    // this is no failure.
    if (!search.chosen && search.fault != PrefixFault::None)
        err << "pellugo-cli: no Wine prefix found in " << pathText(search.prefix)
            << " or in the compatdata folders of the Steam libraries; Pellugo uses " << pathText(state.launchFile)
            << '\n';
    return 0;
}

int runWhere(bool dllMode, const Environment &env, Output &out, Output &err, bool json)
{
    // Start-up gets the mode as the argument it would read from a command line, so the answer
    // comes from its own rules and not from a copy of them.
    const std::vector<std::string> args = dllMode ? std::vector<std::string>{"-d"} : std::vector<std::string>{};
    const StartupState state = runStartup(args, env);

    // With an error code the check does not throw: a path that cannot be examined counts as not
    // existing, and so does a folder of that name.
    std::error_code ignored;
    const bool exists = std::filesystem::is_regular_file(state.launchFile, ignored);
    // The mask keeps the id to four hex digits, so the text is at most "0x", four digits and the
    // closing null: 7 of the 8 bytes. An id of 1031 prints as 0x0407.
    char langId[8];
    std::snprintf(langId, sizeof langId, "0x%04X", static_cast<unsigned>(state.systemLangId & 0xFFFF));
    if (json)
        printWhereJson(state, exists, langId, out);
    else
        printWhereText(state, exists, langId, out);
    // The facts are out by now, so they can be read even when this returns 1 for a faulty prefix.
    return reportStartup(state, err);
}

int runWhereAll(const Environment &env, Output &out, Output &err, bool json)
{
    // One list gathers the errors of finding the systems and of looking into each of them.
    std::vector<std::string> errors;
    const std::vector<ListedSystem> systems = listedSystemsOf(env, errors);
    // Three answers, not two: an empty optional is "-", which differs from a list that could be
    // there and is not ("no").
    const auto yesNo = [](const std::optional<bool> &list) { return list ? (*list ? "yes" : "no") : "-"; };
    JsonWriter writer(out);
    // Opened and closed outside the loops, so that no rows at all still make a complete, empty
    // array.
    if (json)
        writer.beginArray();
    for (const ListedSystem &system : systems) {
        // Each system is asked through its own registry and paths, so the same location id can
        // appear once per system.
        for (const LocationFacts &facts : locationFactsOf(*system.host.registry, *system.host.paths, errors)) {
            if (json) {
                writer.beginObject();
                writer.member("system", system.name);
                writer.member("id", facts.location->id);
                writer.member("folder", facts.folderExists);
                // The JSON form of the three answers: true, false, or null where the text form has
                // "-".
                for (const auto &[key, list] : {std::pair{"exeList", facts.exeList}, std::pair{"dllList", facts.dllList}}) {
                    writer.key(key);
                    if (list)
                        writer.value(*list);
                    else
                        writer.null();
                }
                writer.member("settingsFolder", textOrNone(facts.settingsFolder));
                writer.member("hostFolder", facts.hostFolder.empty() ? std::nullopt
                                                                     : std::optional<std::string>(pathText(facts.hostFolder)));
                writer.member("installed", facts.installed);
                writer.endObject();
                continue;
            }
            // Empty values print "-" so that no column is blank and each row splits into the same
            // number of fields at its tabs.
            out << system.name << '\t' << facts.location->id << "\tfolder " << (facts.folderExists ? "yes" : "no")
                << "\texe.xml " << yesNo(facts.exeList) << "\tdll.xml " << yesNo(facts.dllList) << '\t'
                << (facts.settingsFolder.empty() ? "-" : facts.settingsFolder) << '\t'
                << (facts.hostFolder.empty() ? "-" : pathText(facts.hostFolder)) << "\tinstalled "
                << (facts.installed ? "yes" : "no") << '\n';
        }
    }
    if (json)
        writer.endArray();
    // Printed once the loops are done, since every pass may add to the errors; they do not change
    // the status.
    for (const std::string &error : errors)
        err << "pellugo-cli: " << error << '\n';
    return 0;
}

} // namespace pellugo
