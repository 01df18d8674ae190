/*
 * Builds the wording Pellugo shows its user, in German or in English. makeTexts picks the language
 * once from the system language id and fills a Texts record with the fixed strings; the later
 * functions read its german flag, or are handed that flag, and compose sentences around file
 * names, add-on names and counts. The paste messages build on one another: warningLines turns each
 * warning into a line through pasteWarningText, and both pasteReport and nothingToPasteMessage
 * append the result. No function here keeps state or displays anything, so callers decide when and
 * where a text appears.
 */
#include "startup/Texts.h"

#include "addons/AddonStatus.h"
#include "addons/StarterBlocks.h"
#include "document/TimeText.h"

namespace pellugo {

// Only the low byte, which holds the primary language of a Windows language id, is compared, so
// the regional variants count as German too: 0x0407 (Germany) and 0x0C07 (Austria) both leave
// 0x07, while 0x0409 (US English) leaves 0x09 and gives false.
bool isGermanLanguage(std::uint32_t systemLangId)
{
    return (systemLangId & 0xFF) == 0x07;
}

// The address is fixed at compile time by a macro. Inside makeTexts the parameter of the same name
// hides this function, so the address has to be passed in there.
std::string_view makerUrl()
{
    return PELLUGO_MAKER_URL;
}

// Both branches below assign the same set of fields. A field added to one branch alone would keep
// its default value in the other language, with no error to show it.
Texts makeTexts(std::uint32_t systemLangId, std::string_view launchFileName, std::string_view makerUrl)
{
    const std::string file(launchFileName);
    Texts texts;
    // The decision is stored in the record, so later functions follow it without seeing the
    // language id again and one window cannot mix languages.
    texts.german = isGermanLanguage(systemLangId);
    texts.image1Hint = "© The Pellugo developers\r\n" + std::string(makerUrl);
    if (texts.german) {
        // In captions the letter after & is the keyboard mnemonic, here N. The marked letters
        // differ between the languages, so a changed caption needs its mnemonic compared with its
        // neighbours in the same language.
        texts.button1Caption = "&Neues AddOn";
        texts.button2Caption = "&Lösche AddOn";
        texts.button4Caption = "&Ende";
        texts.button5Caption = "Lösche &Struktur";
        texts.button1Hint = "Ergänzt die Einträge für ein neues AddOn";
        texts.button2Hint = "Entfernt die Einträge des nebenstehenden AddOns";
        texts.button3Hint = "Öffnet ein Fenster zum Suchen des AddOns";
        texts.button4Hint = "Beendet das Programm mit der Abfrage zum Speichern der Struktur";
        texts.button5Hint = "Löscht die Struktur und legt eine neue an";
        texts.label3Caption = "Hinweis zum Ändern der dll.xml";
        texts.label3Hint = "Erzeugen Sie eine neue Verknüpfung.\r\n"
                           "Ergänzen Sie in den Eigenschaften die Startoption -d am Ende der Befehlszeile";
        // The file name becomes part of the string here and in MsgNotFound. A Texts record
        // therefore belongs to one launch file; another file name needs a new call of makeTexts.
        texts.MsgSaveQuestion = "Struktur in Datei " + file + " speichern?";
        texts.MsgLoadError = "Die Datei ist leer oder fehlerhaft!";
        texts.MsgNotFound = "Datei " + file + " wurde nicht gefunden oder ist leer, neue Struktur wurde erzeugt!";
        // This text, the next one and MsgRecoveredLabel end in a space because they are openings:
        // a path or a reason is to be put behind them. Trimming the space would run the two
        // together.
        texts.MsgKeptCopy = "Eine Kopie der Datei liegt in ";
        texts.MsgNoCopyKept = "Es konnte keine Kopie der Datei angelegt werden: ";
        texts.MsgRecoveredLabel = "Aus einer beschädigten Datei wiederhergestellt: ";
        texts.overwriteCaption = "Überschreiben";
        texts.reloadCaption = "Neu laden";
        texts.cancelCaption = "Abbrechen";
        texts.switchedOffMark = "aus";
        texts.menuCopyBlock = "Block &kopieren";
        texts.menuPasteBlocks = "Blöcke &einfügen";
        texts.menuNewAddon = "&Neues AddOn";
        texts.menuDeleteAddon = "AddOn &löschen";
        texts.menuStartOptions = "S&tartoptionen…";
        texts.menuHistory = "&Verlauf…";
        texts.menuOpenList = "&Andere Liste öffnen…";
        texts.confirmCaption = "Bestätigen";
        texts.treeName = "Einträge der Liste";
        texts.treeDescription = "Einfg ergänzt ein neues AddOn, Entf entfernt das gewählte AddOn, Strg+C und Strg+V "
                                "kopieren AddOn-Blöcke und fügen sie ein";
        texts.valueDescription = "Wert des gewählten Eintrags";
        texts.button3Name = "&Durchsuchen…";
        texts.image1Name = "Link: ";
    } else {
        texts.button1Caption = "&New AddOn";
        texts.button2Caption = "&Del AddOn";
        texts.button4Caption = "E&xit";
        texts.button5Caption = "&Clear Structure";
        texts.button1Hint = "Adds entries for a new addon";
        texts.button2Hint = "Removes entries of the specified addon";
        texts.button3Hint = "Opens a window to search the addon";
        texts.button4Hint = "Closes the program with a request for saving the structure";
        texts.button5Hint = "Clears the structure and defines a new";
        texts.label3Caption = "Hint for making changes in dll.xml";
        texts.label3Hint = "Create a new link.\r\n"
                           "Add the start option -d in the properties of the link at the end of the command line";
        texts.MsgSaveQuestion = "Save tree items to " + file + " file?";
        texts.MsgLoadError = "File is empty or incorrect!";
        texts.MsgNotFound = "File " + file + " not found or empty, new structure is created!";
        texts.MsgKeptCopy = "A copy of the file was kept in ";
        texts.MsgNoCopyKept = "No copy of the file could be kept: ";
        texts.MsgRecoveredLabel = "Recovered from a damaged file: ";
        texts.overwriteCaption = "Overwrite";
        texts.reloadCaption = "Reload";
        texts.cancelCaption = "Cancel";
        texts.switchedOffMark = "off";
        texts.menuCopyBlock = "&Copy block";
        texts.menuPasteBlocks = "&Paste blocks";
        texts.menuNewAddon = "&New AddOn";
        texts.menuDeleteAddon = "&Delete AddOn";
        texts.menuStartOptions = "S&tart options…";
        texts.menuHistory = "&History…";
        texts.menuOpenList = "&Open another list…";
        texts.confirmCaption = "Confirm";
        texts.treeName = "Entries of the list";
        texts.treeDescription = "Insert adds a new add-on, Delete deletes the selected add-on, Ctrl+C and Ctrl+V "
                                "copy and paste add-on blocks";
        texts.valueDescription = "Value of the selected entry";
        texts.button3Name = "&Browse…";
        texts.image1Name = "Link: ";
    }
    // Joined after the branches because both languages set the same "Link: " prefix. It must stay
    // behind them, since the assignments above would overwrite an address added earlier.
    texts.image1Name += std::string(makerUrl);
    return texts;
}

// Only the german flag of the given record is used. As in makeTexts, both branches have to fill
// the same fields.
StartOptionsTexts startOptionsTexts(const Texts &texts)
{
    StartOptionsTexts words;
    if (texts.german) {
        // Ends in a space so that a program's name can follow. The eight mnemonics further down
        // differ from one another within each language (W, O, E, S, B, M, I, D here), which a new
        // label has to respect.
        words.title = "Startoptionen von ";
        words.intro = "Wie der Simulator dieses Programm startet, über Pellugos Starter:";
        words.wait = "&Warten vor dem Start:";
        // The leading space separates the unit from the number before it, giving "5 s" for a wait
        // of 5.
        words.seconds = " s";
        words.after = "Starten, s&obald dieses Programm läuft:";
        words.afterHint = "z. B. Companion.exe";
        words.folder = "Arbeitsordner";
        words.ownFolder = "&Eigener Ordner des Programms";
        words.simulatorFolder = "Ordner des &Simulators";
        words.closeWithSimulator = "Mit dem Simulator &beenden";
        words.minimized = "&Minimiert starten";
        words.once = "Nur e&inmal starten (nicht, wenn es schon läuft)";
        words.startDirectly = "&Direkt starten";
        words.ok = "OK";
        words.cancel = "Abbrechen";
    } else {
        words.title = "Start options of ";
        words.intro = "How the simulator starts this program, through Pellugo's starter:";
        words.wait = "&Wait before starting:";
        words.seconds = " s";
        words.after = "Start &after this program runs:";
        words.afterHint = "for example Companion.exe";
        words.folder = "Working folder";
        words.ownFolder = "The program's &own folder";
        words.simulatorFolder = "The &simulator's folder";
        words.closeWithSimulator = "&Close it when the simulator ends";
        words.minimized = "Start it &minimised";
        words.once = "Start it only o&nce (not when it runs already)";
        words.startDirectly = "Start &directly";
        words.ok = "OK";
        words.cancel = "Cancel";
    }
    return words;
}

// Describes how a block starts its program, in one piece of text. A plain start needs no
// explanation and gives an empty string, so callers can take empty as nothing to tell. CmdStart
// has its own wording, and whatever form remains is described as going through Pellugo's starter.
std::string blockStartText(bool german, const BlockStart &start)
{
    if (start.form == StartForm::Plain)
        return {};
    std::string text;
    if (start.form == StartForm::CmdStart) {
        // The parentheses around the choice are needed: + binds more tightly than ?:, so without
        // them the program name would be joined to the English text only and vanish from the
        // German one.
        text = (german ? "Gestartet über START von cmd.exe: " : "Started through cmd.exe's START: ") + start.program;
        if (!start.folder.empty())
            text += (german ? ", im Ordner " : ", in the folder ") + start.folder;
        // The hint quotes the menu entry menuStartOptions from makeTexts, without its &. If that
        // entry is renamed, this sentence has to change with it, or it points the user to a
        // command that no longer exists.
        if (start.convertible)
            text += german ? ". Startoptionen… macht daraus einen Block für Pellugos Starter."
                           : ". Start options… makes it a block for Pellugo's starter.";
        return text;
    }
    text = (german ? "Gestartet über Pellugos Starter: " : "Started through Pellugo's starter: ") + start.program;
    if (!start.arguments.empty())
        text += " " + start.arguments;
    // The options are worded first and added only if something came back, so a start without any
    // does not end in a dangling "; ". Program A.exe with argument -x and no option words gives
    // "Started through Pellugo's starter: A.exe -x".
    if (const std::string options = startOptionsWords(start.options, german); !options.empty())
        text += "; " + options;
    return text;
}

// Combines the entry's name with the add-on it belongs to, so that equal entries of different
// blocks can be told apart: "Path" in the block "Radio" gives "Path of Radio". An add-on with an
// empty name gets a phrase of its own, because "Path of " would break off.
std::string valueFieldName(const Texts &texts, std::string_view itemName, bool inAddonBlock,
                           std::string_view addonName)
{
    std::string name(itemName);
    // Outside an add-on block there is no owner to name, so addonName is ignored here even if it
    // is filled.
    if (!inAddonBlock)
        return name;
    if (addonName.empty())
        return name + (texts.german ? " eines AddOns ohne Namen" : " of an add-on without a name");
    return name + (texts.german ? " von " : " of ") + std::string(addonName);
}

// Names the add-on the button would delete. The German verb stands behind the name, so each
// language needs a whole sentence rather than a shared prefix.
std::string deleteButtonName(const Texts &texts, std::string_view addonName)
{
    if (texts.german)
        return addonName.empty() ? "AddOn ohne Namen löschen" : "AddOn " + std::string(addonName) + " löschen";
    return addonName.empty() ? "Delete the add-on without a name" : "Delete add-on " + std::string(addonName);
}

namespace {

// Joins names for use inside a sentence, keeping order and duplicates: {"A", "", "B"} gives "A,
// (no name), B". An empty vector gives an empty string, so callers that can have no names choose
// another sentence first.
std::string listed(const Texts &texts, const std::vector<std::string> &names)
{
    std::string list;
    for (const std::string &name : names) {
        // Testing the text instead of an index works because an empty name is replaced by a
        // placeholder below, so the list is no longer empty after the first entry, even if that
        // entry has no name.
        if (!list.empty())
            list += ", ";
        list += name.empty() ? (texts.german ? "(ohne Namen)" : "(no name)") : name;
    }
    return list;
}

} // namespace

// Words the offer to load what was recovered. Two names A and B give "Pellugo recovered 2 add-on
// blocks: A, B. Load them?". Zero blocks is still an offer, since other entries of the list may
// have come back, but it needs its own sentence because there is nothing to put behind the colon.
std::string recoveryOffer(const Texts &texts, const std::vector<std::string> &addonNames)
{
    const std::size_t count = addonNames.size();
    if (texts.german) {
        if (count == 0)
            return "Pellugo hat die Einträge der Liste wiederhergestellt (keine AddOn-Blöcke). Laden?";
        return "Pellugo hat " + std::to_string(count) + (count == 1 ? " AddOn-Block" : " AddOn-Blöcke")
            + " wiederhergestellt: " + listed(texts, addonNames) + ". Laden?";
    }
    if (count == 0)
        return "Pellugo recovered the list's entries (no add-on blocks). Load them?";
    return "Pellugo recovered " + std::to_string(count) + (count == 1 ? " add-on block: " : " add-on blocks: ")
        + listed(texts, addonNames) + (count == 1 ? ". Load it?" : ". Load them?");
}

// Meant for the case that a copy of the damaged file exists; overwriteDamagedQuestion covers the
// case without one. The name in keptCopy goes into the sentence unchecked, so it must not be
// empty.
std::string replacesDamagedWarning(const Texts &texts, std::string_view keptCopy)
{
    if (texts.german)
        return "Speichern ersetzt die beschädigte Datei; ihre Einträge bleiben in " + std::string(keptCopy)
            + " erhalten.";
    return "Saving replaces the damaged file; its entries stay in " + std::string(keptCopy) + ".";
}

// Asks before the only remaining version of a damaged file is replaced. The text is put together
// from three parts: no copy exists, what saving would destroy, and the question itself.
std::string overwriteDamagedQuestion(const Texts &texts, bool recovered, const std::vector<std::string> &lost)
{
    if (texts.german) {
        std::string text = "Von der beschädigten Datei konnte keine Kopie angelegt werden. ";
        // A recovered list takes precedence, and lost is then not looked at. Without recovery, an
        // empty lost means that no add-on could be named, so the text speaks of the whole content
        // instead of printing an empty list.
        if (recovered)
            text += "Speichern ersetzt sie durch die wiederhergestellte Liste; was Pellugo nicht wiederherstellen "
                    "konnte, geht verloren.";
        else if (lost.empty())
            text += "Speichern ersetzt sie, und ihr ganzer Inhalt geht verloren.";
        else
            text += "Speichern ersetzt sie, und ihre AddOns gehen verloren: " + listed(texts, lost) + ".";
        return text + " Trotzdem speichern?";
    }
    std::string text = "No copy of the damaged file could be kept. ";
    if (recovered)
        text += "Saving replaces it with the recovered list; whatever Pellugo could not recover is lost.";
    else if (lost.empty())
        text += "Saving replaces it, and everything in it is lost.";
    else
        text += "Saving replaces it, and its add-ons are lost: " + listed(texts, lost) + ".";
    return text + " Save anyway?";
}

// Explains why a folder taken from a variable is not used as a Wine prefix and which file is used
// instead. For instance: "/opt/p (from WINEPREFIX) is not a Wine prefix: it has no drive_c folder.
// Pellugo uses exe.xml instead."
std::string notAWinePrefixMessage(const Texts &texts, std::string_view variable, std::string_view folder,
                                  PrefixFault fault, std::string_view launchFile)
{
    const std::string named = std::string(folder) + (texts.german ? " (aus " : " (from ") + std::string(variable) + ")";
    // Starts as an empty string, not as a null pointer, because it is joined into the sentence
    // whatever the switch does. Callers are expected to pass a real fault: None sets no reason.
    const char *why = "";
    switch (fault) {
    case PrefixFault::Missing:
        why = texts.german ? "den Ordner gibt es nicht" : "the folder does not exist";
        break;
    case PrefixFault::NotAFolder:
        why = texts.german ? "das ist kein Ordner" : "it is not a folder";
        break;
    case PrefixFault::NoDriveC:
        why = texts.german ? "ihm fehlt der Ordner drive_c" : "it has no drive_c folder";
        break;
    case PrefixFault::NoRegistryFile:
        why = texts.german ? "ihm fehlt eine Registry-Datei (user.reg oder system.reg)"
                           : "it holds no registry file (user.reg or system.reg)";
        break;
    case PrefixFault::None:
        break;
    }
    if (texts.german)
        return named + " ist kein Wine-Präfix: " + why + ". Pellugo verwendet stattdessen " + std::string(launchFile)
            + ".";
    return named + " is not a Wine prefix: " + why + ". Pellugo uses " + std::string(launchFile) + " instead.";
}

// Words the choice between overwriting and reloading. The verbs Overwrite and Reload repeat
// overwriteCaption and reloadCaption from makeTexts, so the sentences and the button captions must
// be changed together.
std::string changedOnDiskQuestion(const Texts &texts, ChangeKind kind, std::string_view fileName)
{
    const std::string file(fileName);
    if (texts.german) {
        const char *what = kind == ChangeKind::Changed ? " geändert" : kind == ChangeKind::Deleted ? " gelöscht" : " angelegt";
        std::string text = "Ein anderes Programm hat " + file + what + ", seit Pellugo die Liste gelesen hat.\n";
        // A deleted file leaves no present version to keep, so overwriting simply writes it again.
        // A changed file and a newly created one both exist on disk and share the other sentence.
        if (kind == ChangeKind::Deleted)
            text += "Überschreiben legt sie neu an; ";
        else
            text += "Überschreiben bewahrt ihre jetzige Fassung daneben auf und schreibt dann diese Liste; ";
        return text + "Neu laden verwirft die Änderungen hier und lädt " + file + ", wie sie jetzt ist.";
    }
    const char *what = kind == ChangeKind::Changed ? " changed " : kind == ChangeKind::Deleted ? " deleted " : " created ";
    // The conversion to std::string is required: a literal and a const char* cannot be added. The
    // English verb carries a space on both sides because the file name follows it, while the
    // German participle above stands behind the name and has only a leading one.
    std::string text = "Another program" + std::string(what) + file + " since Pellugo read the list.\n";
    if (kind == ChangeKind::Deleted)
        text += "Overwrite writes it anew; ";
    else
        text += "Overwrite keeps its present version beside it, then writes this list; ";
    return text + "Reload discards the changes made here and loads " + file + " as it is now.";
}

// Cancel is spoken of by the same word as cancelCaption, in both languages, so that the user
// recognises the button.
std::string writerWaitMessage(const Texts &texts, std::string_view path)
{
    const std::string file(path);
    if (texts.german)
        return "Ein anderes Programm schreibt gerade mit Pellugo die Liste " + file
            + ".\nSobald es fertig ist, wird sie hier gespeichert. Abbrechen speichert nichts.";
    return "Another program is writing the list " + file
        + " through Pellugo.\nIt is saved here as soon as that program has finished. Cancel saves nothing.";
}

// Gives the short heading for a failed read; readFaultLabel gives the detailed text. Only the two
// faults in which no content could be read get their own heading. The other values share the
// general message that the file is empty or incorrect, so a new ReadFault lands there without
// notice.
std::string readFaultHeading(const Texts &texts, ReadFault fault)
{
    switch (fault) {
    case ReadFault::NotRegular:
        return texts.german ? "Das ist keine Datei!" : "This is not a file!";
    case ReadFault::CannotRead:
        return texts.german ? "Die Datei kann nicht gelesen werden!" : "The file cannot be read!";
    default:
        return texts.MsgLoadError;
    }
}

// Says what was wrong with the file and that a new structure was made in its place. None gives an
// empty string. fileName should be the name given to makeTexts, because MsgNotFound already
// carries that name while the other sentences use this argument.
std::string readFaultLabel(const Texts &texts, ReadFault fault, bool holdsNothing, std::string_view fileName)
{
    const std::string file(fileName);
    const bool german = texts.german;
    // Shared ending of the sentences built below. MsgNotFound contains the same words already and
    // is therefore returned without it.
    const std::string fresh = german ? ", neue Struktur wurde erzeugt!" : ", new structure is created!";
    switch (fault) {
    case ReadFault::None:
        return {};
    case ReadFault::Missing:
        return texts.MsgNotFound;
    case ReadFault::NotRegular:
        return (german ? file + " ist keine Datei, sondern ein Ordner oder Gerät"
                       : file + " is a folder or a device, not a file")
            + fresh;
    case ReadFault::CannotRead:
        return (german ? "Datei " + file + " kann nicht gelesen werden" : "File " + file + " cannot be read") + fresh;
    case ReadFault::Damaged:
        return (german ? "Datei " + file + " ist beschädigt" : "File " + file + " is damaged") + fresh;
    case ReadFault::NotALaunchList:
        // A file with nothing in it is no launch list either, but MsgNotFound says "not found or
        // empty" and so fits better than a complaint about the content. holdsNothing matters in
        // this case only.
        if (holdsNothing)
            return texts.MsgNotFound;
        return (german ? "Datei " + file + " enthält keine Startliste" : "File " + file + " holds no launch list")
            + fresh;
    case ReadFault::Binary:
        return (german ? "Datei " + file + " enthält Binärdaten statt einer Startliste"
                       : "File " + file + " holds binary data, not a launch list")
            + fresh;
    }
    // Reached only by a value that matches none of the cases. The switch has no default, which
    // lets a compiler warn when an enumerator is added and not handled.
    return texts.MsgNotFound;
}

// Tells the user that the chosen file lies outside what the prefix's drives lead to. Both paths
// are inserted as they are given.
std::string unreachableFileMessage(const Texts &texts, std::string_view file, std::string_view prefix)
{
    if (texts.german)
        return "Der Simulator könnte " + std::string(file) + " nicht erreichen: Kein Laufwerk des Wine-Präfixes "
            + std::string(prefix) + " führt dorthin. Wählen Sie eine Datei auf einem seiner Laufwerke.";
    return "The simulator could not reach " + std::string(file) + ": no drive of the Wine prefix "
        + std::string(prefix) + " leads there. Choose a file on one of its drives.";
}

// Here file is the whole path and name the part at fault: for /a/b:c/x.exe the name would be b:c
// and the character ':'. The character is a single char, so it can only be a one-byte one. It is
// added to a std::string that has already begun on the left; added to a bare literal, it would
// shift a pointer instead.
std::string forbiddenNameMessage(const Texts &texts, std::string_view file, std::string_view name, char character)
{
    if (texts.german)
        return "Der Simulator könnte " + std::string(file) + " nicht erreichen: Der Name „" + std::string(name)
            + "“ enthält das Zeichen „" + character + "“, das in Windows-Namen nicht vorkommen darf. Benennen Sie "
            + "ihn um oder wählen Sie eine andere Datei.";
    return "The simulator could not reach " + std::string(file) + ": the name \"" + std::string(name)
        + "\" holds the character '" + character + "', which Windows does not allow in a name. Rename it or "
        + "choose another file.";
}

// The number counts the names besides the saved one, so it should be at least 1. One gives
// "another name (a hard link), which keeps", three gives "3 other names (a hard link), which
// keep"; the English verb has to follow the number as well as the noun.
std::string otherNamesMessage(const Texts &texts, std::uintmax_t others)
{
    if (texts.german)
        return "Die Liste hatte " + (others == 1 ? std::string("einen weiteren Namen") : std::to_string(others) + " weitere Namen")
            + " (einen harten Link), der die Fassung vor dem Speichern behält: Von nun an sind es getrennte Dateien.";
    return "The list had " + (others == 1 ? std::string("another name") : std::to_string(others) + " other names")
        + " (a hard link), which " + (others == 1 ? "keeps" : "keep")
        + " the version before this save: from now on they are separate files.";
}

// Each case returns a whole sentence. The German switch returns for the three known values; any
// other value drops through to the English one, matches nothing there either and ends as an empty
// string.
std::string notAFileMessage(const Texts &texts, std::string_view file, NotAFile what)
{
    const std::string name(file);
    if (texts.german) {
        switch (what) {
        case NotAFile::Missing: return name + " wurde nicht hinzugefügt: Die Datei gibt es nicht.";
        case NotAFile::Folder: return name + " wurde nicht hinzugefügt: Das ist ein Ordner, kein Programm.";
        case NotAFile::Other: return name + " wurde nicht hinzugefügt: Das ist keine Datei (eine Pipe oder ein Gerät).";
        }
    }
    switch (what) {
    case NotAFile::Missing: return name + " was not added: there is no such file.";
    case NotAFile::Folder: return name + " was not added: it is a folder, not a program.";
    case NotAFile::Other: return name + " was not added: it is no file (a pipe or a device).";
    }
    return {};
}

// Counterpart of forbiddenNameMessage for characters that have no visible form: it names the kind
// of character instead of quoting it, and so needs no character argument.
std::string controlCharacterMessage(const Texts &texts, std::string_view file)
{
    if (texts.german)
        return "Der Simulator könnte " + std::string(file) + " nicht erreichen: Der Name enthält einen Zeilenumbruch "
            + "oder ein anderes Steuerzeichen, das in Windows-Namen nicht vorkommen darf. Benennen Sie die Datei um "
            + "oder wählen Sie eine andere.";
    return "The simulator could not reach " + std::string(file) + ": its name holds a line break or another "
        + "control character, which Windows does not allow in a name. Rename it or choose another file.";
}

std::string wrongFileKindMessage(const Texts &texts, std::string_view file, Mode mode)
{
    const bool dll = mode == Mode::Dll;
    if (texts.german)
        return std::string(file) + " wurde nicht hinzugefügt: "
            + (dll ? "Die dll.xml lädt Bibliotheken, Dateien mit der Endung .dll."
                   : "Die exe.xml startet Programme, Dateien mit der Endung .exe.");
    return std::string(file) + " was not added: "
        + (dll ? "dll.xml loads libraries, files ending in .dll." : "exe.xml starts programs, files ending in .exe.");
}

namespace {

// "Line 5: what is wrong." a line for each warning.
std::string warningLines(const Texts &texts, const std::vector<PasteWarning> &warnings, Mode mode)
{
    // Each line begins with its line break, so the result can be appended directly to a finished
    // sentence, and no warnings means an empty string that changes nothing.
    std::string lines;
    for (const PasteWarning &warning : warnings) {
        lines += (texts.german ? "\nZeile " : "\nLine ") + std::to_string(warning.line) + ": "
            + pasteWarningText(texts, warning, mode) + ".";
    }
    return lines;
}

} // namespace

std::string pasteWarningText(const Texts &texts, const PasteWarning &warning, Mode mode)
{
    const bool de = texts.german;
    switch (warning.kind) {
    case PasteWarning::Kind::Malformed:
        return de ? "Dieser AddOn-Block ist kein gültiges XML (" + warning.reason + ") und wurde übersprungen"
                  : "this add-on block is not well-formed XML (" + warning.reason + ") and was skipped";
    case PasteWarning::Kind::Unclosed:
        return de ? "Dieser AddOn-Block wird nie mit </Launch.Addon> geschlossen und wurde übersprungen"
                  : "this add-on block is never closed by </Launch.Addon> and was skipped";
    case PasteWarning::Kind::ForeignElement:
        // The mode is needed for this kind alone: it decides which launch file is named as the one
        // whose blocks lack the element.
        return de ? "Der AddOn-Block enthält " + warning.name + ", das die Blöcke der " + std::string(launchFileNameOf(mode))
                + " nicht enthalten; es wurde trotzdem übernommen"
                  : "the add-on block holds " + warning.name + ", which the blocks of " + std::string(launchFileNameOf(mode))
                + " do not hold; it was kept";
    case PasteWarning::Kind::NoPath:
        // Pasted blocks are matched with existing ones by their Path, as the wording of
        // pasteReport shows. Without a Path there is nothing to match, so a repeated paste adds
        // another block instead of updating the first.
        return de ? "Der AddOn-Block hat keinen Path; jedes weitere Einfügen fügt ihn noch einmal hinzu"
                  : "the add-on block has no Path; each further paste adds it once more";
    }
    return {};
}

// Gives one sentence for each merged block, in the order of the vector, followed by the warnings.
// Use it when something was merged; nothingToPasteMessage has the wording for a clipboard without
// a block.
std::string pasteReport(const Texts &texts, const std::vector<MergedBlock> &merged,
                        const std::vector<PasteWarning> &warnings, Mode mode)
{
    const bool de = texts.german;
    std::string report;
    for (const MergedBlock &block : merged) {
        const std::string position = std::to_string(block.position);
        // A list of one name is passed to listed just to get its placeholder, so a block without a
        // name shows "(no name)" between the quotation marks.
        const std::string name = listed(texts, {block.name});
        // The break goes before each sentence except the first, so the report has no trailing one.
        // That matters because warningLines starts with a break of its own, and a second would
        // leave a blank line.
        if (!report.empty())
            report += '\n';
        switch (block.outcome) {
        case MergeOutcome::Added:
            report += de ? "AddOn-Block " + position + " „" + name + "“ hinzugefügt."
                         : "Added add-on block " + position + " \"" + name + "\".";
            break;
        case MergeOutcome::Updated:
            report += de ? "AddOn-Block " + position + " „" + name + "“ mit demselben Path aktualisiert."
                         : "Updated add-on block " + position + " \"" + name + "\", which has the same Path.";
            break;
        case MergeOutcome::Unchanged:
            report += de ? "AddOn-Block " + position + " „" + name
                    + "“ hat denselben Path und dieselben Werte schon; nichts geändert."
                         : "Add-on block " + position + " \"" + name
                    + "\" has the same Path and values already; nothing changed.";
            break;
        }
    }
    return report + warningLines(texts, warnings, mode);
}

// Short form of pasteReport, with counts instead of names. Two added blocks, one unchanged and one
// warning give "Pasted 3 add-on blocks: 2 added, 1 unchanged. 1 warning."
std::string pasteSummary(const Texts &texts, const std::vector<MergedBlock> &merged,
                         const std::vector<PasteWarning> &warnings)
{
    const bool de = texts.german;
    // The outcome's numeric value is the index here and in the word arrays below. MergeOutcome
    // must therefore run from 0 to 2 in the order Added, Updated, Unchanged; a further enumerator
    // needs a larger array and a word in each language, or the count is written outside the array.
    std::size_t counts[3] = {0, 0, 0};
    for (const MergedBlock &block : merged)
        ++counts[static_cast<int>(block.outcome)];
    const char *english[3] = {"added", "updated", "unchanged"};
    const char *german[3] = {"hinzugefügt", "aktualisiert", "unverändert"};
    std::string parts;
    for (int at = 0; at < 3; ++at) {
        // Outcomes that did not occur are left out, so the text never says "0 updated". The
        // separator depends on the text built so far, not on the index, because the first outcome
        // may be the one skipped.
        if (counts[at] == 0)
            continue;
        parts += (parts.empty() ? "" : ", ") + std::to_string(counts[at]) + " " + (de ? german[at] : english[at]);
    }
    std::string summary = de ? std::to_string(merged.size()) + (merged.size() == 1 ? " AddOn-Block" : " AddOn-Blöcke")
                                   + " eingefügt: " + parts + "."
                             : "Pasted " + std::to_string(merged.size())
                                   + (merged.size() == 1 ? " add-on block: " : " add-on blocks: ") + parts + ".";
    if (!warnings.empty())
        summary += " " + std::to_string(warnings.size())
            + (de ? (warnings.size() == 1 ? " Warnung." : " Warnungen.")
                  : (warnings.size() == 1 ? " warning." : " warnings."));
    return summary;
}

// The warnings are still added: a clipboard whose blocks were all skipped as malformed or unclosed
// would otherwise look as if it had held none, with no reason given.
std::string nothingToPasteMessage(const Texts &texts, const std::vector<PasteWarning> &warnings, Mode mode)
{
    return (texts.german ? "Die Zwischenablage enthält keinen AddOn-Block (<Launch.Addon> … </Launch.Addon>); "
                           "nichts wurde geändert."
                         : "The clipboard holds no add-on block (<Launch.Addon> … </Launch.Addon>); nothing was "
                           "changed.")
        + warningLines(texts, warnings, mode);
}


// Short state for an add-on: libraries are judged by loaded, programs by whether runs has entries.
// The field of the other mode is ignored. runTip makes the same distinctions in full sentences, so
// the two should be changed together.
std::string runMark(const Texts &texts, const AddonStatus &addon, Mode mode)
{
    const bool de = texts.german;
    if (mode == Mode::Dll) {
        // An unset value means the state is not known, which differs from false. Returning nothing
        // keeps the mark from claiming "not loaded", and the check has to come before the value is
        // read below.
        if (!addon.loaded)
            return {};
        return *addon.loaded ? (de ? "geladen" : "loaded") : (de ? "nicht geladen" : "not loaded");
    }
    return addon.runs.empty() ? (de ? "läuft nicht" : "does not run") : (de ? "läuft" : "runs");
}

// For a library the tip is one sentence, or empty if its state is not known. For a program it has
// a line for each running process, since the same program may run more than once.
std::string runTip(const Texts &texts, const AddonStatus &addon, Mode mode)
{
    const bool de = texts.german;
    if (mode == Mode::Dll) {
        if (!addon.loaded)
            return {};
        return *addon.loaded ? (de ? "Der Simulator hat diese Bibliothek geladen." : "The simulator has loaded this library.")
                             : (de ? "Der Simulator hat diese Bibliothek nicht geladen."
                                   : "The simulator has not loaded this library.");
    }
    if (addon.runs.empty())
        return de ? "Das Programm läuft nicht." : "The program does not run.";
    std::string tip;
    for (const ProgramRun &run : addon.runs) {
        const std::string since = timeText(run.process.started, "%Y-%m-%d %H:%M:%S");
        const std::string id = std::to_string(run.process.id);
        std::string line;
        // The order of these tests matters, because startedBySimulator can be true, false or
        // unset. True wins at once. Unset and after the simulator means that the origin cannot be
        // told; here ! asks whether a value is present, not whether it is false. What is left
        // after the simulator is a known false. The last branch takes runs from before the
        // simulator, whether the value is false or unset.
        if (run.startedBySimulator.value_or(false))
            line = de ? "Läuft seit " + since + " (Prozess " + id + "), vom Simulator gestartet."
                      : "Runs since " + since + " (process " + id + "), started by the simulator.";
        else if (run.afterSimulator && !run.startedBySimulator)
            line = de ? "Läuft seit " + since + " (Prozess " + id
                            + "), nach dem Simulator gestartet; ob von ihm, zeigt Wine nicht."
                      : "Runs since " + since + " (process " + id
                            + "), started after the simulator; whether by it, Wine does not show.";
        else if (run.afterSimulator)
            line = de ? "Läuft seit " + since + " (Prozess " + id + "), nach dem Simulator, aber nicht von ihm gestartet."
                      : "Runs since " + since + " (process " + id + "), started after the simulator but not by it.";
        else
            line = de ? "Läuft seit " + since + " (Prozess " + id + "), schon vor dem Simulator gestartet."
                      : "Runs since " + since + " (process " + id + "), started before the simulator.";
        // The break is placed between lines only, so a single run gives a tip of one line without
        // a trailing break.
        tip += (tip.empty() ? "" : "\n") + line;
    }
    return tip;
}

} // namespace pellugo
