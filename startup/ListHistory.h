#pragma once
// The copies Pellugo keeps of a list as both fronts show them: what each
// holds, what differs between one of them and the list, and what restoring
// it would change, in the interface's language. Plain data; the window's
// history and `pellugo-cli backups` and `diff` show it.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/EntryTree.h"
#include "document/ListDiff.h"
#include "document/ListSnapshot.h"
#include "document/RunValues.h"
#include "document/SideCopies.h"
#include "startup/Texts.h"

namespace pellugo {

// One copy kept of a list, with what it holds as far as it can be read.
struct KeptCopy {
    SideCopy copy;
    bool loads = false;                  // read strictly
    std::optional<std::size_t> blocks;   // its add-on blocks, strictly or as the recovering reader finds them
    std::optional<std::string> problem;  // why it does not load strictly
};

// What `copy` holds. `start` are the document values before any list is read.
[[nodiscard]] KeptCopy keptCopyOf(const SideCopy &copy, const DocumentValues &start);

// Every copy Pellugo keeps of `list`, newest first (as sideCopiesOf), each
// read once to tell what it holds.
[[nodiscard]] std::vector<KeptCopy> keptCopiesOf(const std::filesystem::path &list, const DocumentValues &start);

// A copy read to be compared with the list or restored: strictly, or, when
// it is damaged, as the recovering reader finds it.
class CopyContent {
public:
    CopyContent(const std::filesystem::path &file, const DocumentValues &start);

    // Read strictly or recovered: there is something to compare and restore.
    [[nodiscard]] bool usable() const { return m_usable; }
    [[nodiscard]] bool recovered() const { return m_recovered; }
    // Why it does not load strictly; empty when it does.
    [[nodiscard]] const std::string &problem() const { return m_problem; }
    // Only when usable().
    [[nodiscard]] ListVersion version() const;
    [[nodiscard]] std::size_t blocks() const;
    // Moves the copy's items into `tree` (only when usable()); the copy holds
    // what `tree` held.
    void moveInto(EntryTree &tree);

private:
    std::unique_ptr<ListSnapshot> m_read;
    bool m_usable = false;
    bool m_recovered = false;
    std::string m_problem;
};

// The words of the history, in the interface's language.
struct HistoryTexts {
    std::string title;             // "History of exe.xml"
    std::string intro;
    std::string copiesName;        // the table of copies, for a screen reader
    std::string kindHeading;
    std::string writtenHeading;
    std::string holdsHeading;
    std::string fileHeading;
    std::string differencesHeading;  // over what differs, with its mnemonic
    std::string noCopies;          // the table's place when nothing is kept
    std::string restoreCaption;    // with its mnemonic: "&Restore"
    std::string closeCaption;
};

[[nodiscard]] HistoryTexts historyTexts(const Texts &texts, std::string_view listFileName);

// "Backup", "Earlier backup", "Unreadable version", "Changed by another program".
[[nodiscard]] std::string copyKindText(const Texts &texts, SideCopyKind kind);

// What the copy holds: "12 add-on blocks", "damaged, 3 add-on blocks
// recoverable", "unreadable: the reason".
[[nodiscard]] std::string copyHoldsText(const Texts &texts, const KeptCopy &copy);

// A copy's time as the history shows it: local time, to the second.
[[nodiscard]] std::string copyTimeText(const KeptCopy &copy);

// The differences from one version of a list to another, one line each, in
// the words `pellugo-cli diff` prints them with (`texts.german`: in German):
// the header's changes, the blocks removed and added, the elements changed
// in a block, the blocks moved.
[[nodiscard]] std::vector<std::string> diffLines(const ListDiff &diff, bool german);

// The names of the add-on blocks a difference touches, each once, in the
// order diffLines names them; a block without a Name by its Path.
[[nodiscard]] std::vector<std::string> addonNamesOf(const ListDiff &diff);

// What the history shows for a copy selected: what changed in the list in
// the editor since that copy (`sinceCopy`, from the copy to the list), the
// names of the add-ons it touches first; or why the copy cannot be
// compared.
[[nodiscard]] std::string differencesText(const Texts &texts, const CopyContent &copy, const ListDiff *sinceCopy);

// The one question before a copy is restored into the editor: which copy,
// and what restoring it changes in the list there (`restoring`, from the
// list in the editor to the copy); a damaged copy says that what the
// recovering reader finds in it is what comes back.
[[nodiscard]] std::string restoreQuestion(const Texts &texts, const KeptCopy &kept, const CopyContent &copy,
                                          const ListDiff &restoring);

} // namespace pellugo
