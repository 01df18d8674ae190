// `pellugo-cli rewrite`: a list saved again in the editor's layout.

#include "cli/Verbs.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "cli/ListFile.h"
#include "document/ListSession.h"
#include "host/Paths.h"

namespace pellugo {

int runRewrite(const std::string &file, const std::string &target, Output &out, Output &err,
               ProcessEnd end)
{
    namespace fs = std::filesystem;
    const fs::path list = pathFromUtf8(file);
    const fs::path targetPath = pathFromUtf8(target);
    if (target == "-" || !sameFile(list, targetPath)) {
        // The list itself is only read: no lock, no copies beside it.
        ListOpening reading;
        reading.onlyReading = true;
        const auto read = std::make_shared<const ListSession>(list, DocumentValues{}, reading);
        const ListSession &session = *read;
        if (session.refusal() != ReadFault::None)
            return refuseList(session, RepairHint::RepairVerb, err);
        if (target == "-")
            printLayout(session.tree(), session.values(), out);
        else
            session.saveTo(targetPath);
        leaveToProcessEnd(read, end);
        return 0;
    }
    // In place, as the editor saves: the backup of what was read, the
    // writers' lock, the change check.
    ListWrite how;
    how.file = list;
    how.hint = RepairHint::RepairVerb;
    how.end = end;
    return writeList(how, [](ListSession &, std::vector<std::string> &) { return 0; }, out, out, err);
}

} // namespace pellugo
