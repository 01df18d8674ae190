#pragma once
// The launch-list vocabulary: which items are on/off values, which value
// controls each item gets in the editor, the two fixed item blocks (the
// header block a new list starts with, the add-on block New AddOn appends)
// and how an add-on block takes in the program or library chosen for it.

#include <string>
#include <string_view>
#include <vector>

#include "document/EntryTree.h"

namespace pellugo {

// exe.xml lists programs, dll.xml lists libraries; their add-on blocks differ.
enum class Mode { Exe, Dll };

// The list's own file name in each mode: "exe.xml" or "dll.xml".
[[nodiscard]] std::string_view launchFileNameOf(Mode mode);

// True when a file called `fileName` is a dll.xml by its name alone (letter
// case aside): the simulator's own file names say which list it is.
[[nodiscard]] bool isDllListName(std::string_view fileName);

// The words written for on/off items.
inline constexpr std::string_view TrueWord = "True";
inline constexpr std::string_view FalseWord = "False";

// True when the value counts as "on": its lowerAZ form is exactly "true".
[[nodiscard]] bool isTrue(std::string_view value);

// The word stored for a check box state.
[[nodiscard]] std::string_view boolWord(bool on);

// True for the names of on/off items: disabled, manualload, newconsole and
// launch.manualload, in any letter case.
[[nodiscard]] bool isBooleanName(std::string_view name);

// True for an add-on block's item, "Launch.Addon" in any letter case.
[[nodiscard]] bool isAddonBlock(const Item &item);
[[nodiscard]] bool isAddonBlockName(std::string_view name);

// An element an add-on block may hold.
struct AddonElement {
    std::string_view name;  // as the simulator spells it
    bool inExe;             // exe.xml's blocks hold it
    bool inDll;             // dll.xml's blocks hold it
    bool inNewBlock;        // New AddOn writes it, with `newValue`
    std::string_view newValue;
};

// The elements of addonElements(), in its order.
enum class AddonField { Disabled, ManualLoad, Name, Path, CommandLine, NewConsole, DllStartName, DllStopName };

// The add-on element `field`.
[[nodiscard]] const AddonElement &addonElement(AddonField field);

// Every element an add-on block may hold, in the order New AddOn writes them:
// Disabled, ManualLoad, Name, Path, CommandLine, NewConsole, DLLStartName and
// DLLStopName.
[[nodiscard]] const std::vector<AddonElement> &addonElements();

// The add-on element named `name` in any letter case, or null for none.
[[nodiscard]] const AddonElement *addonElement(std::string_view name);

// True when a block of a `mode` list holds `element`.
[[nodiscard]] bool belongsTo(const AddonElement &element, Mode mode);

// True for the names of the elements an add-on block holds (addonElements),
// in any letter case.
[[nodiscard]] bool isAddonChildName(std::string_view name);

// True for the names of the header block's elements: Descr, Filename,
// Disabled and Launch.ManualLoad, in any letter case.
[[nodiscard]] bool isHeaderName(std::string_view name);

// What the editor shows beside the selected item to edit its value.
struct ValueControls {
    bool editBox = false;       // the value as text; items with children have none
    bool checkBox = false;      // an on/off value, captioned with the item's name
    bool browseButton = false;  // a Path: pick the program or library file
    bool deleteButton = false;  // an add-on block: Del AddOn
    // An add-on block's Name item, whose value labels the block; the last
    // one when there are several, null when there is none.
    const Item *nameItem = nullptr;
};

// The value controls for `item`.
[[nodiscard]] ValueControls valueControlsFor(const Item &item);

// Appends Descr, Filename, Disabled and Launch.ManualLoad as root-level items.
void addHeaderBlock(EntryTree &tree, std::string_view launchFileName);

// Appends a Launch.Addon block as the last root-level item and returns it:
// the new-block elements of addonElements for `mode`, 7 items in exe mode, 5
// in dll mode.
Item &addAddonBlock(EntryTree &tree, Mode mode);

// A Path as the simulator compares it: letters A to Z in any case, "/" and
// "\" alike. Two Paths name the same program when their keys are equal.
[[nodiscard]] std::string pathKey(std::string_view path);

// True for a Windows path from a drive's root ("C:\", "C:/"), the current
// drive's root ("\") or a network share ("\\server"): what needs no folder
// to resolve it.
[[nodiscard]] bool isFullWindowsPath(std::string_view path);

// The file-name part of a Windows path: the text after its last "\" or ":".
[[nodiscard]] std::string fileNamePart(std::string_view windowsPath);

// A file name without its extension: everything from its last "." on goes;
// a name without "." stays whole.
[[nodiscard]] std::string withoutExtension(std::string_view fileName);

// True when a file named `fileName` is of the kind a `mode` list names in a
// Path, as the browse dialog's filter for the mode shows it: its name ends in
// ".exe" for exe.xml, in ".dll" for dll.xml, letters A to Z in any case.
[[nodiscard]] bool isAddonFileName(Mode mode, std::string_view fileName);

// Fills an add-on block from the program or library file chosen for its
// `path` item: each sibling named "name" (any letter case) gets the file's
// name without extension, each named "disabled" gets "False". A path item
// without a parent has no siblings to fill. The path's own value is the
// caller's to set. Returns the chosen file name.
std::string applyChosenFile(EntryTree &tree, const Item &path, std::string_view windowsPath);

} // namespace pellugo
