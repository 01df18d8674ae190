#include "document/ListSession.h"

#include <stdexcept>
#include <system_error>

#include "document/AtomicFile.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Vocabulary.h"

namespace pellugo {

namespace fs = std::filesystem;

ListSession::ListSession(const fs::path &file, const DocumentValues &start, const std::string &windowsName,
                         const ListOpening &how)
    : m_read(file, start, !how.onlyReading), m_values(start), m_onlyReading(how.onlyReading)
{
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
    } else {
        m_refusal = fault;
        return;
    }
    m_values.LaunchFileName = windowsName;
}

const std::vector<Repair> &ListSession::repairs() const
{
    static const std::vector<Repair> none;
    return m_repaired ? m_read.recovered()->recovery.repairs : none;
}

bool ListSession::save(bool backup)
{
    // Without the bytes read there would be nothing to keep a backup of.
    if (m_onlyReading)
        throw std::logic_error("a list opened only for reading is never saved");
    const fs::path &list = m_read.file();
    AtomicFile out(list);
    try {
        out.write(layOutTree(m_tree, m_values));
    } catch (const FileWriteError &error) {
        throw SaveError(error.what());
    }
    if (!currentStamp(list).sameContent(m_read.stamp()))
        return false;
    if (m_repaired)
        m_keptOriginal = keepUnreadableCopy(list, m_read.bytes());
    else if (backup && m_read.fault() == ReadFault::None)
        writeBackup(list, m_read.bytes(), m_read.stamp().hash);
    out.commit();
    return true;
}

void ListSession::saveTo(const fs::path &target) const
{
    SaveTree(m_tree, m_values, target);
}

bool replaceList(const ListSnapshot &read, std::string_view bytes, std::optional<fs::path> &kept)
{
    const fs::path &list = read.file();
    AtomicFile out(list);
    try {
        out.write(bytes);
    } catch (const FileWriteError &error) {
        throw SaveError(error.what());
    }
    if (!currentStamp(list).sameContent(read.stamp()))
        return false;
    kept.reset();
    if (read.fault() == ReadFault::None) {
        writeBackup(list, read.bytes(), read.stamp().hash);
        kept = backupPath(list);
    } else if (read.fault() != ReadFault::Missing && !read.holdsNothing()) {
        kept = keepUnreadableCopy(list, read.bytes());
    }
    out.commit();
    return true;
}

bool sameFile(const fs::path &list, const fs::path &target)
{
    std::error_code error;
    return target == list || fs::equivalent(list, target, error);
}

} // namespace pellugo
