/*
 * Gathers the launch lists the known simulators have on this computer, describes each as an offer,
 * and lets the user pick one when start-up has not settled on a list by itself. Offers come from
 * the registry's location facts, are enriched from the files themselves, sorted, and closed with
 * one offer for a new list. That last offer has no location, and the rest of the code leans on it:
 * a single offer means nothing was found, and the last index is the new list. The main path starts
 * up once, asks through a callback if a choice is wanted, and starts up again for the list picked.
 */
#include "startup/ListChoice.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "document/Load.h"
#include "host/SimulatorLists.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// The file's bytes; nothing when it cannot be read.
std::optional<std::string> bytesOf(const fs::path &file)
{
    // A pipe or a device at the list's name is never read (it could wait
    // forever), nor a file larger than any list.
    std::error_code error;
    // When the size cannot be read, file_size returns the largest value its type holds, so a
    // failure is refused by the size test as well.
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > MaxListBytes || error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this a variable; without them it would
    // parse as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::chrono::system_clock::time_point> lastChangeOf(const fs::path &file)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    // The file clock may tick finer than the system clock, and such a conversion is not implicit,
    // so the cast cuts the time down explicitly.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(written));
}

// ASCII only and independent of the locale, so bytes of multi-byte UTF-8 characters pass through
// unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text of UTF-16 bytes with their byte order mark, one byte per unit:
// the tags' names are ASCII, which is all the count looks at.
std::string narrowed(std::string_view bytes)
{
    // Reads bytes[0] unchecked: the caller must have found a byte order mark first. FF in front
    // means the low byte of each unit comes first.
    const bool littleEndian = bytes[0] == '\xFF';
    std::string text;
    text.reserve(bytes.size() / 2);
    // Starts behind the mark; an odd byte left over at the end is dropped, as it makes no whole
    // unit.
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const char low = bytes[at + (littleEndian ? 0 : 1)];
        const char high = bytes[at + (littleEndian ? 1 : 0)];
        // A unit beyond one byte becomes 7F, which no tag contains. Taking its low byte alone
        // would let U+013C pass for '<', which is 3C.
        text.push_back(high == '\0' ? low : '\x7F');
    }
    return text;
}

} // namespace

// Scans for opening tags instead of parsing, so a damaged list still gets a count. UTF-16 input is
// narrowed and counted by a second call. Closing tags do not match, since a '/' follows their '<',
// so a block counts once.
std::size_t countAddonBlocks(std::string_view bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        const std::string text = narrowed(bytes);
        return countAddonBlocks(text);
    }
    // Must stay in lower case: the comparison below lowers only the file's characters.
    constexpr std::string_view Name = "launch.addon";
    std::size_t count = 0;
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
        if (bytes.substr(at, 4) == "<!--") {
            const std::size_t end = bytes.find("-->", at + 4);
            // A comment left open swallows the rest of the file, so nothing after it counts.
            if (end == std::string_view::npos)
                break;
            // Lands on the '>' of the comment's end, and the loop searches from the next byte. In
            // "<!--a-->" the end is found at 5, this gives 7, and the search resumes at 8.
            at = end + 2;
            continue;
        }
        const std::string_view rest = bytes.substr(at + 1);
        // Any later '<' has even less text behind it, so the scan can stop. The check also keeps
        // std::equal from reading past the end.
        if (rest.size() < Name.size())
            break;
        if (!std::equal(Name.begin(), Name.end(), rest.begin(), [](char a, char b) { return a == lower(b); }))
            continue;
        // "<Launch.Addon>" or "<Launch.Addon ...>", not "<Launch.AddonX>".
        const char after = rest.size() > Name.size() ? rest[Name.size()] : '>';
        // A self-closed tag counts, and so does a name that ends exactly with the file, for which
        // '>' is assumed above.
        if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n')
            ++count;
    }
    return count;
}

// The result is never empty, even without a registry or paths, because the offer for a new list is
// always added. Problems met while reading the locations go into `errors`.
std::vector<ListOffer> listOffersOf(const HostSystem &host, Mode mode, std::vector<std::string> &errors)
{
    std::vector<ListOffer> offers;
    if (host.registry && host.paths) {
        for (const LocationFacts &facts : locationFactsOf(*host.registry, *host.paths, errors)) {
            for (const Mode each : {Mode::Exe, Mode::Dll}) {
                const std::optional<bool> &exists = each == Mode::Exe ? facts.exeList : facts.dllList;
                // Not known and known to be absent are treated alike: no offer.
                if (!exists || !*exists)
                    continue;
                ListOffer offer;
                offer.location = facts.location;
                offer.mode = each;
                // Looked up as start-up looks it up: its letter case may differ.
                offer.file = host.paths->hostPathFor(facts.settingsFolder + std::string(launchFileNameOf(each)));
                offer.installed = facts.installed;
                // A file that cannot be read is still offered, just without a count.
                if (const std::optional<std::string> bytes = bytesOf(offer.file))
                    offer.blocks = countAddonBlocks(*bytes);
                offer.lastChange = lastChangeOf(offer.file);
                offers.push_back(std::move(offer));
            }
        }
    }
    // The second partition outranks this one, and both keep the order within their groups. For
    // Mode::Dll, a Dll list of a simulator not installed therefore still comes before an Exe list
    // of an installed one.
    std::stable_partition(offers.begin(), offers.end(), [](const ListOffer &offer) { return offer.installed; });
    // The kind asked for first: started for a dll.xml, a user wants one.
    std::stable_partition(offers.begin(), offers.end(), [&](const ListOffer &offer) { return offer.mode == mode; });
    // Added after the sorting so that it stays last; callers find it by size() - 1.
    ListOffer fresh;
    fresh.mode = mode;
    offers.push_back(std::move(fresh));
    return offers;
}

// Needs no offers, so a start that needs no choice is spared the search through the registry and
// the files.
bool choiceMayBeWanted(const LaunchRequest &request, const StartupState &state)
{
    if (request.choose)
        return true;
    if (!request.namedFile.empty() || !request.simulator.empty())
        return false;
    std::error_code ignored;
    return !fs::exists(state.launchFile, ignored);
}

// The new-list offer has the right mode too, so the location test is what keeps it from counting
// as a find. An Exe list alone raises no question when a Dll list was asked for, unless the choice
// was requested outright.
bool choiceWanted(const LaunchRequest &request, const StartupState &state, const std::vector<ListOffer> &offers)
{
    if (!choiceMayBeWanted(request, state))
        return false;
    // Only a list of the kind asked for is worth asking about.
    return request.choose || std::any_of(offers.begin(), offers.end(), [&](const ListOffer &offer) {
               return offer.location != nullptr && offer.mode == state.mode;
           });
}

// Names the list by its simulator's id, not by its path, so the second start-up finds the file
// itself. An offer without a location yields only the designed mode.
LaunchRequest requestFor(const ListOffer &offer, Mode designedMode)
{
    LaunchRequest request;
    request.mode = offer.location ? offer.mode : designedMode;
    if (offer.location)
        request.simulator = std::string(offer.location->id);
    return request;
}

ListChoiceTexts listChoiceTexts(const Texts &texts, Mode mode, bool designedListMissing)
{
    const std::string file(launchFileNameOf(mode));
    // The first known simulator is the designed one, so the order of that table matters and it
    // must not be empty.
    const std::string designed(knownSimulators().front().displayName);
    ListChoiceTexts choice;
    if (texts.german) {
        choice.title = "Startliste wählen";
        choice.intro = designedListMissing ? "Für " + designed + " gibt es noch keine " + file
                                                 + ". Auf diesem Rechner liegen diese Startlisten:"
                                           : "Welche Startliste möchten Sie bearbeiten?";
        choice.simulatorHeading = "Simulator";
        choice.listHeading = "Liste";
        choice.stateHeading = "Zustand";
        choice.blocksHeading = "Add-ons";
        choice.lastChangeHeading = "Zuletzt geändert";
        choice.installed = "installiert";
        choice.leftOver = "nie gestartet";
        choice.unreadable = "nicht lesbar";
        choice.otherKind = std::string(launchFileNameOf(mode == Mode::Dll ? Mode::Exe : Mode::Dll)) + ", keine " + file;
        choice.newList = "Eine neue " + file + " für " + designed;
        choice.open = "Öffnen";
    } else {
        choice.title = "Choose a launch list";
        choice.intro = designedListMissing ? "There is no " + file + " for " + designed
                                                 + " yet. These launch lists are on this computer:"
                                           : "Which launch list do you want to edit?";
        choice.simulatorHeading = "Simulator";
        choice.listHeading = "List";
        choice.stateHeading = "State";
        choice.blocksHeading = "Add-ons";
        choice.lastChangeHeading = "Last change";
        choice.installed = "installed";
        choice.leftOver = "never started";
        choice.unreadable = "cannot be read";
        choice.otherKind = std::string(launchFileNameOf(mode == Mode::Dll ? Mode::Exe : Mode::Dll)) + ", not " + file;
        choice.newList = "A new " + file + " for " + designed;
        choice.open = "Open";
    }
    return choice;
}

// Replaces only the introduction, so it has to run after listChoiceTexts has filled the texts.
void sayNoneFound(ListChoiceTexts &choice, const Texts &texts, Mode mode)
{
    const std::string file(launchFileNameOf(mode));
    choice.intro = texts.german ? "Pellugo hat auf diesem Rechner keine Startliste eines bekannten Simulators gefunden "
                                  "(in keinem der Ordner, die where --all zeigt). Sie können eine neue " + file
                                      + " anlegen:"
                                : "Pellugo found no launch list of a known simulator on this computer (in none of the "
                                  "folders where --all shows). You can start a new " + file + ":";
}

// Builds the choice without testing whether one is wanted, and leaves the asking to the caller.
// Nothing comes back when start-up read no host system.
std::optional<ListChoice> choiceOfLists(const StartupState &state)
{
    if (!state.host)
        return std::nullopt;
    std::vector<std::string> ignored;
    ListChoice choice;
    choice.offers = listOffersOf(*state.host, state.mode, ignored);
    choice.texts = listChoiceTexts(state.texts, state.mode, false);
    if (choice.offers.size() == 1)
        sayNoneFound(choice.texts, state.texts, state.mode);
    choice.mode = state.mode;
    choice.preselected = state.mode == Mode::Dll ? choice.offers.size() - 1 : 0;
    std::error_code unknown;
    for (std::size_t i = 0; i < choice.offers.size(); ++i) {
        const ListOffer &offer = choice.offers[i];
        // Compares the files themselves, not the spelling of their paths, so a link to the open
        // list is recognised. An error counts as no match, and the default set above stays.
        if (offer.location && std::filesystem::equivalent(offer.file, state.launchFile, unknown)) {
            choice.preselected = i;
            break;
        }
    }
    return choice;
}

// The first start-up's state is returned unchanged on every path but the last, so declining costs
// nothing already settled.
StartupState runStartupWithChoice(const std::vector<std::string> &args, const Environment &env, const AskForList &ask)
{
    StartupState state = runStartup(args, env);
    if (!state.host)
        return state;
    const LaunchRequest request = launchRequestOf(args);
    // A start that opens its list as it is named looks for no other.
    if (!choiceMayBeWanted(request, state))
        return state;
    std::vector<std::string> ignored;
    ListChoice choice;
    choice.offers = listOffersOf(*state.host, state.mode, ignored);
    if (!choiceWanted(request, state, choice.offers))
        return state;
    std::error_code unknown;
    choice.texts = listChoiceTexts(state.texts, state.mode, !std::filesystem::exists(state.launchFile, unknown));
    // Asked for with --choose and nothing found: said, not shown as a bare list.
    if (choice.offers.size() == 1)
        sayNoneFound(choice.texts, state.texts, state.mode);
    choice.mode = state.mode;
    // Started for a dll.xml, the new dll.xml is the one at hand, not some
    // simulator's exe.xml.
    if (state.mode == Mode::Dll)
        choice.preselected = choice.offers.size() - 1;
    // The answer is an index into `choice.offers`, so whoever shows them must report positions in
    // this order.
    const std::optional<std::size_t> picked = ask(choice);
    // Escape and the new list keep the designed list, as it was settled.
    if (!picked || *picked >= choice.offers.size() || !choice.offers[*picked].location)
        return state;
    // Start-up runs afresh for the picked list, whose mode may differ from the one first asked
    // for; the earlier state is dropped whole.
    return runStartupFor(requestFor(choice.offers[*picked], state.mode), env);
}

} // namespace pellugo
