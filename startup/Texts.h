#pragma once
// The interface texts in German and English, chosen by the system's default
// language. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/ListSnapshot.h"
#include "document/Vocabulary.h"
#include "document/PastedBlocks.h"
#include "host/PrefixSearch.h"

#include "addons/StartOptions.h"

namespace pellugo {

struct AddonStatus;

// German exactly when the primary language (low 8 bits) of a Windows
// language identifier is 7.
[[nodiscard]] bool isGermanLanguage(std::uint32_t systemLangId);

struct Texts {
    bool german = false;

    // The captions with their Alt+letter mnemonics, "&New AddOn"; no two
    // letters alike within a language, Browse's among them.
    std::string button1Caption;  // New AddOn
    std::string button2Caption;  // Del AddOn
    std::string button4Caption;  // Exit
    std::string button5Caption;  // Clear Structure
    std::string button1Hint;
    std::string button2Hint;
    std::string button3Hint;
    std::string button4Hint;
    std::string button5Hint;
    std::string label3Caption;
    std::string label3Hint;      // two lines joined by CR LF
    std::string image1Hint;      // rights notice, CR LF, the maker's web address

    // What a screen reader says of the controls that show no words of their
    // own, or whose words do not say enough: a short name, then what the
    // control does. Button3's name carries its mnemonic, as the captions do.
    std::string treeName;
    std::string treeDescription;  // the keys that work in the tree
    std::string valueDescription;  // the value field of an item without help
    std::string button3Name;       // the "->" button: Browse…
    std::string image1Name;        // the logo: the link it opens follows

    std::string MsgSaveQuestion;
    std::string MsgLoadError;
    std::string MsgNotFound;
    // Starts the line under MsgLoadError that names the kept copy of an
    // unreadable file; the copy's path follows.
    std::string MsgKeptCopy;
    // Starts the line that says why no copy of an unreadable file could be kept.
    std::string MsgNoCopyKept;
    // Label1 after a damaged list was recovered; the file's name follows.
    std::string MsgRecoveredLabel;
    // The answers when another program changed the list on disk.
    std::string overwriteCaption;
    std::string reloadCaption;
    // The tree's context menu, each with its mnemonic.
    std::string menuCopyBlock;
    std::string menuPasteBlocks;
    std::string menuNewAddon;
    std::string menuDeleteAddon;
    std::string menuStartOptions;  // how the selected block's program starts: Ctrl+T
    std::string menuHistory;    // the copies kept of the list: Ctrl+H
    std::string menuOpenList;   // another list: Ctrl+O
    std::string switchedOffMark;  // after the name of a block that is switched off
    std::string cancelCaption;
    // The title of the question boxes.
    std::string confirmCaption;
};

// The words of the start options of an exe.xml block, each control's with
// its mnemonic.
struct StartOptionsTexts {
    std::string title;           // the add-on's name follows
    std::string intro;
    std::string wait;            // the wait in seconds
    std::string seconds;         // after the number: " s"
    std::string after;           // the program to wait for
    std::string afterHint;       // the empty field's placeholder
    std::string folder;          // the working folder's group
    std::string ownFolder;
    std::string simulatorFolder;
    std::string closeWithSimulator;
    std::string minimized;
    std::string once;
    std::string startDirectly;   // the button that makes the block plain
    std::string ok;
    std::string cancel;
};

[[nodiscard]] StartOptionsTexts startOptionsTexts(const Texts &texts);

// How a block that does not start its program plainly starts it, for its
// tooltip and what a screen reader says: through the starter with these
// options, or through cmd.exe's START; empty for a plain block.
[[nodiscard]] std::string blockStartText(bool german, const BlockStart &start);

enum class ChangeKind { Changed, Deleted, Created };

// The question when another program changed, deleted or created the list
// `fileName` since Pellugo read it: overwrite, reload or cancel.
[[nodiscard]] std::string changedOnDiskQuestion(const Texts &texts, ChangeKind kind, std::string_view fileName);

// What the window shows while another Pellugo writer (pellugo-cli, an
// installer that runs it, a second editor) holds the writers' lock of the
// list at `path`: whose list it is and that the save follows.
[[nodiscard]] std::string writerWaitMessage(const Texts &texts, std::string_view path);

// Why the file `file`, picked in the browse dialog, is not taken: no drive of
// the Wine prefix `prefix` leads to it, so the simulator could not reach it.
[[nodiscard]] std::string unreachableFileMessage(const Texts &texts, std::string_view file, std::string_view prefix);

// Why the file `file`, picked in the browse dialog or given as a path, is
// not taken: its name part `name` holds `character`, which a Windows name
// cannot hold, so the simulator would look for another file or none.
// After a save that gave the list's name a file of its own: the list had
// `others` other names (hard links), which keep the version before.
[[nodiscard]] std::string otherNamesMessage(const Texts &texts, std::uintmax_t others);

// Why a dropped `file` is no file to add: it is not there, it is a folder,
// or it is something else than a file (a pipe, a device).
enum class NotAFile { Missing, Folder, Other };
[[nodiscard]] std::string notAFileMessage(const Texts &texts, std::string_view file, NotAFile what);

// A picked or dropped file whose name holds a line break or another control
// character, which no name of Windows and no value of a list may hold.
[[nodiscard]] std::string controlCharacterMessage(const Texts &texts, std::string_view file);

[[nodiscard]] std::string forbiddenNameMessage(const Texts &texts, std::string_view file, std::string_view name,
                                               char character);

// Why the file `file`, dropped on the window, gets no add-on block: it is no
// file of the kind the `mode` list starts or loads, a program (*.exe) for
// exe.xml, a library (*.dll) for dll.xml.
[[nodiscard]] std::string wrongFileKindMessage(const Texts &texts, std::string_view file, Mode mode);

// The question that offers the entries recovered from a damaged list:
// "Pellugo recovered 3 add-on blocks: A, B, C. Load them?". A block without
// a name is listed as "(no name)".
[[nodiscard]] std::string recoveryOffer(const Texts &texts, const std::vector<std::string> &addonNames);

// The line under the save question when saving replaces a damaged list
// whose entries stay in `keptCopy`.
[[nodiscard]] std::string replacesDamagedWarning(const Texts &texts, std::string_view keptCopy);

// The second question before a damaged list of which no copy could be kept
// is written over. `lost` names the add-on blocks that are lost with it; an
// empty list says the recovered list replaces it.
[[nodiscard]] std::string overwriteDamagedQuestion(const Texts &texts, bool recovered,
                                                   const std::vector<std::string> &lost);

// The message when the folder that the variable `variable` names as the Wine
// prefix, `folder`, is not one, and `launchFile` is opened instead.
[[nodiscard]] std::string notAWinePrefixMessage(const Texts &texts, std::string_view variable, std::string_view folder,
                                                PrefixFault fault, std::string_view launchFile);

// The first line of the box that tells why the list `fault` was not read:
// MsgLoadError for a file that holds no list that reads, other words for a
// file that could not be read at all or is not a file.
[[nodiscard]] std::string readFaultHeading(const Texts &texts, ReadFault fault);

// Label1 over the header block when the list was not read: MsgNotFound for
// an empty file (`holdsNothing`), else words for what is at `fileName`'s
// place. ReadFault::None has no such label.
[[nodiscard]] std::string readFaultLabel(const Texts &texts, ReadFault fault, bool holdsNothing,
                                         std::string_view fileName);

// What is wrong with a block of pasted text, for a `mode` list, without its
// line: the command line puts the file and line before it, the window
// pasteReport's "Line N: ".
[[nodiscard]] std::string pasteWarningText(const Texts &texts, const PasteWarning &warning, Mode mode);

// The box after pasting blocks in the window: a line per block merged, then
// a line per warning.
[[nodiscard]] std::string pasteReport(const Texts &texts, const std::vector<MergedBlock> &merged,
                                      const std::vector<PasteWarning> &warnings, Mode mode);

// How many lines pasteReport may have to stand in a box by itself; a longer
// one goes below pasteSummary, where it scrolls.
inline constexpr std::size_t PasteReportLines = 12;

// What a paste did in one sentence: how many blocks were added, updated and
// left unchanged, and how many warnings there are.
[[nodiscard]] std::string pasteSummary(const Texts &texts, const std::vector<MergedBlock> &merged,
                                       const std::vector<PasteWarning> &warnings);

// The box when the clipboard holds no add-on block, with the warnings about
// the blocks that were skipped.
[[nodiscard]] std::string nothingToPasteMessage(const Texts &texts, const std::vector<PasteWarning> &warnings,
                                                Mode mode);

// The accessible name of the value field or the check box while `itemName`
// is selected: "Path of Weather Engine" inside the add-on block named
// `addonName`, the item's name alone outside any add-on block
// (`inAddonBlock` false).
[[nodiscard]] std::string valueFieldName(const Texts &texts, std::string_view itemName, bool inAddonBlock,
                                         std::string_view addonName);

// The accessible name of Del AddOn, naming the block it deletes.
[[nodiscard]] std::string deleteButtonName(const Texts &texts, std::string_view addonName);

// The word after an add-on block's name in the tree while the simulator
// runs: whether its program runs (exe.xml) or the simulator has its library
// loaded (dll.xml); empty when that is not known.
[[nodiscard]] std::string runMark(const Texts &texts, const AddonStatus &addon, Mode mode);

// The block's tooltip lines about the same: for each process of its
// program since when it runs and whether the simulator started it.
[[nodiscard]] std::string runTip(const Texts &texts, const AddonStatus &addon, Mode mode);

// The texts for a language identifier; the messages name `launchFileName`
// (the short name at start-up) whole. `makerUrl` ends the logo's hint.
[[nodiscard]] Texts makeTexts(std::uint32_t systemLangId, std::string_view launchFileName,
                              std::string_view makerUrl);

// The maker's web page, a build setting.
[[nodiscard]] std::string_view makerUrl();

} // namespace pellugo
