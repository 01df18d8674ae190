#pragma once
// A launch list read once. The snapshot holds the bytes as they were read,
// their stamp, and what the strict reader made of those same bytes or,
// when it refused them, what the recovering reader found in them; the side
// copies written for a read list come from these bytes too. So everything a
// writer knows of a list is of one version of the file, however often
// another program rewrites it meanwhile.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/EntryTree.h"
#include "document/FileStamp.h"
#include "document/LoadError.h"
#include "document/Recover.h"
#include "document/RunValues.h"

namespace pellugo {

// Why a list was not read as it is. Each kind has its own words and its own
// remedy; nothing decides by the text of a message.
enum class ReadFault {
    None,            // read strictly: the tree holds the list
    Missing,         // nothing at the path
    NotRegular,      // a folder, a device, a pipe... at the path
    CannotRead,      // the system refused to open or read it; the error gives its reason
    Damaged,         // launch-list text the strict reader refuses; `recovered` holds what could be saved
    NotALaunchList,  // empty, only blanks, or another kind of document
    Binary,          // binary data
};

// What the recovering reader found in a damaged list's bytes.
struct RecoveredEntries {
    EntryTree tree;
    DocumentValues values;
    Recovery recovery;
};

class ListSnapshot {
public:
    // Reads `file` once. `start` are the document values before any list is
    // read; a list read strictly or recovered replaces its attributes.
    // Without `keepBytes` a list that reads strictly is parsed as it is read
    // and its bytes are not kept (bytes() is empty: nothing can be copied
    // from them); one that does not is read again whole, and everything the
    // snapshot holds then comes from that second read. Such a list is not
    // hashed either: its stamp() matches no content.
    ListSnapshot(const std::filesystem::path &file, const DocumentValues &start, bool keepBytes = true);
    ListSnapshot(const ListSnapshot &) = delete;
    ListSnapshot &operator=(const ListSnapshot &) = delete;

    [[nodiscard]] const std::filesystem::path &file() const { return m_file; }
    [[nodiscard]] ReadFault fault() const { return m_fault; }
    // The bytes read; empty when nothing could be read.
    [[nodiscard]] const std::string &bytes() const { return m_bytes; }
    // What the file held: missing, or these bytes. For a file that could not
    // be read, a stamp that matches no content, so that whatever is there
    // later counts as a change.
    [[nodiscard]] const FileStamp &stamp() const { return m_stamp; }
    // Why the list was not read strictly: file, place and reason in plain
    // words; nothing for ReadFault::None and ReadFault::Missing.
    [[nodiscard]] const std::optional<LoadError> &error() const { return m_error; }
    // The list, read strictly (ReadFault::None); empty otherwise.
    [[nodiscard]] EntryTree &tree() { return m_tree; }
    [[nodiscard]] const EntryTree &tree() const { return m_tree; }
    // The document values of the list read strictly, else `start`.
    [[nodiscard]] const DocumentValues &values() const { return m_values; }
    // The header line of the list read strictly.
    [[nodiscard]] const std::string &headerLine() const { return m_headerLine; }
    // True for a file that is empty or holds only blanks: nothing to lose.
    [[nodiscard]] bool holdsNothing() const { return m_holdsNothing; }
    // What the recovering reader found in damaged bytes; null when nothing.
    [[nodiscard]] const std::shared_ptr<RecoveredEntries> &recovered() const { return m_recovered; }

private:
    bool readStreaming();
    void readBytes();
    void readText();

    std::filesystem::path m_file;
    ReadFault m_fault = ReadFault::Missing;
    std::string m_bytes;
    FileStamp m_stamp;
    std::optional<LoadError> m_error;
    EntryTree m_tree;
    DocumentValues m_values;
    std::string m_headerLine;
    std::shared_ptr<RecoveredEntries> m_recovered;
    bool m_holdsNothing = false;
};

// The stamp of `file` as it is now, as a snapshot would take it: none for
// no file, one that matches no content for anything that cannot be read.
[[nodiscard]] FileStamp currentStamp(const std::filesystem::path &file);

// The stamp of a file that holds `bytes`.
[[nodiscard]] FileStamp stampOfBytes(std::string_view bytes);

// What another program did to a list since Pellugo read it.
enum class DiskChange {
    None,      // the same content as read (or still no file)
    Changed,   // other content
    Deleted,   // gone
    Appeared,  // there now, where there was none
};

// What happened between the list held `loaded` and the list holding `now`.
[[nodiscard]] DiskChange diskChangeBetween(const FileStamp &loaded, const FileStamp &now);

// What another program did to `file` since it held `loaded`.
[[nodiscard]] DiskChange diskChange(const FileStamp &loaded, const std::filesystem::path &file);

} // namespace pellugo
