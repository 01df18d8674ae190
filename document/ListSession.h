#pragma once
// A list opened to be shown or changed, by the editor or by a command, and
// written back. The list is read once (a ListSnapshot): the tree, the change
// check's stamp, the backup and the kept copy of a damaged original all come
// from the same bytes. What happens to a list that does not read is decided
// here, by what the caller asks for, and comes back as plain data; the
// window and the command line put it in words.
//
// A writer holds the list's ListLock while it saves: the command line from
// before it opens the session until save() returns, so that no other
// Pellugo writer reads the version it is replacing; the editor, which keeps
// a list open for as long as the user works on it, from its check for
// changes until the new version is in place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/EntryTree.h"
#include "document/FileStamp.h"
#include "document/ListSnapshot.h"
#include "document/Recover.h"
#include "document/RunValues.h"

namespace pellugo {

// What to do with a list that does not read: start afresh from the header
// block, whatever is wrong, even when it is missing, and offer what the
// recovering reader found (the editor); refuse it; or take what the
// recovering reader found in a damaged one.
enum class OnDamage { Offer, Refuse, Repair };

struct ListOpening {
    OnDamage onDamage = OnDamage::Refuse;
    // A missing list, or an empty one, starts from the header block.
    bool newIfMissing = false;
    // The session is only read and never saved: the list's bytes are not
    // kept once they read strictly, which halves what a large list costs.
    bool onlyReading = false;
};

// The copies keepCopies() wrote, and why one could not be written.
struct KeptCopies {
    std::optional<std::filesystem::path> unreadable;  // the byte-for-byte copy of a list that did not read
    std::string unreadableError;                      // why that copy could not be kept
    std::string backupError;                          // why the backup of a list that read could not be written
};

// What a save is to do besides writing the list.
struct SaveRequest {
    // Keep the backup of the version read (of a list that read as it is).
    bool backup = true;
    // The list as the user accepted to overwrite it, found changed by an
    // earlier attempt: kept beside the list, then written over, if the list
    // still holds exactly that.
    std::optional<FileStamp> overwrite;
};

// What a save found and did.
struct SaveOutcome {
    bool saved = false;
    // When not saved: what another program did to the list since it was
    // read, and the list as it is now, for the user to accept overwriting.
    DiskChange change = DiskChange::None;
    FileStamp found;
    // When saved: how many other names (hard links) the file had, which
    // keep the version it replaced; 0 for none.
    std::uintmax_t otherNames = 0;
    // The temporaries of a writer that was stopped, removed on the way.
    std::vector<std::filesystem::path> removedTemporaries;
};

class ListSession {
public:
    // Reads `file`. `start` are the document values before any list is read;
    // once it is read they record the file by its path, as the reader does.
    ListSession(const std::filesystem::path &file, const DocumentValues &start, const ListOpening &how);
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
    // True when, opened with OnDamage::Offer, the list was missing or did not
    // read and the tree starts from the header block.
    [[nodiscard]] bool startedAfresh() const { return m_startedAfresh; }

    // Takes what the recovering reader found in a damaged list opened with
    // OnDamage::Offer in place of the header block; false when it found
    // nothing.
    bool acceptRecovery();

    // Keeps, right away, what a save would keep of the version read: the
    // backup of a list that read as it is, the byte-for-byte copy of one
    // that did not (an empty file holds nothing to keep). The editor keeps
    // them when it opens a list, so that they are there however long the
    // user works on it; a later save keeps neither again. A failure is
    // reported, never thrown: the list stays open all the same.
    KeptCopies keepCopies();

    // What the list held when it was read, or when this session last saved
    // it: what the next save checks the file against.
    [[nodiscard]] const FileStamp &stamp() const { return m_stamp; }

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

    // Writes `tree` with `values` (the editor keeps its own tree) as save()
    // writes the session's: laid out and written beside the list, then,
    // only if the list still holds stamp() or the version the user accepted
    // to overwrite (which is kept first as "<file>.changed"), the copies
    // save() keeps and the rename into place. Afterwards stamp() is the
    // version written. Throws SaveError, FileWriteError; nothing is written
    // then.
    [[nodiscard]] SaveOutcome save(const EntryTree &tree, const DocumentValues &values, const SaveRequest &request);
    // How many other names (hard links) the list had when save() replaced
    // it: they keep the version before, as a rename gives the list's name a
    // file of its own. 0 for none.
    [[nodiscard]] std::uintmax_t otherNamesKeptOld() const { return m_otherNames; }
    // The temporaries a writer that was stopped had left beside the list,
    // which save() removed.
    [[nodiscard]] const std::vector<std::filesystem::path> &removedTemporaries() const { return m_removed; }
    // Where save() or keepCopies() kept the damaged original; nothing when
    // neither kept one.
    [[nodiscard]] const std::optional<std::filesystem::path> &keptOriginal() const { return m_keptOriginal; }

    // Writes the tree to `target`, another file than the list: the list and
    // the copies beside it stay as they are. Throws as save() does.
    void saveTo(const std::filesystem::path &target) const;

private:
    ListSnapshot m_read;
    ReadFault m_refusal = ReadFault::None;
    EntryTree m_tree;
    DocumentValues m_values;
    FileStamp m_stamp;
    bool m_repaired = false;
    bool m_created = false;
    bool m_startedAfresh = false;
    bool m_onlyReading = false;
    // What was read is kept already, or was replaced by a save: nothing more
    // of it is kept.
    bool m_copiesKept = false;
    std::optional<std::filesystem::path> m_keptOriginal;
    std::uintmax_t m_otherNames = 0;
    std::vector<std::filesystem::path> m_removed;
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
