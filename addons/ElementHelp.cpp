/*
 * Finds the tooltip text for an element of a launch list in one constant table that holds the
 * German and English wording side by side. elementHelpFor works out from an item's place in the
 * tree whether it is a header element or part of an add-on block, then elementHelp picks the row
 * by place, name and mode and returns the text in the wanted language. A name may have several
 * rows, as Path does: one for exe.xml and one for dll.xml. An element without a row yields an
 * empty string, which stands for no help.
 */
#include "addons/ElementHelp.h"

#include <array>

#include "document/Text.h"

namespace pellugo {

namespace {

// What is known of each element comes from the lists the simulators and the
// add-ons' installers write and from what their users and makers report
// about them: how a Path is read, which names DLLStartName and DLLStopName
// hold, that CommandLine is handed to the program. The header elements,
// ManualLoad set to True and NewConsole were never described publicly; their
// texts say so instead of guessing.
constexpr std::array Table{
    ElementHelp{ElementPlace::Header, "Descr", true, true,
                "Describes the list; the simulator's own lists hold Launch. Whether the simulator reads it is not "
                "documented publicly.",
                "Beschreibt die Liste; die Listen des Simulators enthalten Launch. Ob der Simulator es liest, ist "
                "nicht öffentlich dokumentiert."},
    ElementHelp{ElementPlace::Header, "Filename", true, true,
                "The list's own file name, exe.xml or dll.xml. Whether the simulator reads it is not documented "
                "publicly.",
                "Der Dateiname der Liste selbst, exe.xml oder dll.xml. Ob der Simulator ihn liest, ist nicht "
                "öffentlich dokumentiert."},
    ElementHelp{ElementPlace::Header, "Disabled", true, true,
                "Stands for the whole list; lists hold False. What True does is not documented publicly.",
                "Gilt für die ganze Liste; Listen enthalten False. Was True bewirkt, ist nicht öffentlich "
                "dokumentiert."},
    ElementHelp{ElementPlace::Header, "Launch.ManualLoad", true, true,
                "Stands for the whole list; lists hold False. What True does is not documented publicly.",
                "Gilt für die ganze Liste; Listen enthalten False. Was True bewirkt, ist nicht öffentlich "
                "dokumentiert."},
    ElementHelp{ElementPlace::AddonBlock, "Disabled", true, true,
                "True: the simulator leaves this add-on out when it starts. False: it starts the add-on with itself.",
                "True: Der Simulator lässt dieses AddOn aus, wenn er startet. False: Er startet das AddOn mit."},
    ElementHelp{ElementPlace::AddonBlock, "ManualLoad", true, true,
                "False: the simulator starts the add-on by itself, as installers write it. What True does is not "
                "documented publicly.",
                "False: Der Simulator startet das AddOn von selbst, so schreiben es Installationsprogramme. Was True "
                "bewirkt, ist nicht öffentlich dokumentiert."},
    ElementHelp{ElementPlace::AddonBlock, "Name", true, true,
                "The add-on's name, for people reading the list. The simulator finds the add-on by its Path, not "
                "by its Name.",
                "Der Name des AddOns, für Menschen, die die Liste lesen. Der Simulator findet das AddOn über seinen "
                "Path, nicht über den Namen."},
    ElementHelp{ElementPlace::AddonBlock, "Path", true, false,
                "The program the simulator starts: a full Windows path, or one relative to the simulator's own "
                "folder. When no program is there, the add-on does not start.",
                "Das Programm, das der Simulator startet: ein vollständiger Windows-Pfad oder einer relativ zum "
                "Ordner des Simulators. Liegt dort kein Programm, startet das AddOn nicht."},
    ElementHelp{ElementPlace::AddonBlock, "Path", false, true,
                "The library (DLL) the simulator loads into itself: a full Windows path, or one relative to the "
                "simulator's own folder. When no library is there, the add-on is not loaded.",
                "Die Bibliothek (DLL), die der Simulator in sich lädt: ein vollständiger Windows-Pfad oder einer "
                "relativ zum Ordner des Simulators. Liegt dort keine Bibliothek, wird das AddOn nicht geladen."},
    ElementHelp{ElementPlace::AddonBlock, "CommandLine", true, false,
                "The arguments the simulator hands to the program when it starts it, for example -auto.",
                "Die Argumente, die der Simulator dem Programm beim Start übergibt, zum Beispiel -auto."},
    ElementHelp{ElementPlace::AddonBlock, "NewConsole", true, false,
                "Whether the program gets a console window of its own. Not documented publicly beyond its name; "
                "lists mostly hold False.",
                "Ob das Programm ein eigenes Konsolenfenster bekommt. Über den Namen hinaus nicht öffentlich "
                "dokumentiert; Listen enthalten meist False."},
    ElementHelp{ElementPlace::AddonBlock, "DLLStartName", false, true,
                "The function the simulator calls in the library once it has loaded it, for example module_init. "
                "Which name it looks for when this element is missing is not documented publicly.",
                "Die Funktion, die der Simulator in der Bibliothek aufruft, nachdem er sie geladen hat, zum "
                "Beispiel module_init. Welchen Namen er ohne dieses Element sucht, ist nicht öffentlich "
                "dokumentiert."},
    ElementHelp{ElementPlace::AddonBlock, "DLLStopName", false, true,
                "The function the simulator calls in the library before it unloads it on closing, for example "
                "module_deinit. Which name it looks for when this element is missing is not documented publicly.",
                "Die Funktion, die der Simulator in der Bibliothek aufruft, bevor er sie beim Beenden entlädt, zum "
                "Beispiel module_deinit. Welchen Namen er ohne dieses Element sucht, ist nicht öffentlich "
                "dokumentiert."},
};

// Both the choice of a row and the closing sentence about the other mode rest on this one test, so
// they cannot disagree. A row may hold in both modes at once.
bool holdsIn(const ElementHelp &row, Mode mode)
{
    return mode == Mode::Exe ? row.exe : row.dll;
}

} // namespace

// The span looks straight into the constant table, so it stays valid as long as the program runs
// and nothing is copied.
std::span<const ElementHelp> elementHelpTable()
{
    return Table;
}

// Gathers the best row in a full pass over the table, then builds the text from it, with an added
// sentence when the row belongs to the other mode.
std::string elementHelp(ElementPlace place, std::string_view name, Mode mode, bool german)
{
    const std::string lower = lowerAZ(name);
    // Points into the table itself, so it stays valid after the loop.
    const ElementHelp *found = nullptr;
    // The loop does not stop at the first hit, because a better row may follow. For Path in a
    // dll.xml the exe.xml row comes first and is taken for the time being; then the dll.xml row
    // holds in the mode and replaces it. For Path in an exe.xml the first row stays, as the second
    // does not hold there.
    for (const ElementHelp &row : Table) {
        // The place is part of the key: Disabled has one row for the whole list and another for a
        // single block, and their texts differ.
        if (row.place != place || lowerAZ(row.name) != lower)
            continue;
        // The mode's own text first; an element of the other mode's blocks
        // takes that mode's text.
        if (!found || holdsIn(row, mode))
            found = &row;
    }
    if (!found)
        return {};
    // Copied into a string of its own, since a sentence may be appended and the table is constant.
    std::string text(german ? found->german : found->english);
    // CommandLine in a dll.xml comes here: its one row holds in exe.xml alone, so the reader gets
    // that text and is told that it belongs there. Disabled holds in both modes and never gets the
    // addition.
    if (!holdsIn(*found, mode)) {
        // The mode alone decides which sentence fits. That works because each row holds in at
        // least one mode: one that does not hold in dll.xml must hold in exe.xml. The sentences
        // start with a blank because they follow a finished one.
        if (german)
            text += mode == Mode::Dll ? " Gehört zu den Blöcken der exe.xml; in einer dll.xml ist keine Wirkung bekannt."
                                      : " Gehört zu den Blöcken der dll.xml; in einer exe.xml ist keine Wirkung bekannt.";
        else
            text += mode == Mode::Dll ? " Belongs to exe.xml's blocks; in a dll.xml it has no known effect."
                                      : " Belongs to dll.xml's blocks; in an exe.xml it has no known effect.";
    }
    return text;
}

// Derives the place from the item's depth in the tree, so that the caller needs to know nothing
// about header elements or blocks.
std::string elementHelpFor(const Item &item, Mode mode, bool german)
{
    // Asked first, so that a node of another kind is never looked up by its name.
    if (item.kind() != NodeKind::Element)
        return {};
    const Item *parent = item.parent();
    // An item without a parent stands at the root level of the list. An add-on block itself comes
    // this way too; the table has no header row for Launch.Addon, so it gets an empty text.
    if (!parent)
        return elementHelp(ElementPlace::Header, item.name(), mode, german);
    // The block has to be at the root level itself, and the item directly inside it. A Name nested
    // one level deeper, or inside a block that sits in another element, gets no help, although its
    // name is in the table.
    if (isAddonBlock(*parent) && !parent->parent())
        return elementHelp(ElementPlace::AddonBlock, item.name(), mode, german);
    return {};
}

} // namespace pellugo
