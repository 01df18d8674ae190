// `pellugo-cli restore`: a list made to hold one of its copies again, the
// version it replaces kept first.

#include "cli/Backups.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "cli/ListFile.h"
#include "document/ListLock.h"
#include "document/AddonBlocks.h"
#include "document/ListSnapshot.h"
#include "document/Save.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "startup/LaunchListPolicy.h"
#include "document/ListSession.h"
#include "host/Paths.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// What kind of file `copy` is when it is no list of the mode's: a
// SimConnect.xml, or a list whose blocks are the other mode's; nothing when
// it is one. A restore would put a file in the list's place that the
// simulator reads as nothing, or as blocks it cannot start.
std::optional<std::string> otherKindOf(const ListSession &copy, Mode mode)
{
    const EntryTree &tree = copy.tree();
    const std::vector<std::size_t> rows = blockRows(tree);
    if (rows.empty()) {
        const std::string &type = copy.values().DocTypeValue.str();
        if (sameName(type, "simconnect")
            || std::any_of(tree.roots().begin(), tree.roots().end(),
                           [](const auto &root) { return sameName(root->name(), "simconnect.comm"); }))
            return "a SimConnect.xml file, not a launch list";
        if (!isBlank(type) && !sameName(type, "launch"))
            return "a " + type + " file, not a launch list";
        return std::nullopt;
    }
    const Mode other = mode == Mode::Dll ? Mode::Exe : Mode::Dll;
    for (const std::size_t row : rows) {
        for (const auto &child : tree.roots()[row]->children()) {
            const AddonElement *element = addonElement(child->name());
            if (element && belongsTo(*element, other) && !belongsTo(*element, mode))
                return "a " + std::string(launchFileNameOf(other)) + ": its add-on blocks hold "
                    + std::string(element->name) + ", which " + std::string(launchFileNameOf(mode)) + "'s do not";
        }
    }
    return std::nullopt;
}

// The bytes the list is to hold, read from the copy once; with the repairs
// made to it in `repairs`. Nothing, after saying why, for a copy that cannot
// be restored.
std::optional<std::string> restoredBytes(const StartupState &state, const RestoreRequest &request,
                                         Output &repairs, Output &err)
{
    const ListSession copy(copyPath(state, request.backup), state.values,
                           {request.repair ? OnDamage::Repair : OnDamage::Refuse, false});
    if (copy.refusal() == ReadFault::Damaged && !request.repair && copy.snapshot().recovered()) {
        err << "pellugo-cli: " << copy.error()->what()
            << "; nothing was restored; give --repair to restore what the recovering reader finds in it\n";
        return std::nullopt;
    }
    if (copy.refusal() != ReadFault::None) {
        refuseList(copy, request.repair ? RepairHint::Repairing : RepairHint::None, err);
        return std::nullopt;
    }
    if (const std::optional<std::string> other = otherKindOf(copy, state.mode); other && !request.force) {
        err << "pellugo-cli: " << pathText(copy.file()) << " is " << *other << "; nothing was restored to "
            << pathText(state.launchFile) << "; give --force to restore it all the same\n";
        return std::nullopt;
    }
    // A copy that loads is restored byte for byte: it is what the list held,
    // with its own declaration and encoding, which the simulator read then.
    // A repaired one can only be written in the saved layout, in UTF-8.
    if (!copy.repaired())
        return copy.snapshot().bytes();
    reportRepairs(copy, repairs);
    return layOutTree(copy.tree(), copy.values());
}

// Says why the list itself cannot be replaced; nothing when it can: a
// folder, a device or a file that cannot be read is no list to replace.
bool cannotReplace(const ListSnapshot &list, Output &err)
{
    if (list.fault() != ReadFault::NotRegular && list.fault() != ReadFault::CannotRead)
        return false;
    err << "pellugo-cli: " << list.error()->what() << "; nothing was restored\n";
    return true;
}

} // namespace

int runRestore(const StartupState &state, const RestoreRequest &request, Output &out, Output &err)
{
    const fs::path &list = state.launchFile;
    const std::string file = pathText(list);
    const std::string from = pathText(copyPath(state, request.backup));
    Output &report = request.dryRun ? err : out;
    TextOutput repairs;
    try {
        if (request.dryRun) {
            const std::optional<std::string> bytes = restoredBytes(state, request, repairs, err);
            if (!bytes)
                return 2;
            if (cannotReplace(ListSnapshot(list, state.values), err))
                return 2;
            out << *bytes;
            out.flush();
            if (out.failed())
                throw std::runtime_error("cannot write to standard output");
            report << repairs.text() << file << ": would be restored from " << from << '\n';
            return 0;
        }
        const ListLock lock(list, WriterPatience, [&] {
            err << "pellugo-cli: " << file << ": another program is writing the list; waiting for it to finish\n";
            err.flush();
        });
        // Read before anything is written: restoring from the .bak replaces it.
        const std::optional<std::string> bytes = restoredBytes(state, request, repairs, err);
        if (!bytes)
            return 2;
        for (int attempt = 1; attempt <= WriteAttempts; ++attempt) {
            const ListSnapshot now(list, state.values);
            if (cannotReplace(now, err))
                return 2;
            if (now.fault() != ReadFault::Missing && now.bytes() == *bytes) {
                report << repairs.text() << file << ": already holds what " << from
                       << " holds; nothing was written\n";
                return 0;
            }
            std::optional<fs::path> kept;
            if (!replaceList(now, *bytes, kept))
                continue;
            report << repairs.text() << file << ": "
                   << (now.fault() == ReadFault::Missing ? "created from " : "restored from ") << from
                   << '\n';
            if (kept)
                report << file << ": the version it replaced is kept in " << pathText(*kept) << '\n';
            return 0;
        }
        err << "pellugo-cli: " << file
            << ": another program kept changing the list while pellugo-cli worked on it (" << WriteAttempts
            << " times); nothing was written\n";
        return 1;
    } catch (const std::exception &failure) {
        err << "pellugo-cli: " << failure.what() << '\n';
        return 1;
    }
}

} // namespace pellugo
