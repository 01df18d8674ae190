// `pellugo-cli repair`: the list as the recovering reader repairs it.

#include "cli/Verbs.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "cli/ListFile.h"
#include "document/ListSession.h"
#include "host/Paths.h"

namespace pellugo {

namespace fs = std::filesystem;

// Works in one of two ways, by where the result goes. For standard output or another file the list
// is opened here and only read; a repair onto itself goes through writeList, with its lock and
// backup. A list that needs no repair ends with 0 either way, and no list is written, not even to
// the target.
int runRepair(const std::string &file, const std::string &target, Output &out, Output &err)
{
    // With the list on standard output, what was done goes beside it.
    const bool toOut = target == "-";
    Output &report = toOut ? err : out;
    const fs::path list = pathFromUtf8(file);
    const fs::path targetPath = pathFromUtf8(target);
    const ListOpening opening{OnDamage::Repair, false};
    try {
        // toOut is tested first, so "-" is never compared as a file name.
        if (toOut || !sameFile(list, targetPath)) {
            // The list itself is only read: no lock, no copies beside it.
            const ListSession session(list, DocumentValues{}, opening);
            if (session.refusal() != ReadFault::None)
                return refuseList(session, RepairHint::Repairing, err);
            if (!session.repaired()) {
                report << file << ": nothing to repair: the list loads as it is\n";
                return 0;
            }
            reportRepairs(session, report);
            if (toOut)
                printLayout(session.tree(), session.values(), out);
            else
                session.saveTo(targetPath);
            return 0;
        }
        ListWrite how;
        how.file = list;
        how.opening = opening;
        how.hint = RepairHint::Repairing;
        // writeList may call the change again on a list read afresh, so each call sets the flag
        // anew and it tells about the last one read.
        bool loadsAsItIs = false;
        const int status = writeList(
            how,
            [&](ListSession &session, std::vector<std::string> &) {
                loadsAsItIs = !session.repaired();
                // Any status but 0 makes writeList stop without saving. The -1 never becomes the
                // exit status, since the flag is tested before status is returned.
                return loadsAsItIs ? -1 : 0;
            },
            out, report, err);
        if (loadsAsItIs) {
            report << file << ": nothing to repair: the list loads as it is\n";
            return 0;
        }
        return status;
    } catch (const std::exception &failure) {
        err << "pellugo-cli: " << failure.what() << '\n';
        return 1;
    }
}

} // namespace pellugo
