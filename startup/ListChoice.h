#pragma once
// The choice at start: when the designed list is not there (or the user
// asks), the lists the system holds at the known locations, with what tells
// them apart, and a new list for the designed simulator. Plain data; the
// window shows it and hands back the pick.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Vocabulary.h"
#include "host/Environment.h"
#include "host/HostSystem.h"
#include "host/Simulators.h"
#include "startup/Startup.h"
#include "startup/Texts.h"

namespace pellugo {

// One list to offer.
struct ListOffer {
    const SimulatorLocation *location = nullptr;  // null: a new list for the designed simulator
    Mode mode = Mode::Exe;                        // exe.xml or dll.xml
    std::filesystem::path file;                   // host path; empty for the new list
    bool installed = false;                       // as LocationFacts::installed: not left over
    std::optional<std::size_t> blocks;            // add-on blocks counted; nothing when the file cannot be read
    std::optional<std::chrono::system_clock::time_point> lastChange;  // nothing when unknown
};

// What the choice shows, in the interface's language.
struct ListChoiceTexts {
    std::string title;
    std::string intro;
    std::string simulatorHeading;
    std::string listHeading;
    std::string stateHeading;
    std::string blocksHeading;
    std::string lastChangeHeading;
    std::string installed;
    std::string leftOver;
    std::string unreadable;  // in place of the count of a file that cannot be read
    std::string otherKind;   // in place of the list's name for one of the kind not asked for: "exe.xml, not dll.xml"
    std::string newList;     // "A new list for Microsoft Flight Simulator X"
    std::string open;        // the button
};

// The choice: the offers, the new list last, and the texts.
struct ListChoice {
    std::vector<ListOffer> offers;
    ListChoiceTexts texts;
    Mode mode = Mode::Exe;       // the kind of list asked for
    std::size_t preselected = 0;  // the offer chosen when the choice opens
};

// Every exe.xml and dll.xml at a known location on `host`: the kind `mode`
// asks for first, installed simulators first within each kind, else in the
// table's order; then a new list for the designed simulator in `mode`. Reads only each file's
// stamp and its bytes for the count. Unreadable registry values go to
// `errors`.
[[nodiscard]] std::vector<ListOffer> listOffersOf(const HostSystem &host, Mode mode, std::vector<std::string> &errors);

// The number of add-on blocks in a list's bytes, without reading it as XML:
// the start tags named Launch.Addon (any letter case) outside comments, in
// UTF-8, a single-byte code page or UTF-16 with its byte order mark. A
// damaged list is counted as far as its tags go.
[[nodiscard]] std::size_t countAddonBlocks(std::string_view bytes);

// True when start-up may ask which list to open, before any list is looked
// for: "--choose" asked for it, or the command line names neither FILE nor
// --sim and the designed list does not exist.
[[nodiscard]] bool choiceMayBeWanted(const LaunchRequest &request, const StartupState &state);

// True when start-up asks which list to open: "--choose" asked for it, or
// the command line names neither FILE nor --sim, the designed list does not
// exist and some known list does (an offer beside the new list).
[[nodiscard]] bool choiceWanted(const LaunchRequest &request, const StartupState &state,
                                const std::vector<ListOffer> &offers);

// The start-up request that opens `offer` as --sim does, in its mode; for
// the new list the one that opens the designed list in `designedMode`.
[[nodiscard]] LaunchRequest requestFor(const ListOffer &offer, Mode designedMode);

// The choice's texts for the interface texts `texts`; `designedListMissing`
// says why it is asked.
[[nodiscard]] ListChoiceTexts listChoiceTexts(const Texts &texts, Mode mode, bool designedListMissing);

// The intro of a choice that offers only the new list: that no list of a
// known simulator was found.
void sayNoneFound(ListChoiceTexts &choice, const Texts &texts, Mode mode);

// The choice the editor offers when asked for another list while one is
// open: every list as --choose offers it, the open one chosen when it is
// among them, else as at start. `state` is the open list's start-up state;
// nothing without a host system to look on.
[[nodiscard]] std::optional<ListChoice> choiceOfLists(const StartupState &state);

// Asks the user: the index of the offer picked, nothing for Escape.
using AskForList = std::function<std::optional<std::size_t>(const ListChoice &choice)>;

// runStartup, asking `ask` first when choiceWanted: a picked list is opened
// as --sim opens it; Escape and the new list open the designed list.
[[nodiscard]] StartupState runStartupWithChoice(const std::vector<std::string> &args, const Environment &env,
                                                const AskForList &ask);

} // namespace pellugo
