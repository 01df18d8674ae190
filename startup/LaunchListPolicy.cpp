#include "startup/LaunchListPolicy.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "document/Load.h"
#include "document/ListLock.h"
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

void openUnreadable(StartupState &state, OpenedList &opened, ListSession &session, const KeptCopies &kept)
{
    const Texts &texts = state.texts;
    const ListSnapshot &read = session.snapshot();
    opened.state = OpenedList::State::Unreadable;
    const LoadError &failure = *read.error();
    opened.loadError = failure.what();
    opened.keptCopy = kept.unreadable;
    opened.keptCopyError = kept.unreadableError;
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
        recovered->repairs = entries->recovery.repairs;
        recovered->addonNames = addonNames(entries->tree);
        opened.recovered = std::move(recovered);
        opened.message += "\n\n" + recoveryOffer(texts, opened.recovered->addonNames);
    }
    opened.label1 = readFaultLabel(texts, read.fault(), read.holdsNothing(), pathText(state.launchFile.filename()));
}

} // namespace

OpenedList openLaunchList(EntryTree &tree, StartupState &state)
{
    OpenedList opened;
    tree.clear();
    DocumentValues start = startValues(state.mode);
    // A list named on the command line goes by its own name until it is read.
    if (!state.namedListName.empty())
        start.LaunchFileName = state.namedListName;

    // Read once: the tree, the stamp, the backup and any kept copy all come
    // from the same bytes.
    opened.session = std::make_shared<ListSession>(state.launchFile, start, ListOpening{OnDamage::Offer, false, false});
    ListSession &session = *opened.session;
    const ListSnapshot &read = session.snapshot();
    opened.fault = read.fault();
    // Kept at once, for as long as the user works on the list: the backup
    // of a list that reads, the byte-for-byte copy of one that does not. A
    // failed backup is reported, but the entries stay loaded: an empty tree
    // would let the next save wipe the user's list.
    // Under the writers' lock, as every writer of the copies beside a list:
    // a writer that holds it is done in milliseconds, so a short wait does.
    KeptCopies kept;
    if (read.fault() == ReadFault::None || !read.bytes().empty()) {
        try {
            const ListLock lock(state.launchFile, CopiesPatience);
            kept = session.keepCopies();
        } catch (const ListLockError &failure) {
            (read.fault() == ReadFault::None ? kept.backupError : kept.unreadableError) = failure.what();
        }
    } else {
        kept = session.keepCopies();
    }
    if (read.fault() == ReadFault::Missing) {
        opened.label1 = state.texts.MsgNotFound;
    } else if (read.fault() != ReadFault::None) {
        openUnreadable(state, opened, session, kept);
    } else {
        opened.backupError = kept.backupError;
        opened.label1 = read.headerLine();
        opened.state = OpenedList::State::Loaded;
    }
    tree.swap(session.tree());
    state.values = session.values();
    // A list that reads goes by the name the simulator knows it by, as its
    // header block would record it.
    if (opened.state == OpenedList::State::Loaded)
        state.values.LaunchFileName = launchFileWindowsName(state);
    return opened;
}

void acceptRecovery(EntryTree &tree, StartupState &state, OpenedList &opened)
{
    if (!opened.recovered || !opened.session || !opened.session->acceptRecovery())
        return;
    tree.swap(opened.session->tree());
    opened.session->tree().clear();
    state.values = opened.session->values();
    state.values.LaunchFileName = launchFileWindowsName(state);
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
    return opened.session ? diskChange(opened.session->stamp(), state.launchFile) : DiskChange::None;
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
    // A line break in a value would split the list's line; no Windows name
    // holds one, nor any other control character.
    if (std::any_of(windowsPath->begin(), windowsPath->end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return {std::nullopt, controlCharacterMessage(state.texts, pathText(hostPath))};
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
    const fs::file_status status = fs::status(hostPath, error);
    if (!fs::is_regular_file(status)) {
        const NotAFile what = !fs::exists(status)         ? NotAFile::Missing
                              : fs::is_directory(status) ? NotAFile::Folder
                                                          : NotAFile::Other;
        return {std::nullopt, notAFileMessage(state.texts, pathText(hostPath), what)};
    }
    if (!isAddonFileName(state.mode, pathText(hostPath.filename())))
        return {std::nullopt, wrongFileKindMessage(state.texts, pathText(hostPath), state.mode)};
    return chosenPath(state, hostPath);
}

SaveOutcome saveLaunchList(const EntryTree &tree, const StartupState &state, OpenedList &opened, const ListLock &held,
                           const std::optional<FileStamp> &overwrite)
{
    (void)held;
    // The backup and any copy of a damaged list were kept when it was opened.
    return opened.session->save(tree, state.values, {false, overwrite});
}

JudgeContext judgeContextFor(const StartupState &state)
{
    // Start-up already told of registry values of the wrong type.
    std::vector<std::string> ignored;
    return judgeContextOf(state.host.get(), state.launchFile, state.mode, state.texts.german, nullptr, ignored);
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
