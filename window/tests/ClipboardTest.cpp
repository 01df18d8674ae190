// Add-on blocks through the clipboard: Ctrl+V on the tree merges the blocks
// of the clipboard's text, Ctrl+C copies the selected block as text.

#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// The same two items twice: as XML for the file, and as dump() prints them, one "Name=value" line
// for each. A change to one has to be made in the other.
const char *const Header = "<Descr>Launch</Descr><Filename>exe.xml</Filename>";
const char *const HeaderDump = "Descr=Launch\nFilename=exe.xml\n";

// Instructions as an add-on gives them, with the block in a markdown fence.
const char *const Readme = "## Setup\r\n"
                           "1. Close the simulator & open exe.xml.\r\n"
                           "2. Add before </SimBase.Document>:\r\n"
                           "```\r\n"
                           "<Launch.Addon>\r\n"
                           "  <Name>Radio</Name>\r\n"
                           "  <Disabled>false</Disabled>\r\n"
                           "  <Path>C:\\Radio\\deck.exe</Path>\r\n"
                           "</Launch.Addon>\r\n"
                           "```\r\n";

// Children are indented by two spaces. The block in Readme says "false" and the list holds
// "False": the paste brings the value to the list's own spelling.
const char *const RadioDump = "Launch.Addon=\n  Name=Radio\n  Disabled=False\n  Path=C:\\Radio\\deck.exe\n";

void setClipboard(const char *text)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

// The tree gets the focus first, so the shortcut is tried where a user would press it and not in
// the edit field, where Ctrl+C and Ctrl+V belong to the text.
void press(TForm1 &form, Qt::Key key)
{
    form.tree->setFocus();
    QTest::keyClick(form.tree, key, Qt::ControlModifier);
}

QStringList messages(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Shown &shown : dialogs.messages)
        texts.append(shown.text);
    return texts;
}

} // namespace

// The system clipboard is shared by all tests and windows here, so each test that pastes puts its
// own text there first, or copies it. Results are read in three places: the dump of the list, the
// dialogs' recorded messages and the window's selection.
class ClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void pasteAddsTheBlockAndTheListIsSavedWithIt();
    void pasteTwiceChangesNothing();
    void pasteWithoutBlockChangesNothing_data();
    void pasteWithoutBlockChangesNothing();
    void copyThenPasteGivesTheSameBlock();
    void aLongPasteIsSummedUpAboveItsLines();
    void theTreesMenuOffersWhatTheShortcutsDo();
};

// The instructions around the block hold a bare "&" and a closing tag of the document, neither of
// which is valid XML on its own. The paste has to pick out the block and pass over the rest.
void ClipboardTest::pasteAddsTheBlockAndTheListIsSavedWithIt()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    setClipboard(Readme);

    press(form, Qt::Key_V);

    QCOMPARE(dump(run.entries()), std::string(HeaderDump) + RadioDump);
    // Blocks are numbered among the add-on blocks alone: this one is the third item at the top
    // level but block 1.
    QCOMPARE(messages(run.dialogs), QStringList{"Added add-on block 1 \"Radio\"."});
    const Item &block = *run.entries().roots().back();
    // Addresses are compared, so the selected item must be the new block itself and not one that
    // merely looks like it.
    QCOMPARE(run.selected(), &block);
    QVERIFY(form.tree->isExpanded(form.model()->indexOf(block)));
    QVERIFY(form.Button2->isVisible());
    QVERIFY(run.dialogs.errors.isEmpty());

    // Closing asks to save it as any other change.
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    QCOMPARE(run.dialogs.questions, QStringList{"Save tree items to exe.xml file?"});
    QVERIFY(readFile(form.state().launchFile).find("<Path>C:\\Radio\\deck.exe</Path>") != std::string::npos);
}

// Eighty blocks make no box taller than the screen: one sentence sums them
// up, their lines scroll below it.
void ClipboardTest::aLongPasteIsSummedUpAboveItsLines()
{
    FormFixture run;
    // The old block shares its Path with the first pasted one, C:\Tools\t1.exe. That makes one
    // update and 79 additions, and the list ends with 1 + 79 = 80 blocks.
    run.writeLaunchFile(launchXml(Header + std::string("<Launch.Addon><Name>Old</Name><Path>C:\\Tools\\t1.exe</Path>"
                                                       "</Launch.Addon>")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    std::string text;
    for (int at = 1; at <= 80; ++at)
        text += "<Launch.Addon><Name>T" + std::to_string(at) + "</Name><Path>C:\\Tools\\t" + std::to_string(at)
                + ".exe</Path></Launch.Addon>\n";
    setClipboard(text.c_str());

    press(form, Qt::Key_V);

    // A long result goes to the scrolling report and not to a plain message as well, so the user
    // gets one box.
    QVERIFY(run.dialogs.messages.isEmpty());
    QCOMPARE(run.dialogs.reports.size(), 1);
    QCOMPARE(run.dialogs.reports[0].first, QString("Pasted 80 add-on blocks: 79 added, 1 updated."));
    const QStringList lines = run.dialogs.reports[0].second.split('\n');
    // One line for each pasted block and no line break at the end, which split() would turn into
    // an 81st, empty entry.
    QCOMPARE(lines.size(), 80);
    // The match is by Path; the message already gives the new name "T1" and not "Old".
    QCOMPARE(lines.first(), QString("Updated add-on block 1 \"T1\", which has the same Path."));
    QCOMPARE(lines.last(), QString("Added add-on block 80 \"T80\"."));
}

// The tree's context menu: the block commands with their shortcuts, each
// enabled as the selected row allows, doing what the shortcut does.
void ClipboardTest::theTreesMenuOffersWhatTheShortcutsDo()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + std::string("<Launch.Addon><Name>Radio</Name><Path>C:\\Radio\\deck.exe"
                                                       "</Path></Launch.Addon>")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());

    // Writes each entry as "text|shortcut|on" or "off" and leaves out separators. Comparing whole
    // lists then checks the order of the entries along with their state.
    const auto offered = [&](QMenu *menu) {
        QStringList items;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                items.append(action->text() + "|" + action->shortcut().toString() + "|"
                             + (action->isEnabled() ? "on" : "off"));
        }
        return items;
    };
    run.click("Descr");
    // The caller owns the menu that treeMenu() returns, hence the deletes.
    QMenu *header = form.treeMenu();
    QCOMPARE(offered(header), (QStringList{"&Copy block|Ctrl+C|off", "&Paste blocks|Ctrl+V|on",
                                           "S&tart options…|Ctrl+T|off", "&History…|Ctrl+H|on", "&Open another list…|Ctrl+O|on",
                                           "&New AddOn|Ins|on", "&Delete AddOn|Del|off"}));
    delete header;

    // On a row inside a block, Copy takes the block around it, while Delete stays off until the
    // block's own row is selected.
    run.click("Launch.Addon[1]/Path");
    QMenu *menu = form.treeMenu();
    QCOMPARE(offered(menu), (QStringList{"&Copy block|Ctrl+C|on", "&Paste blocks|Ctrl+V|on",
                                         "S&tart options…|Ctrl+T|on", "&History…|Ctrl+H|on",
                                         "&Open another list…|Ctrl+O|on", "&New AddOn|Ins|on",
                                         "&Delete AddOn|Del|off"}));
    menu->actions().constFirst()->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().contains("<Name>Radio</Name>"));
    delete menu;

    run.click("Launch.Addon[1]");
    // The entries' states follow the row selected when the menu is made, so a new menu is needed
    // after the click.
    menu = form.treeMenu();
    // Triggering a disabled action does nothing, so the missing block below also shows that Delete
    // was on for this row.
    menu->actions().constLast()->trigger();
    delete menu;
    QVERIFY(run.entries().roots().back()->name() != "Launch.Addon");
}

void ClipboardTest::pasteTwiceChangesNothing()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    setClipboard(Readme);
    press(form, Qt::Key_V);
    // Taken after the first paste, to show that the second one neither adds a block nor alters a
    // value.
    const std::string once = dump(run.entries());

    press(form, Qt::Key_V);

    QCOMPARE(dump(run.entries()), once);
    // Each paste reports once, even the one that changes nothing, so the user sees that the key
    // worked.
    QCOMPARE(messages(run.dialogs).size(), 2);
    QCOMPARE(messages(run.dialogs).constLast(),
             QString("Add-on block 1 \"Radio\" has the same Path and values already; nothing changed."));
}

void ClipboardTest::pasteWithoutBlockChangesNothing_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<uint>("langId");
    QTest::addColumn<QString>("message");

    QTest::newRow("prose") << "Copy deck.exe to C:\\Radio & start <it>." << uint(English)
                           << "The clipboard holds no add-on block (<Launch.Addon> … </Launch.Addon>); nothing was "
                              "changed.";
    QTest::newRow("malformed block, German")
        << "Schritt 1:\n<Launch.Addon><Name>A & B</Name><Path>C:\\ab.exe</Path></Launch.Addon>" << uint(German)
        << "Die Zwischenablage enthält keinen AddOn-Block (<Launch.Addon> … </Launch.Addon>); nichts wurde "
           "geändert.\nZeile 2: Dieser AddOn-Block ist kein gültiges XML (an \"&\" starts no reference) und wurde "
           "übersprungen.";
}

void ClipboardTest::pasteWithoutBlockChangesNothing()
{
    QFETCH(QString, clipboard);
    QFETCH(uint, langId);
    QFETCH(QString, message);

    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start({}, langId);
    QVERIFY(run.showActive());
    // Selects something other than the first row, so the last check can tell a kept selection from
    // one that was reset.
    run.click("Filename");
    QGuiApplication::clipboard()->setText(clipboard);

    press(form, Qt::Key_V);

    QCOMPARE(messages(run.dialogs), QStringList{message});
    QCOMPARE(dump(run.entries()), std::string(HeaderDump));
    QCOMPARE(run.selected(), &run.item("Filename"));
}

void ClipboardTest::copyThenPasteGivesTheSameBlock()
{
    // A block with what a plain block does not hold: a comment, an element
    // of the other mode, characters XML reserves.
    const std::string block = "<Launch.Addon><Name>A &amp; B</Name><!-- tuned --><Path>C:\\ab.exe</Path>"
                              "<DLLStartName>go</DLLStartName></Launch.Addon>";
    FormFixture from;
    from.writeLaunchFile(launchXml(Header + block));
    TForm1 &source = from.start();
    QVERIFY(from.showActive());
    // A row inside the block is selected, and the copy still has to hold the whole block.
    from.click("Launch.Addon/Path");

    press(source, Qt::Key_C);

    // The text is laid out afresh, as the source had no line breaks, and "&" is escaped again so
    // that the copy can be pasted as XML.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString("  <Launch.Addon>\n    <Name>A &amp; B</Name>\n    <!-- tuned -->\n"
                     "    <Path>C:\\ab.exe</Path>\n    <DLLStartName>go</DLLStartName>\n  </Launch.Addon>\n"));
    const std::string copied = dump(from.entries());

    // Into another window's list, and back into its own.
    FormFixture to;
    to.writeLaunchFile(launchXml(Header));
    TForm1 &target = to.start();
    QVERIFY(to.showActive());
    press(target, Qt::Key_V);
    // Both lists began with the same header, so the whole dumps can be compared.
    QCOMPARE(dump(to.entries()), copied);
    // DLLStartName is remarked on but kept, as the equal dumps show.
    QVERIFY(messages(to.dialogs).constFirst().contains("Line 1: the add-on block holds DLLStartName"));

    // The second window took the activation, which the first needs again to receive the shortcut.
    QVERIFY(from.showActive());
    press(source, Qt::Key_V);
    QCOMPARE(dump(from.entries()), copied);
    QVERIFY(messages(from.dialogs).constFirst().startsWith("Add-on block 1 \"A & B\" has the same Path"));
}

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
