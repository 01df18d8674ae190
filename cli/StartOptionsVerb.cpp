// `pellugo-cli start-options`: how an exe.xml block starts its program,
// through the starter with start options or directly; and the starter's
// copy where the list's blocks name it.

#include <vector>

#include "addons/StarterBlocks.h"
#include "cli/Edit.h"
#include "cli/ListFile.h"
#include "document/AddonBlocks.h"
#include "document/Utf8.h"

namespace pellugo {

// Puts the starter in place before any block names it, and returns the Windows path the blocks are
// to use. A dry run copies nothing and returns where the copy would go. After a failure, told on
// `err`, nothing is returned, and the caller must then leave the list alone.
std::optional<std::string> preparedStarter(const StartupState &state, const EditRequest &request, Output &out,
                                           Output &err)
{
    const std::string file = pathText(state.launchFile);
    std::vector<std::string> errors;
    std::string windowsPath;
    StarterDeploy deployed;
    if (!state.host) {
        // No deployment ran in this case, so outcome keeps its initial value and the switch below
        // goes by that.
        deployed.error = "no registry says where " + std::string(StarterFileName) + " goes for starter blocks";
    } else if (request.dryRun) {
        // Nothing is copied: only where it would go.
        if (const std::optional<StarterPlace> place = starterPlaceOf(*state.host, errors))
            return place->windowsPath;
        deployed.error = "the registry names no Local AppData folder, where " + std::string(StarterFileName)
            + " goes for starter blocks";
    } else {
        deployed = deployStarterFor(*state.host, request.programFile, windowsPath, errors);
    }
    for (const std::string &error : errors)
        err << "pellugo-cli: " << error << '\n';
    // Only Failed ends without a path. KeptOlder has an error text too, but that is just passed
    // on, and the path is returned as it is for Current.
    switch (deployed.outcome) {
    case StarterDeploy::Outcome::Failed:
        err << "pellugo-cli: " << file << ": " << deployed.error << '\n';
        return std::nullopt;
    case StarterDeploy::Outcome::Copied:
        out << "copied the starter to " << windowsPath << '\n';
        break;
    case StarterDeploy::Outcome::Refreshed:
        out << "replaced the starter at " << windowsPath << " with Pellugo's newer one\n";
        break;
    case StarterDeploy::Outcome::KeptOlder:
        err << "pellugo-cli: " << deployed.error << "; the starter there stays\n";
        break;
    case StarterDeploy::Outcome::Current:
        break;
    }
    return windowsPath;
}

// Checks the request and prepares the starter first, then hands the edit to writeBlockChange as a
// change. Exit status 2 is for a request that does not fit (dll.xml, a wait out of range), 1 for a
// path that cannot be converted, a starter that cannot be prepared or a command line that cannot
// be read.
int runStartOptions(const StartupState &state, const EditRequest &request, Output &out, Output &err)
{
    const std::string file = pathText(state.launchFile);
    if (state.mode == Mode::Dll) {
        err << "pellugo-cli: " << file
            << ": start options are for exe.xml only: dll.xml's libraries are loaded into the simulator\n";
        return 2;
    }
    const StartOptions options = request.startOptions.value_or(StartOptions{});
    if (options.waitSeconds < 0 || options.waitSeconds > MaxWaitSeconds) {
        err << "pellugo-cli: " << file << ": --wait takes the seconds to wait, from 0 to " << MaxWaitSeconds << '\n';
        return 2;
    }
    // The caller must have set the selector. It is copied because a path is replaced by its
    // converted form, while `request` goes on to writeBlockChange as it came.
    BlockSelector selector = *request.selector;
    if (selector.by == BlockSelector::By::Path) {
        const std::optional<std::string> converted = listPath(state, selector.value, err);
        if (!converted)
            return 1;
        selector.value = *converted;
    }
    // Stays empty for a plain request, and the change reads it only when request.plain is false.
    // It is filled outside the change, so that applying the change again to a list read afresh
    // does not deploy again.
    std::optional<std::string> starter;
    if (!request.plain) {
        starter = preparedStarter(state, request, request.dryRun ? err : out, err);
        if (!starter)
            return 1;
    }

    const ListChange change = [&](ListSession &list, std::vector<std::string> &done) {
        EntryTree &tree = list.tree();
        const std::vector<std::size_t> picked = selectStartedBlocks(tree, selector);
        if (const int status = checkPicked(tree, file, selector, request.all, picked, err); status != 0)
            return status;
        const std::vector<std::size_t> rows = blockRows(tree);
        for (const std::size_t position : picked) {
            // Positions count blocks from 1, while `rows` holds the blocks' indexes among the root
            // entries: with rows {1, 4}, position 2 reads rows[1] and gives root 4.
            const std::size_t row = rows[position - 1];
            std::string problem;
            // A cmd.exe START block given no options keeps what START did (its folder, minimised).
            const BlockStart was = blockStartOf(tree, *tree.roots()[row]);
            // Decided for each block by itself, from `was`, which has to be read before the edit
            // changes the command line. As soon as any option is given, the given ones replace
            // START's own altogether.
            const StartOptions chosen = was.form == StartForm::CmdStart && !options.any() ? was.options : options;
            const bool changed = request.plain ? makePlain(tree, row, problem)
                                               : setStartOptions(tree, row, *starter, chosen, problem);
            const std::string block = describe(tree, position);
            // Returning here drops the whole change: blocks edited earlier in this loop were
            // changed only in memory, and a status other than 0 keeps the list from being saved.
            if (!problem.empty()) {
                err << "pellugo-cli: " << file << ": " << block << ": its command line cannot be read ("
                    << problem << "); set its Path and CommandLine with set\n";
                return 1;
            }
            // Read again after the edit, so that the line names the program the block starts now.
            const BlockStart start = blockStartOf(tree, *tree.roots()[row]);
            std::string line = block + (changed ? " now starts " : " starts ") + start.program;
            if (request.plain)
                line += " directly";
            else
                line += chosen.any() ? " through the starter with " + startOptionsText(chosen)
                                      : " through the starter, with no start options";
            done.push_back(changed ? line : line + "; nothing changed");
        }
        return 0;
    };

    return writeBlockChange(state, request, false, change, out, err);
}

} // namespace pellugo
