#pragma once
// A list opened by a command to be shown or changed, and written back as
// the editor saves it. The list is read once (a ListSnapshot): the tree,
// the change check's stamp, the backup and the kept copy of a damaged
// original all come from the same bytes. What happens to a list that does
// not read is decided here, by what the caller asks for, and comes back as
// plain data; the command line puts it in words.
//
// A writer holds the list's ListLock from before it opens the session until
// save() returns, so that no other Pellugo writer reads the version it is
// replacing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/EntryTree.h"
#include "document/ListSnapshot.h"
#include "document/Recover.h"
#include "document/RunValues.h"

namespace pellugo {

// What to do with a damaged list: offer what could be recovered (the
// editor), refuse it, or take what the recovering reader found.
enum class OnDamage { Offer, Refuse, Repair };

struct ListOpening {
    OnDamage onDamage = OnDamage::Refuse;
    // A missing list, or an empty one, starts from the header block.
    bool newIfMissing = false;
    // The session is only read and never saved: the list's bytes are not
    // kept once they read strictly, which halves what a large list costs.
    bool onlyReading = false;
};

class ListSession {
public:
    // Reads `file`. `start` are the document values before any list is read;
    // `windowsName` is the name the simulator knows the file by, recorded in
    // the values once the list is read, as header blocks record it.
    ListSession(const std::filesystem::path &file, const DocumentValues &start, const std::string &windowsName,
                const ListOpening &how);
    ListSession(const ListSession &) = delete;
    ListSession &operator=(const ListSession &) = delete;

    [[nodiscard]] const std::filesystem::path &file() const { return m_read.file(); }
    [[nodiscard]] const ListSnapshot &snapshot() const { return m_read; }
    // Why the list cannot be worked on; ReadFault::None when it can. A
    // damaged list with nothing to recover stays refused even with
    // OnDamage::Repair.
    [[nodiscard]] ReadFault refusal() const { return m_refusal; }
    // The words of the refusal: file, place and reason.
    [[nodiscard]] const std::optional<LoadError> &error() const { return m_read.error(); }

    [[nodiscard]] EntryTree &tree() { return m_tree; }
    [[nodiscard]] const EntryTree &tree() const { return m_tree; }
    [[nodiscard]] DocumentValues &values() { return m_values; }
    [[nodiscard]] const DocumentValues &values() const { return m_values; }

    // True when the tree is what the recovering reader made of a damaged list.
    [[nodiscard]] bool repaired() const { return m_repaired; }
    [[nodiscard]] const std::vector<Repair> &repairs() const;
    // True when the list was missing or empty and the tree starts afresh.
    [[nodiscard]] bool created() const { return m_created; }

    // Writes the tree to the list as the editor saves it (never for a
    // session that is only reading: std::logic_error): laid out first,
    // the new version written beside the list (a read-only file, a folder or
    // a device is refused before anything else is written), then, only if
    // the file still holds what was read, the backup of what was read (with
    // `backup`) or the damaged original kept byte for byte, and the new
    // version renamed into place. Returns false, having written nothing,
    // when another program changed the file since it was read. Throws
    // SaveError, FileWriteError; nothing is written then.
    [[nodiscard]] bool save(bool backup = true);
    // Where save() kept the damaged original; nothing when it kept none.
    [[nodiscard]] const std::optional<std::filesystem::path> &keptOriginal() const { return m_keptOriginal; }

    // Writes the tree to `target`, another file than the list: the list and
    // the copies beside it stay as they are. Throws as save() does.
    void saveTo(const std::filesystem::path &target) const;

private:
    ListSnapshot m_read;
    ReadFault m_refusal = ReadFault::None;
    EntryTree m_tree;
    DocumentValues m_values;
    bool m_repaired = false;
    bool m_created = false;
    bool m_onlyReading = false;
    std::optional<std::filesystem::path> m_keptOriginal;
};

// Replaces the list `read` was read from with `bytes`, as ListSession::save
// writes a list: the new version beside the list, then, only if the file
// still holds what was read, the version it replaces kept (the backup of a
// list that loaded; a byte-for-byte "<file>.unreadable" of one that did not,
// so that its entries survive) and the new version renamed into place. A
// missing list, or one that held nothing, is written with nothing kept.
// `kept` is where the replaced version went. Returns false, having written
// nothing, when another program changed the file since it was read; throws
// SaveError, FileWriteError, and nothing is written then. A list that could
// not be read at all (ReadFault::NotRegular, CannotRead) is the caller's to
// refuse.
[[nodiscard]] bool replaceList(const ListSnapshot &read, std::string_view bytes,
                               std::optional<std::filesystem::path> &kept);

// True when `target` is the file `list` itself under any name: a link, a
// hard link, another spelling of its path.
[[nodiscard]] bool sameFile(const std::filesystem::path &list, const std::filesystem::path &target);

} // namespace pellugo
