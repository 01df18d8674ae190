#include "startup/LaunchListPolicy.h"

#include <exception>
#include <system_error>
#include <utility>

#include "document/AtomicFile.h"
#include "document/ListLock.h"
#include "document/Load.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "host/SimulatorLists.h"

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

void openUnreadable(EntryTree &tree, StartupState &state, OpenedList &opened, ListSnapshot &read)
{
    const Texts &texts = state.texts;
    opened.state = OpenedList::State::Unreadable;
    const LoadError &failure = *read.error();
    opened.loadError = failure.what();
    // An empty file holds nothing to keep; a folder or a device is no list
    // of the user's, and what cannot be read cannot be copied.
    if (!read.bytes().empty()) {
        try {
            opened.keptCopy = keepUnreadableCopy(state.launchFile, read.bytes());
        } catch (const std::exception &copyFailure) {
            opened.keptCopyError = copyFailure.what();
        }
    } else if (read.fault() == ReadFault::CannotRead) {
        opened.keptCopyError = failure.what();
    }
    // What is at the list's place, or why it cannot be read, names the file:
    // the user has to find it to set it right.
    const bool notReadAtAll = read.fault() == ReadFault::NotRegular || read.fault() == ReadFault::CannotRead;
    opened.message = readFaultHeading(texts, read.fault()) + "\n"
        + (notReadAtAll ? std::string(failure.what()) + "." : sentence(failure));
    if (opened.keptCopy)
        opened.message += "\n" + texts.MsgKeptCopy + pathText(*opened.keptCopy);
    else if (!opened.keptCopyError.empty() && read.fault() != ReadFault::CannotRead)
        opened.message += "\n" + texts.MsgNoCopyKept + opened.keptCopyError;

    if (const std::shared_ptr<RecoveredEntries> &entries = read.recovered()) {
        auto recovered = std::make_shared<RecoveredList>();
        recovered->tree.swap(entries->tree);
        recovered->values = entries->values;
        recovered->repairs = entries->recovery.repairs;
        recovered->addonNames = addonNames(recovered->tree);
        opened.recovered = std::move(recovered);
        opened.message += "\n\n" + recoveryOffer(texts, opened.recovered->addonNames);
    }
    opened.label1 = readFaultLabel(texts, read.fault(), read.holdsNothing(), pathText(state.launchFile.filename()));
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

    // Read once: the tree, the stamp, the backup and any kept copy all come
    // from the same bytes.
    ListSnapshot read(state.launchFile, state.values);
    opened.fault = read.fault();
    opened.loaded = read.stamp();
    if (read.fault() == ReadFault::Missing) {
        opened.label1 = state.texts.MsgNotFound;
        addHeaderBlock(tree, state.values.LaunchFileName);
        return opened;
    }
    if (read.fault() != ReadFault::None) {
        openUnreadable(tree, state, opened, read);
        return opened;
    }

    // A failed backup is reported, but the entries stay loaded: an empty
    // tree would let the next save wipe the user's list.
    try {
        writeBackup(state.launchFile, read.bytes(), read.stamp().hash);
    } catch (const std::exception &failure) {
        opened.backupError = failure.what();
    }
    tree.swap(read.tree());
    state.values.DocTypeValue = read.values().DocTypeValue;
    state.values.DocVersionValue = read.values().DocVersionValue;
    state.values.beforeRoot = read.values().beforeRoot;
    state.values.afterRoot = read.values().afterRoot;
    opened.label1 = read.headerLine();
    opened.state = OpenedList::State::Loaded;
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

DiskChange diskChange(const OpenedList &opened, const StartupState &state)
{
    return diskChange(opened.loaded, state.launchFile);
}

namespace {

DiskChange changeBetween(const FileStamp &loaded, const FileStamp &now)
{
    if (now.sameContent(loaded))
        return DiskChange::None;
    if (!now.exists)
        return DiskChange::Deleted;
    return loaded.exists ? DiskChange::Changed : DiskChange::Appeared;
}

// The stamp of a file that holds `bytes`.
FileStamp stampOfBytes(std::string_view bytes)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = bytes.size();
    ContentHash hash;
    hash.add(bytes);
    stamp.hash = hash.value();
    return stamp;
}

} // namespace

DiskChange diskChange(const FileStamp &loaded, const fs::path &file)
{
    return changeBetween(loaded, currentStamp(file));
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
    std::optional<std::string> windowsPath;
    if (!state.paths || !state.winePrefix)
        windowsPath = windowsPathFor(state, hostPath);
    else if (!(windowsPath = state.paths->reachableWindowsPathFor(hostPath)))
        return {std::nullopt, unreachableFileMessage(state.texts, pathText(hostPath), pathText(*state.winePrefix))};
    // A Linux name may hold what a Windows one cannot: written as it is, the
    // list would name another file, or none.
    if (state.paths) {
        if (const std::optional<ForbiddenName> forbidden = state.paths->forbiddenNameIn(hostPath))
            return {std::nullopt,
                    forbiddenNameMessage(state.texts, pathText(hostPath), forbidden->name, forbidden->character)};
    }
    return {std::move(windowsPath), {}};
}

ChosenPath droppedPath(const StartupState &state, const fs::path &hostPath)
{
    std::error_code error;
    if (!fs::is_regular_file(hostPath, error) || !isAddonFileName(state.mode, pathText(hostPath.filename())))
        return {std::nullopt, wrongFileKindMessage(state.texts, pathText(hostPath), state.mode)};
    return chosenPath(state, hostPath);
}

SaveAttempt saveLaunchList(const EntryTree &tree, const StartupState &state, OpenedList &opened,
                           const std::optional<FileStamp> &overwrite)
{
    // Laid out before the lock is taken: an item that cannot be written
    // keeps nobody waiting.
    const std::string bytes = layOutTree(tree, state.values);
    const ListLock lock(state.launchFile, WriterPatience);
    const FileStamp now = currentStamp(state.launchFile);
    SaveAttempt attempt;
    if (!now.sameContent(opened.loaded)) {
        attempt.change = changeBetween(opened.loaded, now);
        attempt.found = now;
        if (!overwrite || !now.sameContent(*overwrite))
            return attempt;
    }
    AtomicFile out(state.launchFile);
    out.write(bytes);
    // The other program's version survives beside the list.
    if (attempt.change == DiskChange::Changed || attempt.change == DiskChange::Appeared)
        (void)keepChangedCopy(state.launchFile);
    out.commit();
    opened.loaded = stampOfBytes(bytes);
    attempt.saved = true;
    return attempt;
}

JudgeContext judgeContextFor(const StartupState &state)
{
    JudgeContext context;
    context.mode = state.mode;
    context.host = state.host.get();
    context.german = state.texts.german;
    if (context.host) {
        // Start-up already told of registry values of the wrong type.
        std::vector<std::string> ignored;
        context.simulator = simulatorOfList(*context.host, state.launchFile, ignored);
        if (context.simulator)
            context.simulatorFolder = simulatorFolderOf(*context.host, *context.simulator, ignored);
    }
    return context;
}

std::string findingsText(const std::vector<EntryFinding> &findings, const Item *block)
{
    std::string text;
    for (const EntryFinding &finding : findings) {
        if (finding.item != block || finding.text.empty())
            continue;
        std::string line = finding.text;
        if (line[0] >= 'a' && line[0] <= 'z')
            line[0] = static_cast<char>(line[0] - 'a' + 'A');
        if (!line.ends_with('.'))
            line += '.';
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

} // namespace pellugo
