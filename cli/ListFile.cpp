#include "cli/ListFile.h"

#include <optional>
#include <stdexcept>

#include "document/ListLock.h"
#include "document/Save.h"
#include "document/Utf8.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Texts.h"

namespace pellugo {

std::string escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

void printLayout(const EntryTree &tree, const DocumentValues &values, Output &out)
{
    out << layOutTree(tree, values);
    out.flush();
    if (out.failed())
        throw std::runtime_error("cannot write to standard output");
}

std::string remedyFor(const ListSession &session, RepairHint hint)
{
    switch (session.refusal()) {
    case ReadFault::Damaged:
        if (hint == RepairHint::Repairing)
            return {};
        if (!session.snapshot().recovered())
            return "nothing in it can be recovered";
        if (hint == RepairHint::RepairFlag)
            return "run `pellugo-cli repair` first, or give --repair";
        if (hint == RepairHint::RepairVerb)
            return "run `pellugo-cli repair` first";
        return {};
    case ReadFault::Missing:
    case ReadFault::None:
    case ReadFault::NotRegular:
    case ReadFault::CannotRead:
    case ReadFault::NotALaunchList:
    case ReadFault::Binary:
        break;
    }
    return {};
}

int refuseList(const ListSession &session, RepairHint hint, Output &err)
{
    err << "pellugo-cli: ";
    const ReadFault fault = session.refusal();
    if (fault == ReadFault::Missing)
        err << pathText(session.file()) << ": there is no such file";
    else if (hint == RepairHint::Repairing
             && (fault == ReadFault::Damaged || fault == ReadFault::NotALaunchList || fault == ReadFault::Binary))
        err << pathText(session.file()) << ": nothing could be recovered: " << session.error()->reason();
    else
        err << session.error()->what();
    if (const std::string remedy = remedyFor(session, hint); !remedy.empty())
        err << "; " << remedy;
    err << '\n';
    return 2;
}

void reportRepairs(const ListSession &session, Output &report)
{
    const std::string file = pathText(session.file());
    for (const Repair &repair : session.repairs()) {
        report << file;
        if (repair.line > 0)
            report << ':' << repair.line << ':' << repair.column;
        report << ": repaired: " << repair.text() << '\n';
    }
}

namespace {

void reportDone(const ListSession &session, const std::vector<std::string> &done, Output &report)
{
    reportRepairs(session, report);
    const std::string file = pathText(session.file());
    if (session.keptOriginal())
        report << file << ": the damaged original was kept in " << pathText(*session.keptOriginal()) << '\n';
    for (const std::string &line : done)
        report << file << ": " << line << '\n';
    for (const std::filesystem::path &temporary : session.removedTemporaries())
        report << file << ": removed " << pathText(temporary)
               << ", the unfinished version a writer that was stopped had left\n";
    if (const std::uintmax_t others = session.otherNamesKeptOld(); others > 0)
        report << file << ": " << otherNamesMessage(Texts(), others) << '\n';
}

} // namespace

void leaveToProcessEnd(std::shared_ptr<const ListSession> session, ProcessEnd end)
{
    if (end != ProcessEnd::WithCommand)
        return;
    // Never destroyed, so what it holds is never freed; a leak checker still
    // finds it, and does not count it as lost.
    static auto *const kept = new std::vector<std::shared_ptr<const ListSession>>;
    kept->push_back(std::move(session));
}

int writeList(const ListWrite &how, const ListChange &change, Output &out, Output &report,
              Output &err)
{
    std::vector<std::string> done;
    if (how.dryRun) {
        const auto read = std::make_shared<ListSession>(how.file, how.start, how.opening);
        ListSession &session = *read;
        if (session.refusal() != ReadFault::None)
            return refuseList(session, how.hint, err);
        if (const int status = change(session, done); status != 0)
            return status;
        printLayout(session.tree(), session.values(), out);
        reportDone(session, done, report);
        leaveToProcessEnd(read, how.end);
        return 0;
    }
    const std::string file = pathText(how.file);
    // The list is read before the lock is taken: a change that changes
    // nothing needs none, as the list read answers it and a writer that
    // replaces the list meanwhile comes after it. A change that does waits
    // for the lock, and the save's change check says whether the list read
    // is still the one on disk; when it is not, or when the list did not
    // read as it is, the list is read again under the lock.
    std::shared_ptr<ListSession> read = std::make_shared<ListSession>(how.file, how.start, how.opening);
    if (read->refusal() != ReadFault::None || read->created() || read->repaired())
        read.reset();
    std::optional<ListLock> lock;
    const auto takeLock = [&] {
        if (lock)
            return;
        lock.emplace(how.file, WriterPatience, [&] {
            err << "pellugo-cli: " << file << ": another program is writing the list; waiting for it to finish\n";
            err.flush();
        });
    };
    // Every read under the lock is an attempt; the one before it is not.
    for (int attempt = 0; attempt < WriteAttempts;) {
        if (!read) {
            takeLock();
            ++attempt;
            read = std::make_shared<ListSession>(how.file, how.start, how.opening);
            if (read->refusal() != ReadFault::None)
                return refuseList(*read, how.hint, err);
        }
        ListSession &session = *read;
        done.clear();
        // Whether the change changed anything: a tree whose revision stayed
        // holds the same entries, and one whose revision moved may hold them
        // all the same (a block taken out and put back), which the entries
        // as read, in the layout a save gives them, tell.
        std::optional<std::string> before;
        const std::uint64_t revision = session.tree().revision();
        if (how.onlyChanges && !session.created() && !session.repaired())
            before = layOutTree(session.tree(), session.values());
        if (const int status = change(session, done); status != 0)
            return status;
        if (before
            && (session.tree().revision() == revision || *before == layOutTree(session.tree(), session.values()))) {
            reportDone(session, done, report);
            leaveToProcessEnd(read, how.end);
            return 0;
        }
        takeLock();
        if (session.save(how.backup)) {
            reportDone(session, done, report);
            leaveToProcessEnd(read, how.end);
            return 0;
        }
        read.reset();
    }
    err << "pellugo-cli: " << file << ": another program kept changing the list while pellugo-cli worked on it ("
        << WriteAttempts << " times); nothing was written\n";
    return 1;
}

} // namespace pellugo
