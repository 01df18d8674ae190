/*
 * Turns the kept copies of an add-on list and the differences found against them into finished
 * German or English text. A copy is read in one of two ways: keptCopyOf takes only a block count
 * and a reason from it, while CopyContent keeps the parsed tree so that it can be compared and
 * later swapped into the editor's tree. The ListDiff objects come in from the caller, and their
 * direction decides what "added" and "removed" mean. The small helpers at the top build the
 * phrases that the diff lines, the summary and the restore question are assembled from. Nothing
 * here writes to disk.
 */
#include "startup/ListHistory.h"

#include <algorithm>
#include <utility>

#include "document/AddonBlocks.h"
#include "document/TimeText.h"
#include "document/Utf8.h"

namespace pellugo {

namespace {

// Only a count of exactly 1 takes the singular, so an empty list reads "0 add-on blocks".
std::string blocksText(const Texts &texts, std::size_t count)
{
    if (texts.german)
        return std::to_string(count) + (count == 1 ? " AddOn-Block" : " AddOn-Blöcke");
    return std::to_string(count) + (count == 1 ? " add-on block" : " add-on blocks");
}

// `text` on one line, for people: tab, CR and LF written as "\t", "\r" and
// "\n"; a backslash stays one, as Windows paths are read.
std::string oneLine(const std::string &text)
{
    std::string line;
    for (const char c : text) {
        // A raw line break in a value would split one difference over several lines. The result is
        // for reading only and cannot be turned back: `C:\tools` comes out unchanged, just as a
        // value with a tab between `C:` and `ools` would.
        switch (c) {
        case '\t': line += "\\t"; break;
        case '\r': line += "\\r"; break;
        case '\n': line += "\\n"; break;
        default: line += c;
        }
    }
    return line;
}

std::string quoted(const std::string &value)
{
    return "\"" + oneLine(value) + "\"";
}

// How a line names an item: an element by its name, the root's attributes
// and the other kinds of node by what they are.
std::string itemWords(const ValueChange &change, bool german)
{
    // Tested before the kind, because an attribute is worded by its name whatever kind the change
    // carries.
    if (change.attribute)
        return (german ? "Attribut " : "attribute ") + change.name;
    switch (change.kind) {
    case NodeKind::Element: return change.name;
    case NodeKind::Text: return german ? "Text" : "text";
    case NodeKind::CData: return german ? "CDATA-Abschnitt" : "CDATA section";
    case NodeKind::Comment: return german ? "Kommentar" : "comment";
    case NodeKind::ProcessingInstruction:
        return (german ? "Verarbeitungsanweisung " : "processing instruction ") + change.name;
    }
    // Reached only for a value outside the enumerators above. The switch has no default, so a
    // compiler can warn when a kind is added and not worded here.
    return change.name;
}

// The side that is absent decides the wording: no before means added, no after means removed, both
// present means changed. At least one side must be set, since the first branch dereferences after
// without a test. A Path going from a.exe to b.exe reads `Path changed from "a.exe" to "b.exe"`.
std::string changeWords(const ValueChange &change, bool german)
{
    const std::string item = itemWords(change, german);
    if (!change.before)
        return item + (german ? " hinzugekommen: " : " added: ") + quoted(*change.after);
    if (!change.after)
        return item + (german ? " entfernt: " : " removed: ") + quoted(*change.before);
    if (german)
        return item + " geändert von " + quoted(*change.before) + " in " + quoted(*change.after);
    return item + " changed from " + quoted(*change.before) + " to " + quoted(*change.after);
}

// `add-on block 2 "Radio" (C:\radio.exe)`, at `position`.
std::string blockWords(const BlockPlace &place, std::size_t position, bool german)
{
    std::string words = (german ? "AddOn-Block " : "add-on block ") + std::to_string(position);
    // A Name that is present but empty is still shown, as `""`, so it can be told from a block
    // that has no Name. nameOf treats the two alike.
    if (place.name)
        words += " " + quoted(*place.name);
    if (place.path)
        return words + " (" + oneLine(*place.path) + ")";
    return words + (german ? " (ohne Path)" : " (no Path)");
}

// The copy as a question names it: "the earlier backup", "der älteren Sicherung".
std::string copyPhrase(bool german, SideCopyKind kind)
{
    // The German phrases are in the dative because restoreQuestion puts them after "Die Liste
    // aus". They cannot be swapped for the captions of copyKindText.
    switch (kind) {
    case SideCopyKind::Backup: return german ? "der Sicherung" : "the backup";
    case SideCopyKind::DatedBackup: return german ? "der älteren Sicherung" : "the earlier backup";
    case SideCopyKind::Unreadable: return german ? "der unlesbaren Fassung" : "the unreadable version";
    case SideCopyKind::Changed:
        return german ? "der von einem anderen Programm geschriebenen Fassung" : "the version another program wrote";
    }
    return {};
}

// An empty Name counts as none and gives way to the Path. The result is empty when there is no
// Path either, and addonNamesOf then leaves the block out.
std::string nameOf(const BlockPlace &place)
{
    if (place.name && !place.name->empty())
        return oneLine(*place.name);
    return place.path ? oneLine(*place.path) : std::string();
}

std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string text;
    for (const std::string &part : parts) {
        // The separator depends on the text so far, not on the index, so empty parts at the front
        // would leave no separator behind. The callers here pass only parts that have text.
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

} // namespace

KeptCopy keptCopyOf(const SideCopy &copy, const DocumentValues &start)
{
    // The snapshot lives only for this call; just the count and the reason are kept, so a long
    // history does not hold every parsed list in memory.
    const ListSnapshot read(copy.path, start);
    KeptCopy kept;
    kept.copy = copy;
    if (read.fault() == ReadFault::None) {
        kept.loads = true;
        kept.blocks = blockRows(read.tree()).size();
        return kept;
    }
    // A recovered tree supplies a count but leaves loads false. With nothing recovered, blocks
    // stays unset, and that is how copyHoldsText tells a damaged copy from an unreadable one.
    if (read.recovered())
        kept.blocks = blockRows(read.recovered()->tree).size();
    // A fault that comes without an error is worded as a file that has disappeared, so problem is
    // set whenever loads is false.
    kept.problem = read.error() ? read.error()->reason() : std::string("it is gone");
    return kept;
}

std::vector<KeptCopy> keptCopiesOf(const std::filesystem::path &list, const DocumentValues &start)
{
    std::vector<KeptCopy> copies;
    for (const SideCopy &copy : sideCopiesOf(list))
        copies.push_back(keptCopyOf(copy, start));
    return copies;
}

CopyContent::CopyContent(const std::filesystem::path &file, const DocumentValues &start)
    : m_read(std::make_unique<ListSnapshot>(file, start))
{
    const ReadFault fault = m_read->fault();
    // A fault other than damage makes the copy unusable here. The recovered flag below is set only
    // together with m_usable, and the accessors rely on it to choose which tree to read.
    m_usable = fault == ReadFault::None || (fault == ReadFault::Damaged && m_read->recovered());
    m_recovered = fault != ReadFault::None && m_usable;
    if (fault == ReadFault::Missing)
        m_problem = "there is no such file";
    else if (m_read->error())
        m_problem = m_read->error()->what();
}

ListVersion CopyContent::version() const
{
    // The recovered branch dereferences the recovering reader's result without a test; the
    // constructor sets m_recovered only when that result exists.
    return m_recovered ? ListVersion{m_read->recovered()->tree, m_read->recovered()->values}
                       : ListVersion{m_read->tree(), m_read->values()};
}

std::size_t CopyContent::blocks() const
{
    // Counted afresh at each call from the tree now held, so after moveInto it gives the number of
    // blocks in the list that was swapped out.
    return blockRows(version().tree).size();
}

void CopyContent::moveInto(EntryTree &tree)
{
    // Only the trees change places; the values stay where they are. Whatever should describe the
    // copy itself, such as restoreQuestion with its block count, has to run before this.
    tree.swap(m_recovered ? m_read->recovered()->tree : m_read->tree());
}

HistoryTexts historyTexts(const Texts &texts, std::string_view listFileName)
{
    // A string_view cannot be added to a string literal with +, hence the copy.
    const std::string file(listFileName);
    HistoryTexts history;
    if (texts.german) {
        history.title = "Verlauf von " + file;
        history.intro = "Die Kopien, die Pellugo von dieser Liste aufbewahrt, die neueste zuerst. Wählen Sie eine, "
                        "um zu sehen, was sich seitdem in der Liste im Editor geändert hat.";
        history.copiesName = "Kopien der Liste";
        history.kindHeading = "Kopie";
        history.writtenHeading = "Geschrieben";
        history.holdsHeading = "Inhalt";
        history.fileHeading = "Datei";
        history.differencesHeading = "&Seit dieser Kopie geändert:";
        history.noCopies = "Pellugo bewahrt noch keine Kopie dieser Liste auf.";
        history.restoreCaption = "&Wiederherstellen";
        history.closeCaption = "Schließen";
    } else {
        history.title = "History of " + file;
        history.intro = "The copies Pellugo keeps of this list, newest first. Select one to see what has changed "
                        "since then in the list in the editor.";
        history.copiesName = "Copies of the list";
        history.kindHeading = "Copy";
        history.writtenHeading = "Written";
        history.holdsHeading = "Holds";
        history.fileHeading = "File";
        history.differencesHeading = "&Changed since this copy:";
        history.noCopies = "Pellugo keeps no copy of this list yet.";
        history.restoreCaption = "&Restore";
        history.closeCaption = "Close";
    }
    return history;
}

std::string copyKindText(const Texts &texts, SideCopyKind kind)
{
    switch (kind) {
    case SideCopyKind::Backup: return texts.german ? "Sicherung" : "Backup";
    case SideCopyKind::DatedBackup: return texts.german ? "Ältere Sicherung" : "Earlier backup";
    case SideCopyKind::Unreadable: return texts.german ? "Unlesbare Fassung" : "Unreadable version";
    case SideCopyKind::Changed:
        return texts.german ? "Von einem anderen Programm geschrieben" : "Written by another program";
    }
    return {};
}

std::string copyHoldsText(const Texts &texts, const KeptCopy &copy)
{
    // The count is dereferenced because keptCopyOf sets blocks whenever it sets loads; a KeptCopy
    // filled by hand must do the same.
    if (copy.loads)
        return blocksText(texts, *copy.blocks);
    // Tests whether there is a count, not its size: a damaged copy from which no block was
    // recovered reads "damaged, 0 add-on blocks recoverable".
    if (copy.blocks)
        return (texts.german ? "beschädigt, " : "damaged, ") + blocksText(texts, *copy.blocks)
               + (texts.german ? " wiederherstellbar" : " recoverable");
    return (texts.german ? "unlesbar: " : "unreadable: ") + oneLine(copy.problem.value_or(std::string()));
}

std::string copyTimeText(const KeptCopy &copy)
{
    return timeText(copy.copy.written, "%Y-%m-%d %H:%M:%S");
}

// addonNamesOf walks the block groups in this same order, so a change of order here has to be made
// there too.
std::vector<std::string> diffLines(const ListDiff &diff, bool german)
{
    std::vector<std::string> lines;
    for (const ValueChange &change : diff.header)
        lines.push_back((german ? "Kopfteil: " : "header: ") + changeWords(change, german));
    for (const BlockPlace &place : diff.removed)
        lines.push_back((german ? "entfernt: " : "removed ") + blockWords(place, place.position, german));
    for (const BlockPlace &place : diff.added)
        lines.push_back((german ? "hinzugekommen: " : "added ") + blockWords(place, place.position, german));
    for (const BlockChange &block : diff.changed) {
        // An entry may carry no element changes, and then it adds no line.
        for (const ValueChange &change : block.elements)
            lines.push_back(blockWords(block.after, block.after.position, german) + ": "
                            + changeWords(change, german));
    }
    for (const BlockChange &move : diff.moved) {
        // Words from after, but the position from before, so the line gives the old place first: a
        // move from 2 to 5 reads `moved add-on block 2 "Radio" (C:\radio.exe) to 5`.
        lines.push_back((german ? "verschoben: " : "moved ") + blockWords(move.after, move.before.position, german)
                        + (german ? " an Stelle " : " to ") + std::to_string(move.after.position));
    }
    return lines;
}

std::vector<std::string> addonNamesOf(const ListDiff &diff)
{
    std::vector<std::string> names;
    const auto add = [&](const BlockPlace &place) {
        std::string name = nameOf(place);
        // The linear search keeps the order of first appearance, which a sorted set would lose. A
        // block both changed and moved is named once, and so are two different blocks that share a
        // name.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    for (const BlockPlace &place : diff.removed)
        add(place);
    for (const BlockPlace &place : diff.added)
        add(place);
    for (const BlockChange &block : diff.changed)
        add(block.after);
    for (const BlockChange &move : diff.moved)
        add(move.after);
    return names;
}

std::string differencesText(const Texts &texts, const CopyContent &copy, const ListDiff *sinceCopy)
{
    const bool german = texts.german;
    std::string text;
    // Comes before any look at sinceCopy, so the caller may pass null for a copy that cannot be
    // read.
    if (!copy.usable()) {
        return (german ? "Diese Kopie kann nicht gelesen werden: " : "This copy cannot be read: ") + copy.problem();
    }
    if (copy.recovered()) {
        text += (german ? "Die Kopie ist beschädigt (" : "The copy is damaged (") + copy.problem()
                + (german ? "); verglichen wird, was sich aus ihr wiederherstellen lässt.\n\n"
                          : "); compared is what can be recovered from it.\n\n");
    }
    // Null is worded like an empty diff, so for a usable copy it states that nothing differs. The
    // note on damage, if there is one, stays in front.
    if (!sinceCopy || sinceCopy->empty())
        return text + (german ? "Die Liste im Editor hält dasselbe wie diese Kopie."
                              : "The list in the editor holds the same as this copy.");
    // A diff that touches only the header yields no names, and the line is then left out instead
    // of standing empty.
    if (const std::vector<std::string> names = addonNamesOf(*sinceCopy); !names.empty())
        text += (german ? "AddOns: " : "Add-ons: ") + joined(names, ", ") + "\n\n";
    text += joined(diffLines(*sinceCopy, german), "\n");
    return text;
}

// The diff has to run from the editor's list to the copy: its added blocks are the ones that come
// back and its removed ones those that go. Passed the other way round, the question would promise
// the opposite.
std::string restoreQuestion(const Texts &texts, const KeptCopy &kept, const CopyContent &copy,
                            const ListDiff &restoring)
{
    const bool german = texts.german;
    const std::string name = pathText(kept.copy.path.filename());
    std::string text = (german ? "Die Liste aus " : "Restore the list from ") + copyPhrase(german, kept.copy.kind)
                       + (german ? " vom " : " of ") + copyTimeText(kept) + " (" + name + ")"
                       + (german ? " wiederherstellen?" : "?");
    if (copy.recovered()) {
        text += german ? "\n\nDie Kopie ist beschädigt; zurück kommt, was sich aus ihr wiederherstellen lässt: "
                       : "\n\nThe copy is damaged; what comes back is what can be recovered from it: ";
        text += blocksText(texts, copy.blocks()) + ".";
    }
    std::vector<std::string> counts;
    const auto count = [&](std::size_t n, const char *english, const char *deutsch) {
        // Zero counts are skipped, so the sentence holds only what happens: two blocks added and
        // one moved read "2 add-on blocks come back, 1 add-on block moves".
        if (n > 0)
            counts.push_back(german ? std::to_string(n) + " " + deutsch : std::to_string(n) + " " + english);
    };
    std::size_t elements = 0;
    // Counts blocks, not element changes, and passes over entries without any: three entries with
    // 2, 0 and 1 changes make 2.
    for (const BlockChange &block : restoring.changed)
        elements += block.elements.empty() ? 0 : 1;
    count(restoring.added.size(), restoring.added.size() == 1 ? "add-on block comes back" : "add-on blocks come back",
          restoring.added.size() == 1 ? "AddOn-Block kommt zurück" : "AddOn-Blöcke kommen zurück");
    count(restoring.removed.size(), restoring.removed.size() == 1 ? "add-on block goes" : "add-on blocks go",
          restoring.removed.size() == 1 ? "AddOn-Block entfällt" : "AddOn-Blöcke entfallen");
    count(elements, elements == 1 ? "add-on block changes" : "add-on blocks change",
          elements == 1 ? "AddOn-Block ändert sich" : "AddOn-Blöcke ändern sich");
    count(restoring.moved.size(), restoring.moved.size() == 1 ? "add-on block moves" : "add-on blocks move",
          restoring.moved.size() == 1 ? "AddOn-Block rückt an eine andere Stelle" : "AddOn-Blöcke rücken an andere Stellen");
    // One phrase without a number, however many header values differ.
    if (!restoring.header.empty())
        counts.push_back(german ? "der Kopfteil ändert sich" : "the header changes");
    // Decided by the phrases collected, so the question never announces changes and then lists
    // none.
    if (counts.empty()) {
        text += german ? "\n\nDie Liste im Editor hält schon dasselbe." : "\n\nThe list in the editor holds the same already.";
    } else {
        text += (german ? "\n\nDabei: " : "\n\nThis changes: ") + joined(counts, ", ") + ".";
        if (const std::vector<std::string> names = addonNamesOf(restoring); !names.empty())
            text += (german ? "\nAddOns: " : "\nAdd-ons: ") + joined(names, ", ");
    }
    // Added in both cases, even when nothing would change.
    text += german ? "\n\nDer Editor zeigt dann die wiederhergestellte Liste; gespeichert wird sie erst beim "
                     "Beenden mit Ja."
                   : "\n\nThe editor then shows the restored list; it is saved only when you exit with Yes.";
    return text;
}

} // namespace pellugo
