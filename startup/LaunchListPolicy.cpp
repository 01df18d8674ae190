#include "startup/LaunchListPolicy.h"

#include <exception>
#include <system_error>
#include <utility>

#include "document/Load.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"

namespace pellugo {

namespace fs = std::filesystem;

namespace {

// "Line 16: the file ends before ...", as a sentence.
std::string sentence(const LoadError &error)
{
    std::string text = error.reason();
    if (error.line() > 0)
        text = "Line " + std::to_string(error.line()) + ": " + text;
    else if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

void openUnreadable(EntryTree &tree, StartupState &state, OpenedList &opened, const LoadError &failure)
{
    const Texts &texts = state.texts;
    opened.state = OpenedList::State::Unreadable;
    opened.loadError = failure.what();
    try {
        opened.loaded = stampOf(state.launchFile);
    } catch (const LoadError &) {
        // Unreadable as a whole: any later content counts as a change.
        opened.loaded.exists = true;
    }
    std::error_code error;
    // An empty file holds nothing to keep.
    if (fs::file_size(state.launchFile, error) > 0 && !error) {
        try {
            opened.keptCopy = keepUnreadableCopy(state.launchFile);
        } catch (const std::exception &copyFailure) {
            opened.keptCopyError = copyFailure.what();
        }
    }
    opened.message = texts.MsgLoadError + "\n" + sentence(failure);
    if (opened.keptCopy)
        opened.message += "\n" + texts.MsgKeptCopy + pathText(*opened.keptCopy);
    else if (!opened.keptCopyError.empty())
        opened.message += "\n" + texts.MsgNoCopyKept + opened.keptCopyError;

    auto recovered = std::make_shared<RecoveredList>();
    try {
        const Recovery recovery = recoverTreeFromFile(recovered->tree, recovered->values, state.launchFile);
        if (recovery.recovered) {
            recovered->repairs = recovery.repairs;
            recovered->addonNames = addonNames(recovered->tree);
            opened.recovered = std::move(recovered);
            opened.message += "\n\n" + recoveryOffer(texts, opened.recovered->addonNames);
        }
    } catch (const std::exception &) {
        // Nothing recovered: the header block stands.
    }
    opened.label1 = texts.MsgNotFound;
    addHeaderBlock(tree, state.values.LaunchFileName);
}

} // namespace

OpenedList openLaunchList(EntryTree &tree, StartupState &state)
{
    OpenedList opened;
    tree.clear();
    state.values = startValues(state.mode);
    // A list named on the command line goes by its own name until it is read.
    if (!state.namedListName.empty())
        state.values.LaunchFileName = state.namedListName;
    std::error_code error;
    if (!fs::is_regular_file(state.launchFile, error)) {
        opened.label1 = state.texts.MsgNotFound;
        addHeaderBlock(tree, state.values.LaunchFileName);
        return opened;
    }

    // The backup and the stamp come from the bytes as they are read: the
    // list is opened once. A failed backup is reported, but the entries stay
    // loaded: an empty tree would let the next save wipe the user's list.
    std::unique_ptr<BackupWriter> backup;
    try {
        backup = std::make_unique<BackupWriter>(state.launchFile);
    } catch (const std::exception &failure) {
        opened.backupError = failure.what();
    }
    const auto tap = [&](std::string_view bytes) {
        if (!backup)
            return;
        try {
            backup->write(bytes);
        } catch (const std::exception &failure) {
            opened.backupError = failure.what();
            backup.reset();
        }
    };
    try {
        opened.label1 = loadStamped(tree, state.values, state.launchFile, opened.loaded, tap);
    } catch (const LoadError &failure) {
        backup.reset();
        openUnreadable(tree, state, opened, failure);
        return opened;
    }

    opened.state = OpenedList::State::Loaded;
    if (backup) {
        try {
            backup->commit();
        } catch (const std::exception &failure) {
            opened.backupError = failure.what();
        }
    }
    // The name the simulator knows the file by, as header blocks record it.
    state.values.LaunchFileName = state.launchFileWindowsName;
    return opened;
}

void acceptRecovery(EntryTree &tree, StartupState &state, OpenedList &opened)
{
    if (!opened.recovered)
        return;
    RecoveredList &recovered = *opened.recovered;
    tree.swap(recovered.tree);
    recovered.tree.clear();
    state.values.DocTypeValue = recovered.values.DocTypeValue;
    state.values.DocVersionValue = recovered.values.DocVersionValue;
    state.values.beforeRoot = recovered.values.beforeRoot;
    state.values.afterRoot = recovered.values.afterRoot;
    state.values.LaunchFileName = state.launchFileWindowsName;
    opened.state = OpenedList::State::Recovered;
    opened.label1 = state.texts.MsgRecoveredLabel + pathText(state.launchFile.filename());
}

SaveQuestions saveQuestions(const OpenedList &opened, const StartupState &state)
{
    const Texts &texts = state.texts;
    SaveQuestions questions{texts.MsgSaveQuestion, {}};
    const bool damaged = opened.state == OpenedList::State::Unreadable || opened.state == OpenedList::State::Recovered;
    if (!damaged)
        return questions;
    const bool recovered = opened.state == OpenedList::State::Recovered;
    if (opened.keptCopy) {
        if (!recovered)
            questions.question += "\n" + replacesDamagedWarning(texts, pathText(*opened.keptCopy));
        return questions;
    }
    // An empty file has nothing to lose; anything else without its copy is
    // only written over when the user says so twice.
    if (!opened.keptCopyError.empty())
        questions.confirmation = overwriteDamagedQuestion(
            texts, recovered, opened.recovered && !recovered ? opened.recovered->addonNames : std::vector<std::string>{});
    return questions;
}

namespace {

// The file as it is now; anything but a regular file counts as none.
FileStamp stampNow(const fs::path &file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return {};
    try {
        return stampOf(file);
    } catch (const LoadError &) {
        // Unreadable now: other content than any that was read.
        FileStamp unreadable;
        unreadable.exists = true;
        unreadable.size = static_cast<std::uintmax_t>(-1);
        return unreadable;
    }
}

} // namespace

DiskChange diskChange(const OpenedList &opened, const StartupState &state)
{
    return diskChange(opened.loaded, state.launchFile);
}

DiskChange diskChange(const FileStamp &loaded, const fs::path &file)
{
    const FileStamp now = stampNow(file);
    if (now.sameContent(loaded))
        return DiskChange::None;
    if (!now.exists)
        return DiskChange::Deleted;
    return loaded.exists ? DiskChange::Changed : DiskChange::Appeared;
}

ChangedQuestion changedQuestion(DiskChange change, const StartupState &state)
{
    const std::string file = pathText(state.launchFile.filename());
    return {changedOnDiskQuestion(state.texts, change == DiskChange::Changed ? ChangeKind::Changed
                                                   : change == DiskChange::Deleted ? ChangeKind::Deleted
                                                                                    : ChangeKind::Created,
                                  file),
            state.texts.overwriteCaption, state.texts.reloadCaption, state.texts.cancelCaption};
}

ChosenPath chosenPath(const StartupState &state, const std::filesystem::path &hostPath)
{
    // Without a prefix there are no drives to ask; the path is named as a
    // new prefix, whose Z: is the host's root, would name it.
    if (!state.paths || !state.winePrefix)
        return {windowsPathFor(state, hostPath), {}};
    if (std::optional<std::string> reached = state.paths->reachableWindowsPathFor(hostPath))
        return {std::move(reached), {}};
    return {std::nullopt, unreachableFileMessage(state.texts, pathText(hostPath), pathText(*state.winePrefix))};
}

void saveLaunchList(const EntryTree &tree, const StartupState &state, OpenedList &opened, DiskChange change)
{
    // The other program's version survives beside the list.
    if (change == DiskChange::Changed || change == DiskChange::Appeared)
        (void)keepChangedCopy(state.launchFile);
    SaveTree(tree, state.values, state.launchFile);
    opened.loaded = stampNow(state.launchFile);
}

} // namespace pellugo
