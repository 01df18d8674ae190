#include "document/ListSession.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "document/AtomicFile.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Vocabulary.h"

namespace pellugo {

namespace fs = std::filesystem;

namespace {

// The one way a list is written over: the new version beside the list;
// then, only if the list still holds `expected`, or `overwrite` as the user
// accepted it (kept first as "<file>.changed" when it holds anything),
// `keep` keeps what must survive of the version replaced, and the new
// version is renamed into place.
SaveOutcome writeOver(const fs::path &list, std::string_view bytes, const FileStamp &expected,
                      const std::optional<FileStamp> &overwrite, const std::function<void()> &keep)
{
    AtomicFile out(list);
    try {
        out.write(bytes);
    } catch (const FileWriteError &error) {
        throw SaveError(error.what());
    }
    SaveOutcome outcome;
    outcome.removedTemporaries = out.removedTemporaries();
    const FileStamp now = currentStamp(list);
    if (!now.sameContent(expected)) {
        outcome.change = diskChangeBetween(expected, now);
        outcome.found = now;
        if (!overwrite || !now.sameContent(*overwrite))
            return outcome;
        // The other program's version survives beside the list.
        if (outcome.change == DiskChange::Changed || outcome.change == DiskChange::Appeared)
            (void)keepChangedCopy(list);
    }
    keep();
    // A hard link at another name stays with the version replaced.
    std::error_code error;
    const std::uintmax_t names = fs::hard_link_count(list, error);
    outcome.otherNames = !error && names > 1 ? names - 1 : 0;
    out.commit();
    outcome.saved = true;
    return outcome;
}

} // namespace

ListSession::ListSession(const fs::path &file, const DocumentValues &start, const ListOpening &how)
    : m_read(file, start, !how.onlyReading), m_values(start), m_onlyReading(how.onlyReading)
{
    m_stamp = m_read.stamp();
    const ReadFault fault = m_read.fault();
    if (fault == ReadFault::None) {
        m_tree.swap(m_read.tree());
        m_values = m_read.values();
    } else if ((fault == ReadFault::Missing || m_read.holdsNothing()) && how.newIfMissing) {
        // Nothing to lose: a new list, as the editor starts one.
        addHeaderBlock(m_tree, start.LaunchFileName);
        m_created = true;
    } else if (fault == ReadFault::Damaged && how.onDamage == OnDamage::Repair && m_read.recovered()) {
        RecoveredEntries &recovered = *m_read.recovered();
        m_tree.swap(recovered.tree);
        m_values = recovered.values;
        m_repaired = true;
    } else if (how.onDamage == OnDamage::Offer) {
        // The editor starts afresh and goes by the list's own name until
        // the user takes what could be recovered.
        addHeaderBlock(m_tree, start.LaunchFileName);
        m_startedAfresh = true;
    } else {
        m_refusal = fault;
    }
}

bool ListSession::acceptRecovery()
{
    if (!m_startedAfresh || m_read.fault() != ReadFault::Damaged || !m_read.recovered())
        return false;
    RecoveredEntries &recovered = *m_read.recovered();
    m_tree.swap(recovered.tree);
    recovered.tree.clear();
    m_values = recovered.values;
    m_startedAfresh = false;
    m_repaired = true;
    return true;
}

KeptCopies ListSession::keepCopies()
{
    KeptCopies kept;
    if (m_copiesKept || m_onlyReading)
        return kept;
    m_copiesKept = true;
    const ReadFault fault = m_read.fault();
    if (fault == ReadFault::None) {
        try {
            writeBackup(m_read.file(), m_read.bytes(), m_read.stamp().hash);
        } catch (const std::exception &failure) {
            kept.backupError = failure.what();
        }
    } else if (!m_read.bytes().empty()) {
        try {
            kept.unreadable = keepUnreadableCopy(m_read.file(), m_read.bytes());
            m_keptOriginal = kept.unreadable;
        } catch (const std::exception &failure) {
            kept.unreadableError = failure.what();
        }
    } else if (fault == ReadFault::CannotRead && m_read.error()) {
        // What cannot be read cannot be copied.
        kept.unreadableError = m_read.error()->what();
    }
    return kept;
}

const std::vector<Repair> &ListSession::repairs() const
{
    static const std::vector<Repair> none;
    return m_repaired ? m_read.recovered()->recovery.repairs : none;
}

bool ListSession::save(bool backup)
{
    return save(m_tree, m_values, {backup, std::nullopt}).saved;
}

SaveOutcome ListSession::save(const EntryTree &tree, const DocumentValues &values, const SaveRequest &request)
{
    // Without the bytes read there would be nothing to keep a backup of.
    if (m_onlyReading)
        throw std::logic_error("a list opened only for reading is never saved");
    const fs::path &list = m_read.file();
    const std::string bytes = layOutTree(tree, values);
    const SaveOutcome outcome = writeOver(list, bytes, m_stamp, request.overwrite, [&] {
        if (m_copiesKept)
            return;
        if (m_repaired)
            m_keptOriginal = keepUnreadableCopy(list, m_read.bytes());
        else if (request.backup && m_read.fault() == ReadFault::None)
            writeBackup(list, m_read.bytes(), m_read.stamp().hash);
    });
    m_removed = outcome.removedTemporaries;
    if (outcome.saved) {
        m_stamp = stampOfBytes(bytes);
        m_copiesKept = true;
        m_otherNames = outcome.otherNames;
    }
    return outcome;
}

void ListSession::saveTo(const fs::path &target) const
{
    SaveTree(m_tree, m_values, target);
}

bool replaceList(const ListSnapshot &read, std::string_view bytes, std::optional<fs::path> &kept)
{
    const fs::path &list = read.file();
    return writeOver(list, bytes, read.stamp(), std::nullopt, [&] {
               kept.reset();
               if (read.fault() == ReadFault::None) {
                   writeBackup(list, read.bytes(), read.stamp().hash);
                   kept = backupPath(list);
               } else if (read.fault() != ReadFault::Missing && !read.holdsNothing()) {
                   kept = keepUnreadableCopy(list, read.bytes());
               }
           })
        .saved;
}

bool sameFile(const fs::path &list, const fs::path &target)
{
    std::error_code error;
    return target == list || fs::equivalent(list, target, error);
}

} // namespace pellugo
