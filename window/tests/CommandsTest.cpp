// The add-on commands, the save question on closing, and the logo link.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "document/Text.h"
#include "window/Picture.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// The header items of a full list. HeaderDump below is the same list as dump() prints it, and the
// two must be changed together.
const char *const Header = R"(
  <Descr>Launch</Descr>
  <Filename>exe.xml</Filename>
  <Disabled>False</Disabled>
  <Launch.ManualLoad>False</Launch.ManualLoad>)";

const char *const HeaderDump = "Descr=Launch\nFilename=exe.xml\nDisabled=False\nLaunch.ManualLoad=False\n";

// A full exe add-on block as a file holds it, and as it loads.
std::string addonXml(const std::string &name, const std::string &path)
{
    // The six elements and their order must match addonDump(), which gives the same block as
    // loaded; the tests compare the one against the other.
    return "<Launch.Addon><Disabled>True</Disabled><ManualLoad>False</ManualLoad><Name>" + name + "</Name><Path>"
           + path + "</Path><CommandLine/><NewConsole>True</NewConsole></Launch.Addon>";
}

std::string addonDump(const std::string &name, const std::string &path)
{
    return "Launch.Addon=\n  Disabled=True\n  ManualLoad=False\n  Name=" + name + "\n  Path=" + path
           + "\n  CommandLine=\n  NewConsole=True\n";
}

// A new block starts switched off and without a Path. The dll form has no CommandLine and no
// NewConsole, so it is spelled out and not made by addonDump().
const std::string NewExeBlock = addonDump("AddOn", "");
const std::string NewDllBlock = "Launch.Addon=\n  Disabled=True\n  ManualLoad=False\n  Name=AddOn\n  Path=\n";

// A file as the file dialog hands it over.
QString nativePath(const std::filesystem::path &path)
{
    // Going through UTF-16 keeps letters outside ASCII whole, whatever narrow encoding the system
    // uses for paths.
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

} // namespace

// Each test loads a list into a fresh window, presses the real buttons and compares the whole list
// with an expected dump, so an unwanted change anywhere in it shows up. File dialogs and questions
// are answered from queues in run.dialogs, which must be filled before the click that opens them.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Many of these tests close their window. Qt would otherwise ask the whole application to quit
    // with the last one, while further tests still need their event loops.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void newAddOn_data();
    void newAddOn();
    void aTypedPathSwitchesTheNewBlockOnAndOffIsMarked_data();
    void aTypedPathSwitchesTheNewBlockOnAndOffIsMarked();
    void delAddOn_data();
    void delAddOn();
    void delAddOnWithoutSelection();
    void browse_data();
    void browse();
    void browseKeepsTheFilter_data();
    void browseKeepsTheFilter();
    void browseRefusesWhatTheSimulatorCannotReach_data();
    void browseRefusesWhatTheSimulatorCannotReach();
    void clearStructureAfterLoad();
    void tickIsStoredBeforeTheCommand_data();
    void tickIsStoredBeforeTheCommand();
    void closeAnswers_data();
    void closeAnswers();
    void everyCloseRequestAsks_data();
    void everyCloseRequestAsks();
    void tickIsStoredBeforeTheQuestion();
    void sessionAnswerCoversItsOwnQuit();
    void questionBox_data();
    void questionBox();
    void logoOpensTheMakersPage();
    void endToEnd();
};

void CommandsTest::newAddOn_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("selectFirst");  // null: nothing selected
    QTest::addColumn<QString>("dumpBefore");

    // A null string means no click before the command; an empty one would count as an item to look
    // for. The test tells them apart with isNull().
    QTest::newRow("empty tree, exe") << QStringList{} << "" << QString() << "";
    QTest::newRow("empty tree, dll") << QStringList{"-d"} << "" << QString() << "";
    std::string blocks, tree = HeaderDump;
    // Six blocks of seven rows each make the list long enough for the new block's place in the
    // view to matter.
    for (int i = 0; i < 6; ++i) {
        blocks += addonXml("B" + std::to_string(i), "p");
        tree += addonDump("B" + std::to_string(i), "p");
    }
    QTest::newRow("deep in another block, exe") << QStringList{} << QString::fromStdString(Header + blocks)
                                               << "Launch.Addon[1]/Path" << QString::fromStdString(tree);
    // The existing blocks keep their exe elements in dll mode too; the mode decides only what the
    // new block holds.
    QTest::newRow("deep in another block, dll") << QStringList{"-d"} << QString::fromStdString(Header + blocks)
                                               << "Launch.Addon[1]/Path" << QString::fromStdString(tree);
}

void CommandsTest::newAddOn()
{
    QFETCH(QStringList, args);
    QFETCH(QString, body);
    QFETCH(QString, selectFirst);
    QFETCH(QString, dumpBefore);

    FormFixture run;
    // The file name has to fit the mode: without arguments the window reads exe.xml, with -d it
    // reads dll.xml. Under the wrong name the list would start out empty.
    run.writeLaunchFile(launchXml(body.toStdString()), args.isEmpty() ? "exe.xml" : "dll.xml");
    std::vector<std::string> arguments;
    for (const QString &arg : args)
        arguments.push_back(arg.toStdString());
    TForm1 &form = run.start(arguments);
    QVERIFY(run.showActive());
    // Checks the load first, so a difference below can be put down to the command.
    QCOMPARE(QString::fromStdString(dump(run.entries())), dumpBefore);
    if (!selectFirst.isNull())
        run.click(selectFirst.toStdString());

    QTest::mouseClick(form.Button1, Qt::LeftButton);

    const std::string block = args.isEmpty() ? NewExeBlock : NewDllBlock;
    QCOMPARE(dump(run.entries()), dumpBefore.toStdString() + block);
    const Item &added = *run.entries().roots().back();
    QCOMPARE(run.selected(), &added);
    // Only the new block may be open. In the rows with six blocks this also shows that
    // Launch.Addon[1], opened to reach its Path, has been closed again.
    for (const auto &root : run.entries().roots())
        QCOMPARE(form.tree->isExpanded(form.model()->indexOf(*root)), root.get() == &added);
    // On top, as far as the tree can scroll.
    const int top = form.tree->visualRect(form.model()->indexOf(added)).top();
    // The new block is the last one and has few children, so in a long list the scroll bar reaches
    // its end before the block reaches the top. Either result is right; the next check makes sure
    // that the long lists do take the second way.
    QVERIFY(top == 0 || form.tree->verticalScrollBar()->value() == form.tree->verticalScrollBar()->maximum());
    QVERIFY(selectFirst.isNull() || top > 0);
    // The click gave the focus to the button or left it elsewhere; the command has to hand it to
    // the tree, so the arrow keys work at once.
    QCOMPARE(QApplication::focusWidget(), form.tree);
    QVERIFY(form.Button2->isVisible());
    QCOMPARE(form.Label2->text(), QString("AddOn"));
    QVERIFY(form.Label2->isVisible());
    // The block itself holds no value to edit, so its name and the delete button are shown and the
    // editors for values are hidden.
    QVERIFY(!form.Edit1->isVisible());
    QVERIFY(!form.CheckBox1->isVisible());
    QVERIFY(!form.Button3->isVisible());
    QVERIFY(run.dialogs.errors.isEmpty());
}

void CommandsTest::aTypedPathSwitchesTheNewBlockOnAndOffIsMarked_data()
{
    QTest::addColumn<std::uint32_t>("language");
    QTest::addColumn<QString>("off");
    // The marks are the words the tree shows, so each language needs its own row.
    QTest::newRow("English") << English << "off";
    QTest::newRow("German") << German << "aus";
}

// New AddOn makes a block that is switched off, and the tree says so after
// its name and to a screen reader; a Path typed or pasted into it switches
// it on, as a program picked with "->" or dropped does, and it is saved so.
void CommandsTest::aTypedPathSwitchesTheNewBlockOnAndOffIsMarked()
{
    QFETCH(std::uint32_t, language);
    QFETCH(QString, off);

    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start({}, language);
    QVERIFY(run.showActive());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const Item &added = *run.entries().roots().back();
    // A plain QModelIndex does not follow inserted or removed rows. It stays good here because the
    // rest of the test changes values only.
    const QModelIndex block = form.model()->indexOf(added);
    QCOMPARE(block.data(EntryModel::SwitchedOffRole).toString(), off);
    // The description may hold several lines; the mark has to be one of them by itself, not just
    // part of a longer sentence.
    QVERIFY(block.data(Qt::AccessibleDescriptionRole).toString().split('\n').contains(off));

    run.click("Launch.Addon[1]/Path");
    QTest::keyClicks(form.Edit1, "C:\\Tools\\typed.exe");
    QCOMPARE(run.value("Launch.Addon[1]/Disabled"), std::string("False"));
    // A block that is switched on gives no value at all, which differs from an empty string.
    QCOMPARE(block.data(EntryModel::SwitchedOffRole), QVariant());

    // Switched off by hand again, it stays off while its Path is edited.
    run.click("Launch.Addon[1]/Disabled");
    // A check box takes clicks on its square and its text, not on its whole width. Six pixels from
    // the left edge, at half height, hits the square.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(6, form.CheckBox1->height() / 2));
    QVERIFY(form.CheckBox1->isChecked());
    run.click("Launch.Addon[1]/Path");
    // The value is read after moving to another row, by which time the tick must have reached the
    // list.
    QCOMPARE(run.value("Launch.Addon[1]/Disabled"), std::string("True"));
    QCOMPARE(block.data(EntryModel::SwitchedOffRole).toString(), off);
    // The first typing filled an empty Path and switched the block on; this one lengthens a Path
    // already there and must respect the user's tick.
    QTest::keyClicks(form.Edit1, "x");
    QCOMPARE(run.value("Launch.Addon[1]/Disabled"), std::string("True"));
}

void CommandsTest::delAddOn_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("dumpAfter");

    QTest::newRow("first of two blocks")
        << QString::fromStdString(Header + addonXml("One", "a.exe") + addonXml("Two", "b.exe")) << "Launch.Addon[1]"
        << QString::fromStdString(HeaderDump + addonDump("Two", "b.exe"));
    QTest::newRow("second of two blocks")
        << QString::fromStdString(Header + addonXml("One", "a.exe") + addonXml("Two", "b.exe")) << "Launch.Addon[2]"
        << QString::fromStdString(HeaderDump + addonDump("One", "a.exe"));
    // Element names are matched without regard to case. The block also stands before Descr, so its
    // removal has to work at the start of the list.
    QTest::newRow("name in capitals") << "<LAUNCH.ADDON><Name>n</Name></LAUNCH.ADDON><Descr>d</Descr>"
                                      << "LAUNCH.ADDON" << "Descr=d\n";
    // An add-on item without children is offered the button like any other, but the command leaves
    // it in place: the dump afterwards still holds it.
    QTest::newRow("block without children") << "<Descr>d</Descr><Launch.Addon>v</Launch.Addon>" << "Launch.Addon"
                                            << "Descr=d\nLaunch.Addon=v\n";
    // The block's last child has a child of its own. The whole subtree must go, while After, the
    // next item at the top level, must stay.
    QTest::newRow("last child with children")
        << "<Descr>d</Descr><Launch.Addon><Name>n</Name><Group><Deep>x</Deep></Group></Launch.Addon><After>z</After>"
        << "Launch.Addon" << "Descr=d\nAfter=z\n";
    // Leaves an empty list, for which the test has its own checks, as there is no first item left
    // to select.
    QTest::newRow("last remaining item") << "<Launch.Addon><Name>n</Name></Launch.Addon>" << "Launch.Addon" << "";
}

void CommandsTest::delAddOn()
{
    QFETCH(QString, body);
    QFETCH(QString, item);
    QFETCH(QString, dumpAfter);

    FormFixture run;
    run.writeLaunchFile(launchXml(body.toStdString()));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    // Everything is opened so that the check for closed roots at the end shows what the command
    // did.
    form.tree->expandAll();
    run.click(item.toStdString());
    QVERIFY(form.Button2->isVisible());

    QTest::mouseClick(form.Button2, Qt::LeftButton);

    QCOMPARE(dump(run.entries()), dumpAfter.toStdString());
    // Values are kept beside the items, one for each. Removing a subtree has to take out as many
    // values as items, or later items would be paired with the wrong ones.
    QCOMPARE(run.entries().values().size(), run.entries().size());
    QVERIFY(run.dialogs.errors.isEmpty());
    QCOMPARE(QApplication::focusWidget(), form.tree);
    if (run.entries().empty()) {
        QVERIFY(!run.selected());
        // With nothing left to select, no editor may stay on show, as it would have no item to
        // write to.
        for (QWidget *hidden : std::initializer_list<QWidget *>{form.Edit1, form.CheckBox1, form.Button2,
                                                                 form.Button3, form.Label2})
            QVERIFY(!hidden->isVisible());
        return;
    }
    // After a deletion the selection goes to the first item of the list, not to the neighbour of
    // the deleted block.
    QCOMPARE(run.selected(), &run.entries().itemAt(0));
    for (const auto &root : run.entries().roots())
        QVERIFY(!form.tree->isExpanded(form.model()->indexOf(*root)));
    // A point just inside the upper left corner must hit the first row, which means that the tree
    // is scrolled to its top.
    QCOMPARE(form.tree->indexAt(QPoint(5, 2)), run.indexAt(0));
}

void CommandsTest::delAddOnWithoutSelection()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addonXml("One", "a.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Launch.Addon");
    // This empties the selection but leaves the current index where it was, so a command that went
    // by the current index would still delete the block.
    form.tree->selectionModel()->clearSelection();

    // The slot is called directly, so it runs whether or not the button can be clicked.
    form.Button2Click();

    QCOMPARE(dump(run.entries()), HeaderDump + addonDump("One", "a.exe"));
    QVERIFY(run.dialogs.errors.isEmpty());
    QVERIFY(!form.Button2->isVisible());
    QVERIFY(!form.Edit1->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.tree);
}

void CommandsTest::browse_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("item");      // the Path item
    QTest::addColumn<QString>("picked");    // below drive C: of the prefix; empty: cancelled
    QTest::addColumn<QString>("dumpAfter");  // {C:}: how the simulator names drive C:
    QTest::addColumn<QString>("chosen");

    // The block starts switched off, with a name and a Path of its own, so each of the three
    // changes that a picked file makes can be seen.
    const QString block = QString::fromStdString(Header + addonXml("Old", "C:\\old.exe"));
    // The name is the file name without its last extension: "my.tool.exe" gives "my.tool".
    // Disabled goes from True to False, and the rest of the block stays.
    QTest::newRow("my.tool.exe") << block << "Launch.Addon/Path" << "Tools/my.tool.exe"
                                 << QString::fromStdString(HeaderDump) + "Launch.Addon=\n  Disabled=False\n"
                                    "  ManualLoad=False\n  Name=my.tool\n  Path={C:}\\Tools\\my.tool.exe\n"
                                    "  CommandLine=\n  NewConsole=True\n"
                                 << "my.tool.exe";
    // A cancelled dialog changes nothing: the block stays switched off and no chosen name is
    // recorded.
    QTest::newRow("cancelled") << block << "Launch.Addon/Path" << ""
                               << QString::fromStdString(HeaderDump + addonDump("Old", "C:\\old.exe")) << "";
    QTest::newRow("name without a dot") << block << "Launch.Addon/Path" << "Tools/tool"
                                        << QString::fromStdString(HeaderDump) + "Launch.Addon=\n  Disabled=False\n"
                                           "  ManualLoad=False\n  Name=tool\n  Path={C:}\\Tools\\tool\n"
                                           "  CommandLine=\n  NewConsole=True\n"
                                        << "tool";
    // The siblings are found whatever the case of their names, and the parent need not be an
    // add-on block. The space in the folder goes into the Path without quotes.
    QTest::newRow("siblings in capitals, any parent")
        << "<Group><NAME>n</NAME><DISABLED>True</DISABLED><PATH/></Group>" << "Group/PATH" << "a b/c.d.dll"
        << "Group=\n  NAME=c.d\n  DISABLED=False\n  PATH={C:}\\a b\\c.d.dll\n" << "c.d.dll";
    // Name and Disabled are filled in where they exist but not created where they are missing.
    QTest::newRow("no Name or Disabled sibling") << "<Launch.Addon><Path/><Other>o</Other></Launch.Addon>"
                                                 << "Launch.Addon/Path" << "x.exe"
                                                 << "Launch.Addon=\n  Path={C:}\\x.exe\n  Other=o\n" << "x.exe";
    // At the top level the items beside Path belong to the list and not to a block, so Name and
    // Disabled keep their values.
    QTest::newRow("top-level Path") << "<Path>old</Path><Name>n</Name><Disabled>True</Disabled>" << "Path" << "x.exe"
                                    << "Path={C:}\\x.exe\nName=n\nDisabled=True\n" << "x.exe";
}

void CommandsTest::browse()
{
    QFETCH(QString, body);
    QFETCH(QString, item);
    QFETCH(QString, picked);
    QFETCH(QString, dumpAfter);
    QFETCH(QString, chosen);

    FormFixture run;
    run.writeLaunchFile(launchXml(body.toStdString()));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    // The Path rows lie inside their parents and can be clicked only once those are open.
    form.tree->expandAll();
    const std::string path = item.toStdString();
    run.click(path);
    QVERIFY(form.Button3->isVisible());
    const std::filesystem::path host = run.driveC() / picked.toStdString();
    run.dialogs.openResults.push_back(picked.isEmpty() ? ScriptedDialogs::cancel()
                                                       : ScriptedDialogs::accept(nativePath(host)));

    QTest::mouseClick(form.Button3, Qt::LeftButton);

    QCOMPARE(run.dialogs.openRequests.size(), 1);
    const Dialogs::OpenRequest request = run.dialogs.openRequests.constFirst();
    QCOMPARE(request.filters, (QStringList{"exe-Files (*.exe)", "dll-Files (*.dll)"}));
    // Filters are counted from 1, so this is the exe filter.
    QCOMPARE(request.filterIndex, 1);
    QCOMPARE(std::filesystem::path(request.folder.toStdString()), run.companionsFolder());

    // The name of drive C: depends on the fixture, so the rows hold {C:} and it is filled in here.
    QCOMPARE(QString::fromStdString(dump(run.entries())),
             dumpAfter.replace("{C:}", QString::fromStdString(run.driveCText())));
    QCOMPARE(QString::fromStdString(form.chosenFileName()), chosen);
    // The edit field has to show the new value at once, as the selection has not moved and nothing
    // else would refresh it.
    if (!picked.isEmpty())
        QCOMPARE(form.Edit1->text(), QString::fromStdString(run.value(path)));
    QVERIFY(!form.Button2->isVisible());
    QVERIFY(!form.Label2->isVisible());
    QVERIFY(!form.CheckBox1->isVisible());
    QVERIFY(form.Button3->isVisible());
    // Name and Disabled were changed as well, but the selection must stay on the Path item.
    QCOMPARE(run.selected(), &run.item(path));
    QVERIFY(run.dialogs.errors.isEmpty());

    // The next browse starts in the folder of the file picked, while it exists.
    run.dialogs.openResults.push_back(ScriptedDialogs::cancel());
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QCOMPARE(run.dialogs.openRequests.size(), 2);
    // For "Tools/my.tool.exe" the folder to expect is Tools, if the fixture's drive has it.
    // Otherwise, and after a cancelled first dialog, the browse starts in the default folder
    // again.
    const bool inPickedFolder = !picked.isEmpty() && std::filesystem::is_directory(host.parent_path());
    QCOMPARE(std::filesystem::path(run.dialogs.openRequests.last().folder.toStdString()),
             inPickedFolder ? host.parent_path() : run.companionsFolder());
}

void CommandsTest::browseKeepsTheFilter_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("chosenFilters");  // per use; 0 cancels
    QTest::addColumn<QList<int>>("offeredFilters");

    // The first dialog offers 1. Accepting with 2 makes the second offer 2, the cancelled one
    // leaves it at 2 for the third, and accepting there with 1 brings the fourth back to 1. The
    // last choice is seen by no further dialog.
    QTest::newRow("exe: kept after accepting") << QStringList{} << QList<int>{2, 0, 1, 2} << QList<int>{1, 2, 2, 1};
    // In dll mode a choice of 1 is not remembered: the second dialog offers 2 again.
    QTest::newRow("dll: always dll-Files") << QStringList{"-d"} << QList<int>{1, 1} << QList<int>{2, 2};
}

void CommandsTest::browseKeepsTheFilter()
{
    QFETCH(QStringList, args);
    QFETCH(QList<int>, chosenFilters);
    QFETCH(QList<int>, offeredFilters);

    FormFixture run;
    run.writeLaunchFile(launchXml("<Launch.Addon><Path/></Launch.Addon>"), args.isEmpty() ? "exe.xml" : "dll.xml");
    TForm1 &form = run.start(args.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{"-d"});
    QVERIFY(run.showActive());
    form.tree->expandAll();
    run.click("Launch.Addon/Path");
    // All dialogs are opened from the same window and the same row, so the filter can only have
    // been carried over by the window.
    for (const int filter : chosenFilters) {
        // A cancelled dialog reports a filter of its own, which counts for nothing.
        run.dialogs.openResults.push_back(filter == 0 ? Dialogs::OpenResult{false, QString(), 2}
                                                      : ScriptedDialogs::accept(nativePath(run.driveC() / "x.dll"), filter));
        QTest::mouseClick(form.Button3, Qt::LeftButton);
    }
    // The offers are read from the recorded requests, which hold what the window asked for and not
    // what was chosen.
    QList<int> offered;
    for (const Dialogs::OpenRequest &request : run.dialogs.openRequests)
        offered.append(request.filterIndex);
    QCOMPARE(offered, offeredFilters);
}

void CommandsTest::browseRefusesWhatTheSimulatorCannotReach_data()
{
    QTest::addColumn<quint32>("langId");
    QTest::addColumn<QString>("picked");  // below the run's temporary folder, or absolute
    QTest::addColumn<QString>("refusal");  // how the message starts

    // The prefix has drive C: only; no Z: leads to the rest of the host.
    QTest::newRow("outside every drive") << quint32(English) << "elsewhere/tool.exe"
                                         << "The simulator could not reach ";
    // Only the start of the sentence is given, since the path of the file follows it and changes
    // from run to run.
    QTest::newRow("outside every drive, German") << quint32(German) << "elsewhere/tool.exe"
                                                 << "Der Simulator könnte ";
    // Lying inside the prefix is not enough: the file has to be below a folder that a drive letter
    // leads to.
    QTest::newRow("the prefix beside drive_c") << quint32(English) << "prefix/tool.exe"
                                               << "The simulator could not reach ";
    QTest::newRow("the host's root, no Z:") << quint32(English) << "/usr/bin/tool.exe"
                                            << "The simulator could not reach ";
}

void CommandsTest::browseRefusesWhatTheSimulatorCannotReach()
{
    QFETCH(quint32, langId);
    QFETCH(QString, picked);
    QFETCH(QString, refusal);
#ifdef _WIN32
    // The refusal depends on the drive mapping of a prefix, which Windows does not have.
    QSKIP("Windows reaches every file it has: no drive mapping to fall outside of");
#endif

    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addonXml("Old", "C:\\old.exe")));
    TForm1 &form = run.start({}, langId);
    QVERIFY(run.showActive());
    run.click("Launch.Addon/Path");
    const std::string before = dump(run.entries());
    // Relative rows are placed beside the prefix. "prefix/tool.exe" therefore ends up inside it
    // only as long as the fixture calls that folder "prefix".
    const std::filesystem::path host = picked.startsWith('/') ? std::filesystem::path(picked.toStdString())
                                                               : run.prefix().parent_path() / picked.toStdString();
    run.dialogs.openResults.push_back(ScriptedDialogs::accept(nativePath(host)));

    QTest::mouseClick(form.Button3, Qt::LeftButton);

    QCOMPARE(run.dialogs.messages.size(), 1);
    const QString message = run.dialogs.messages.constFirst().text;
    // The message has to name the refused file in the form the file dialog gave it, and below also
    // the prefix, so the user can see which of the two to change.
    QVERIFY2(message.startsWith(refusal + nativePath(host)), qPrintable(message));
    QVERIFY2(message.contains(nativePath(run.prefix())), qPrintable(message));
    // Nothing taken: the value, the block and the chosen name stay.
    QCOMPARE(form.Edit1->text(), QString("C:\\old.exe"));
    QCOMPARE(dump(run.entries()), before);
    // A refused file must not count as chosen either, or its name would show up although the Path
    // was never taken over.
    QCOMPARE(form.chosenFileName(), std::string());
    // The tree reads the block's name through this role, so the model is checked as well as the
    // list.
    QCOMPARE(run.indexAt("Launch.Addon").data(EntryModel::AddonNameRole).toString(), QString("Old"));
    QVERIFY(run.dialogs.errors.isEmpty());
}

void CommandsTest::clearStructureAfterLoad()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addonXml("One", "a.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Launch.Addon");

    QTest::mouseClick(form.Button5, Qt::LeftButton);

    const std::string loadedName = run.windowsLaunchFile();
    // The check below cuts the name at 80 characters. With a shorter path it would pass without
    // showing any cut, so the fixture's path must be longer.
    QVERIFY(loadedName.size() > 80);
    // Clearing leaves the four header items alone. Filename held "exe.xml" before and now holds
    // the first 80 characters of the full path; the add-on block is gone.
    QCOMPARE(dump(run.entries()), "Descr=Launch\nFilename=" + loadedName.substr(0, 80)
                                      + "\nDisabled=False\nLaunch.ManualLoad=False\n");
    QCOMPARE(run.selected(), &run.item("Descr"));
    QVERIFY(form.Edit1->isVisible());
    // Shows the value of the new first item, so the editor is no longer tied to the deleted block.
    QCOMPARE(form.Edit1->text(), QString("Launch"));
    QVERIFY(!form.Button2->isVisible());
    QVERIFY(!form.Label2->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.tree);
}

void CommandsTest::tickIsStoredBeforeTheCommand_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("afterwards");  // the header's Launch.ManualLoad after the command

    // The header item is still there after New AddOn, so the tick the user made must be found in
    // it.
    QTest::newRow("New AddOn keeps the stored tick") << "Button1" << "True";
    // Stored after the clear, the tick would land on the new header's item.
    QTest::newRow("Clear Structure starts afresh") << "Button5" << "False";
}

void CommandsTest::tickIsStoredBeforeTheCommand()
{
    QFETCH(QString, button);
    QFETCH(QString, afterwards);

    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Launch.ManualLoad");
    // The tick is set in the check box and no other row is selected afterwards, so storing it is
    // left to the command that follows.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(6, form.CheckBox1->height() / 2));
    QVERIFY(form.CheckBox1->isChecked());

    // The rows name the buttons by their object names, which findChild() looks up.
    QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);

    QCOMPARE(QString::fromStdString(run.value("Launch.ManualLoad")), afterwards);
    QVERIFY(run.dialogs.errors.isEmpty());
}

void CommandsTest::closeAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    // A saved list and a closed window are separate results: No closes without saving, and a
    // failed save does neither.
    QTest::newRow("Yes") << int(Dialogs::Answer::Yes) << false << true << true;
    QTest::newRow("No") << int(Dialogs::Answer::No) << false << true << false;
    QTest::newRow("Cancel") << int(Dialogs::Answer::Cancel) << false << false << false;
    QTest::newRow("Yes, file read-only") << int(Dialogs::Answer::Yes) << true << false << false;
}

void CommandsTest::closeAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    FormFixture run;
    // The exact text is kept, so the unsaved cases can be checked for a file without a single
    // changed byte.
    const std::string original = launchXml(Header);
    run.writeLaunchFile(original);
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Descr");
    QTest::mouseClick(form.Edit1, Qt::LeftButton);
    // The click may put the cursor anywhere in the text; End moves it behind "Launch" before the
    // "!" is typed.
    QTest::keyClick(form.Edit1, Qt::Key_End);
    QTest::keyClicks(form.Edit1, "!");
    const std::string before = dump(run.entries());
    QCOMPARE(run.value("Descr"), std::string("Launch!"));
    const std::filesystem::path file = form.state().launchFile;
    // Taking away the right to write makes the save fail after the user has said Yes, which is the
    // case where closing anyway would lose the edits.
    if (saveFails)
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);

    run.dialogs.answers.push_back(static_cast<Dialogs::Answer>(answer));
    QTest::mouseClick(form.Button4, Qt::LeftButton);

    QCOMPARE(run.dialogs.questions, QStringList{"Save tree items to exe.xml file?"});
    QCOMPARE(form.isVisible(), !closed);
    // The failure has to be reported, and just once; the other rows may report nothing.
    QCOMPARE(run.dialogs.errors.size(), saveFails ? 1 : 0);
    if (saveFails)
        QVERIFY(run.dialogs.errors.constFirst().text.contains("exe.xml"));
    const std::string bytes = readFile(file);
    // The searched text includes the line end, so a saved file must also have been written with
    // Windows line ends.
    QCOMPARE(bytes.find("<Descr>Launch!</Descr>\r\n") != std::string::npos, saved);
    if (!saved)
        QCOMPARE(bytes, original);
    // Whatever the answer, the list in memory stays as edited, so after a refused or failed save
    // the user can try again.
    QCOMPARE(dump(run.entries()), before);
}

void CommandsTest::everyCloseRequestAsks_data()
{
    QTest::addColumn<QString>("request");
    // These are the separate ways by which a window can be asked to close. Each must lead to the
    // same single question.
    QTest::newRow("Exit button") << "exit";
    QTest::newRow("frame, system menu or close key") << "window system";
    QTest::newRow("close()") << "close";
    QTest::newRow("session ends") << "session";
}

void CommandsTest::everyCloseRequestAsks()
{
    QFETCH(QString, request);

    FormFixture run;
    // No file is written first, so the check at the end can show that a cancelled question creates
    // none. Starting with -d in German makes the question name dll.xml in that language.
    TForm1 &form = run.start({"-d"}, German);
    QVERIFY(run.showActive());
    run.dialogs.answers.push_back(Dialogs::Answer::Cancel);

    if (request == "exit") {
        QTest::mouseClick(form.Button4, Qt::LeftButton);
    } else if (request == "window system") {
        // As the frame's close box, the system menu and the close key do.
        QVERIFY(!form.windowHandle()->close());
    } else if (request == "close") {
        QVERIFY(!form.close());
    } else {
        // True gives leave to ask, and Cancel then holds the session up. The call with false
        // answers yes without a question, which the count of one question below confirms.
        QVERIFY(!form.sessionMayEnd(true));
        // Without leave to ask, the session is not held up.
        QVERIFY(form.sessionMayEnd(false));
    }

    QCOMPARE(run.dialogs.questions, QStringList{"Struktur in Datei dll.xml speichern?"});
    QVERIFY(form.isVisible());
    QVERIFY(!std::filesystem::exists(form.state().launchFile));
    QVERIFY(run.dialogs.errors.isEmpty());
}

void CommandsTest::tickIsStoredBeforeTheQuestion()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Disabled");
    // The box is ticked with the keyboard this time, and the close request comes from the window
    // system, so no button takes the focus in between.
    form.CheckBox1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.CheckBox1, Qt::Key_Space);
    QVERIFY(form.CheckBox1->isChecked());

    std::string atQuestion;
    // Reads the value at the moment the question appears. Read after the close request, it could
    // not show whether the tick was stored before the question or after it.
    run.dialogs.duringQuestion = [&] { atQuestion = run.value("Disabled"); };
    run.dialogs.answers.push_back(Dialogs::Answer::Cancel);
    // As the frame's close box, the system menu and the close key do.
    QVERIFY(!form.windowHandle()->close());

    QCOMPARE(atQuestion, std::string("True"));
    QVERIFY(form.isVisible());
}

void CommandsTest::sessionAnswerCoversItsOwnQuit()
{
    FormFixture run;
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    // No lets the session end without saving, and the window remembers that this list has been
    // answered for.
    run.dialogs.answers.push_back(Dialogs::Answer::No);
    QVERIFY(form.sessionMayEnd(true));
    QCOMPARE(run.dialogs.questions.size(), 1);

    // A change after the answer is asked about again.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    run.dialogs.answers.push_back(Dialogs::Answer::Cancel);
    QVERIFY(!form.close());
    QCOMPARE(run.dialogs.questions.size(), 2);

    // Answered for the list as it is, the session's own close asks nothing.
    run.dialogs.answers.push_back(Dialogs::Answer::No);
    QVERIFY(form.sessionMayEnd(true));
    // No answer is queued for this close, and the count stays at three: one for the first session
    // request, one for the changed list, one for the second session request.
    QVERIFY(form.close());
    QCOMPARE(run.dialogs.questions.size(), 3);
}

void CommandsTest::questionBox_data()
{
    // Either a way of pressing a key or closing the frame, or else the object name of the button
    // to click.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");

    // Enter, Escape and the frame's close button all lead to Cancel, so leaving the box without a
    // clear choice neither saves nor discards.
    QTest::newRow("Enter") << "enter" << int(Dialogs::Answer::Cancel);
    QTest::newRow("Escape") << "escape" << int(Dialogs::Answer::Cancel);
    QTest::newRow("close button") << "close" << int(Dialogs::Answer::Cancel);
    QTest::newRow("Yes") << "yes" << int(Dialogs::Answer::Yes);
    QTest::newRow("No") << "no" << int(Dialogs::Answer::No);
    QTest::newRow("Cancel") << "cancel" << int(Dialogs::Answer::Cancel);
    // The letter keys as in Windows message boxes, without Alt.
    QTest::newRow("key Y") << "key y" << int(Dialogs::Answer::Yes);
    QTest::newRow("key N") << "key n" << int(Dialogs::Answer::No);
    QTest::newRow("key Shift+N") << "key N" << int(Dialogs::Answer::No);
}

void CommandsTest::questionBox()
{
    QFETCH(QString, action);
    QFETCH(int, answer);

    QuestionBox box(nullptr, "Save tree items to exe.xml file?");
    box.show();
    // Keys are sent to the focused widget, which exists only once the box is active.
    QApplication::setActiveWindow(&box);
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QVERIFY(box.cancel->hasFocus());
    // Focus and default are checked apart: Enter goes to the focused button, and the default one
    // is what the user sees marked.
    QVERIFY(box.cancel->isDefault());
    // Qt's standard button boxes follow each platform's own order, so the order Yes, No, Cancel
    // from left to right is checked here.
    QVERIFY(box.yes->x() < box.no->x());
    QVERIFY(box.no->x() < box.cancel->x());
    QCOMPARE(box.findChild<QLabel *>("text")->text(), QString("Save tree items to exe.xml file?"));

    if (action == "enter")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (action == "escape")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (action == "close")
        QVERIFY(box.windowHandle()->close());
    else if (action.startsWith("key "))
        QTest::keyClick(QApplication::focusWidget(), action.back().toLatin1(),
                        action.back().isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    else
        QTest::mouseClick(box.findChild<QPushButton *>(action), Qt::LeftButton);

    QVERIFY(!box.isVisible());
    // The box keeps its answer after closing, so it can still be read once the box is hidden.
    QCOMPARE(int(box.answer()), answer);
}

void CommandsTest::logoOpensTheMakersPage()
{
    FormFixture run;
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    const std::string before = dump(run.entries());
    // The hand cursor is the sign that the picture can be clicked.
    QCOMPARE(form.Image1->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(form.Image1, Qt::LeftButton);

    // The address goes to the scripted dialogs, so no browser starts. Comparing the whole list
    // also rules out a second opening by the same click.
    QCOMPARE(run.dialogs.urls, QList<QUrl>{QUrl(QString::fromStdString(std::string(makerUrl())))});
    QCOMPARE(dump(run.entries()), before);
    QVERIFY(form.isVisible());
}

// Goes through a whole session in one window: a new block, a picked program, a tick and the save
// on exit. The single steps have their own tests; this one shows that their results end up
// together in the file.
void CommandsTest::endToEnd()
{
    FormFixture run;
    // The macro is a string literal that joins with the file name behind it, so it must name the
    // folder without a slash at its end.
    run.writeLaunchFile(readFile(PELLUGO_WINDOW_TEST_DATA "/header-only.xml"));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    run.click("Launch.Addon/Path");
    run.dialogs.openResults.push_back(
        ScriptedDialogs::accept(nativePath(run.driveC() / "Tools" / "my.tool.exe")));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    // Leaves the Path row after the browse; the picked values must already be in the list by then.
    run.click("Launch.Addon/ManualLoad");
    // The tick is the last thing done before Exit, so it is saved only if closing stores it first.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(6, form.CheckBox1->height() / 2));
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    QTest::mouseClick(form.Button4, Qt::LeftButton);

    QVERIFY(!form.isVisible());
    QVERIFY(run.dialogs.errors.isEmpty());
    // The expected file names drive C: plainly. Only the start of the Path is changed to the
    // fixture's name for the drive; the rest has to match as it is.
    const QString expected = QString::fromStdString(readFile(PELLUGO_WINDOW_TEST_DATA "/header-and-my-tool.xml"))
                                 .replace("<Path>C:\\", QString::fromStdString("<Path>" + run.driveCText() + "\\"));
    // The whole text is compared, so element order, indentation and line ends count as well as the
    // values.
    QCOMPARE(QString::fromStdString(readFile(form.state().launchFile)), expected);
}

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
