#pragma once
// What the editor does with its launch list: open it at start whatever state
// the file is in, offer what can be recovered from a damaged one, and say
// what a save at closing will do to it. The list is a ListSession, opened,
// kept and saved as the command line's are; what is said about it lives
// here, toolkit-free, and comes back as plain data; the window only asks and
// shows.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/EntryTree.h"
#include "document/FileStamp.h"
#include "document/ListLock.h"
#include "document/ListSession.h"
#include "document/ListSnapshot.h"
#include "document/Recover.h"
#include "addons/EntryRules.h"
#include "startup/Startup.h"

namespace pellugo {

// How long a writer waits for another Pellugo writer of the same list.
inline constexpr std::chrono::milliseconds WriterPatience{30000};

// How long the editor, opening a list, waits for another writer before it
// keeps the list's backup: at start, before the window is shown.
inline constexpr std::chrono::milliseconds CopiesPatience{2000};

// What the recovering reader found in a damaged list; the entries stay in
// the session until the user takes them.
struct RecoveredList {
    std::vector<Repair> repairs;
    std::vector<std::string> addonNames;
};

// The list as start-up found it, and what the window is to show about it.
struct OpenedList {
    enum class State {
        Missing,     // no file at the path: a new list from the header block
        Loaded,      // read as it is
        Unreadable,  // not read (see `fault`): a new list from the header block
        Recovered,   // damaged, and the user took the recovered entries
    };
    State state = State::Missing;
    // Why the file was not read as it is; ReadFault::None when it was.
    ReadFault fault = ReadFault::Missing;
    // Label1's text: the header line of a loaded list, MsgNotFound, or that
    // the list was recovered.
    std::string label1;
    // What to show before the window opens, empty when there is nothing to
    // tell: what is wrong with the file and where its copy is. When
    // `recovered` is set, it ends with the question whether to load them.
    std::string message;
    // Why the file could not be read: file, line, column and the problem.
    std::string loadError;
    // Where the unreadable file was kept byte for byte, if it was.
    std::optional<std::filesystem::path> keptCopy;
    // Why no copy of the unreadable file could be kept, if that failed.
    std::string keptCopyError;
    // What the recovering reader found; null when it found nothing.
    std::shared_ptr<RecoveredList> recovered;
    // Why the backup of a loaded file could not be written; the list loaded
    // all the same. To be shown as a failure.
    std::string backupError;
    // The list as it was read, and as it is written at closing; it holds
    // what the file held when it was read (or last saved), to tell whether
    // another program changed it before the list is written.
    std::shared_ptr<ListSession> session;
};

// Opens the launch list at start, or again to discard the edits: loads
// `state.launchFile` into `tree` and writes its backup; the document values
// start afresh (named `state.namedListName` when set). When there is no file or it cannot be read,
// `tree` starts from the header block; a damaged file is kept byte for byte
// beside it and read again by the recovering reader. A loaded list records
// its file by the name the simulator knows it by in
// `state.values.LaunchFileName`.
[[nodiscard]] OpenedList openLaunchList(EntryTree &tree, StartupState &state);

// The user took the recovered entries of `opened`: they replace the header
// block in `tree`, and the list records its file as a loaded one does.
void acceptRecovery(EntryTree &tree, StartupState &state, OpenedList &opened);

// What the editor asks before it writes the list at closing.
struct SaveQuestions {
    // The save question, with a warning when saving replaces a damaged file.
    std::string question;
    // A second question, asked after Yes, before a damaged file of which no
    // copy could be kept is written over; empty when none is needed.
    std::string confirmation;
};

[[nodiscard]] SaveQuestions saveQuestions(const OpenedList &opened, const StartupState &state);

// What another program did to the list's file since Pellugo read or last
// saved it.
[[nodiscard]] DiskChange diskChange(const OpenedList &opened, const StartupState &state);

// What to ask when the file changed on disk: the question and the captions
// of its three answers.
struct ChangedQuestion {
    std::string text;
    std::string overwrite;  // keep the other version beside it, then write
    std::string reload;     // discard the edits here and load the file as it is now
    std::string cancel;     // nothing written, the window stays as it is
};

[[nodiscard]] ChangedQuestion changedQuestion(DiskChange change, const StartupState &state);

// A program or library picked in the browse dialog, as the list is to name it.
struct ChosenPath {
    // The Windows form the simulator reads; nothing when it could not reach the file.
    std::optional<std::string> windowsPath;
    // Why the file is not taken, to be shown; empty when it is taken.
    std::string refusal;
};

// The Windows form of the picked `hostPath` through a drive of the Wine
// prefix, or a refusal when no drive reaches it or when a name in it holds
// a character Windows does not allow. Without a prefix to ask (Windows, or
// none found) every file a Windows name can be given is taken.
[[nodiscard]] ChosenPath chosenPath(const StartupState &state, const std::filesystem::path &hostPath);

// A file dropped on the window, as chosenPath takes it, but first refused
// when it is not a file of the kind the list's mode takes (isAddonFileName):
// the file dialog offers no other, and a folder, a script or a document
// dropped by mistake would only make a block that starts nothing.
[[nodiscard]] ChosenPath droppedPath(const StartupState &state, const std::filesystem::path &hostPath);

// Writes `tree` to the list's file through its session, while the caller
// holds the list's writers' lock `held` (the window waits for it without
// stopping). When the file changed on disk since it was read, nothing is
// written and the outcome says what happened, unless the user accepted
// overwriting the file as it is now (`overwrite`, the stamp an earlier
// attempt found): then that version is first kept byte for byte beside the
// list. Afterwards the written file is the one later saves are checked
// against. Throws SaveError, FileWriteError; nothing is written then.
[[nodiscard]] SaveOutcome saveLaunchList(const EntryTree &tree, const StartupState &state, OpenedList &opened,
                                         const ListLock &held,
                                         const std::optional<FileStamp> &overwrite = std::nullopt);

// What the judge of the add-on blocks knows about the list start-up opened:
// its mode, the host system start-up read (none: no file is looked at), the
// simulator whose settings folder holds the list and that simulator's own
// folder as the registry names them, and the interface language. It points
// into `state`, which must outlive it. Looks at the registry and at folders:
// made once for a list, not for every judging.
[[nodiscard]] JudgeContext judgeContextFor(const StartupState &state);

// The findings about `block` (null: about the list as a whole) as the window
// shows them: one sentence a line, in the order judged; empty when there are
// none.
[[nodiscard]] std::string findingsText(const std::vector<EntryFinding> &findings, const Item *block);

} // namespace pellugo
