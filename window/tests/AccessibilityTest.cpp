// The window without a mouse: what a screen reader reads of the tree's rows
// and of every control, the Tab order, the keys and mnemonics that do what
// the buttons do, and a selection and focus that stay visible.

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWhatsThis>

#include "startup/Texts.h"
#include "window/Contrast.h"
#include "window/Picture.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// Exercises the editor's window through what Qt's accessibility interface, the focus and key
// events show of it. The window tests build a FormFixture, start the form from a small launch
// list, make it the active window, select an item by its path and then compare names, focus,
// entries or recorded dialog calls. The helpers below build that list and read the accessible
// texts. Two further tests check the contrast arithmetic, and the last one also applies it to the
// palette of a running tree. Several counts rest on this header having exactly four items, so
// adding one here shifts them.
const std::string Header = "<Descr>Launch</Descr><Filename>exe.xml</Filename><Disabled>False</Disabled>"
                           "<Launch.ManualLoad>False</Launch.ManualLoad>";

// Builds one add-on block. An empty name leaves the Name element out altogether, which is how the
// tests get a block without a name. The texts go into the XML unescaped, so callers must not pass
// characters such as & or <.
std::string addon(const std::string &name, const std::string &path)
{
    const std::string named = name.empty() ? std::string() : "<Name>" + name + "</Name>";
    return "<Launch.Addon>" + named + "<Disabled>False</Disabled><Path>" + path + "</Path></Launch.Addon>";
}

// Gives an empty string when Qt has no accessible interface for the object, so a comparison with
// an expected name fails in the test instead of crashing it.
QString accessibleText(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QString();
}

// The name and description a screen reader reads for each shown row of the
// tree, by the row's name on screen.
QMap<QString, QStringList> rowsAsRead(TForm1 &form)
{
    // Rows with the same name share one key, and their texts are appended in the tree's order:
    // with two add-on blocks, constFirst() is the upper one and constLast() the lower.
    QMap<QString, QStringList> rows;
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(form.tree);
    // Rows under a collapsed block are not among the tree's accessible children, so a test that
    // wants a block's items must expand the tree first.
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *cell = tree->child(i);
        const QString name = cell->text(QAccessible::Name);
        // The key is the part of the name before the first colon: "Launch.Addon: Weather Engine"
        // is filed under "Launch.Addon", while "Path" has no colon and is its own key. Only the
        // name is cut, so the colon in a value such as C:\b.exe does no harm.
        rows[name.section(QLatin1Char(':'), 0, 0)].append(name + " | " + cell->text(QAccessible::Description));
    }
    return rows;
}

// Gives the widget the focus before the key, since the tests that use it also check where the
// focus is afterwards or which control's help appears.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    widget->setFocus();
    QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
}

} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data fills the table for the test of
// the same name, which then runs once for each row. The window tests make their own fixture, so no
// list or selection carries over from one to the next.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The tests open and close one window after another in a single application; closing the
        // last one open must not ask that application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        // No screen reader runs during the tests, so accessibility is switched on by hand.
        QAccessible::setActive(true);
    }

    void rowsAreReadWithTheirAddonAndValue();
    void controlsNameTheSelection_data();
    void controlsNameTheSelection();
    void everyShownControlIsNamedAndNoHiddenOneIsRead();
    void shiftF1ShowsTheHint();
    void logoIsALinkForTheKeyboard();
    void tabOrderFollowsTheLayout_data();
    void tabOrderFollowsTheLayout();
    void insertAndDeleteInTheTree();
    void mnemonics_data();
    void mnemonics();
    void firstArrowChoosesTheFramedItem();
    void selectionStaysShownInTheValueField();
    void contrastRatio_data();
    void contrastRatio();
    void treeColoursAreLegible();
};

// Reads the rows twice, before and after a rename, to show that a block's accessible name follows
// its Name item while that is being edited, without a save or a new selection.
void AccessibilityTest::rowsAreReadWithTheirAddonAndValue()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx\\engine.exe") + addon("", "C:\\b.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    // The Path and Name rows compared below are read only while their blocks are open.
    form.tree->expandAll();

    QMap<QString, QStringList> rows = rowsAsRead(form);
    QCOMPARE(rows.value("Launch.Addon").size(), 2);
    QVERIFY2(rows.value("Launch.Addon").constFirst().startsWith("Launch.Addon: Weather Engine | "),
             qPrintable(rows.value("Launch.Addon").join('\n')));
    // A block without a name is read as shown.
    QVERIFY(rows.value("Launch.Addon").constLast().startsWith("Launch.Addon | "));
    // Both blocks have a Path row, so the list under that key holds two entries, in the order of
    // the blocks.
    QCOMPARE(rows.value("Path"), (QStringList{"Path | C:\\wx\\engine.exe", "Path | C:\\b.exe"}));
    QCOMPARE(rows.value("Descr"), QStringList{"Descr | Launch"});

    // Renamed in the value field, the block is read with its new name.
    run.click("Launch.Addon[1]/Name");
    form.Edit1->setText("Cloud Painter");
    // rowsAsRead returns copied strings, so the rows must be read again to see the new name.
    rows = rowsAsRead(form);
    QVERIFY(rows.value("Launch.Addon").constFirst().startsWith("Launch.Addon: Cloud Painter | "));
    QVERIFY(rows.value("Name").contains("Name | Cloud Painter"));
}

// The rows cover an item with a text value, one with a check box, a whole block, a block without a
// name, and a header item, which belongs to no add-on and so is read by its bare name.
void AccessibilityTest::controlsNameTheSelection_data()
{
    QTest::addColumn<uint>("langId");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("valueName");  // empty: no value field shows
    QTest::addColumn<QString>("deleteName");

    QTest::newRow("path") << uint(English) << "Launch.Addon[1]/Path" << "Path of Weather Engine"
                          << "Delete add-on Weather Engine";
    QTest::newRow("check box, German") << uint(German) << "Launch.Addon[1]/Disabled" << "Disabled von Weather Engine"
                                       << "AddOn Weather Engine löschen";
    QTest::newRow("block") << uint(English) << "Launch.Addon[1]" << "" << "Delete add-on Weather Engine";
    QTest::newRow("block without a name") << uint(English) << "Launch.Addon[2]" << ""
                                          << "Delete the add-on without a name";
    QTest::newRow("item of a block without a name") << uint(English) << "Launch.Addon[2]/Path"
                                                    << "Path of an add-on without a name"
                                                    << "Delete the add-on without a name";
    QTest::newRow("header item") << uint(English) << "Filename" << "Filename" << "Del AddOn";
}

// Checks that the value control and the delete button are named after the selected item, in the
// language of the row.
void AccessibilityTest::controlsNameTheSelection()
{
    QFETCH(uint, langId);
    QFETCH(QString, item);
    QFETCH(QString, valueName);
    QFETCH(QString, deleteName);

    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe") + addon("", "C:\\b.exe")));
    TForm1 &form = run.start({}, langId);
    QVERIFY(run.showActive());
    // Another item is selected first, so that for most rows the names have to change with the
    // selection rather than merely be right after the first click.
    run.click("Launch.Addon[2]/Path");
    run.click(item.toStdString());

    // At most one of the two value controls shows. When the check box is hidden, Edit1 stands for
    // both, and for a block it must be hidden too, which the empty valueName says.
    QWidget *value = form.CheckBox1->isVisible() ? static_cast<QWidget *>(form.CheckBox1) : form.Edit1;
    QCOMPARE(value->isVisible(), !valueName.isEmpty());
    if (value->isVisible()) {
        QCOMPARE(accessibleText(value, QAccessible::Name), valueName);
        QVERIFY(!accessibleText(value, QAccessible::Description).isEmpty());
    }
    // The button's name is compared for every row, even where the button is hidden, as it is for a
    // Path item: the name is kept up to date all the same.
    QCOMPARE(accessibleText(form.Button2, QAccessible::Name), deleteName);
}

// Checks both directions: the controls shown for a Path item have a name and a description, and
// the window's accessible children leave out the hidden ones.
void AccessibilityTest::everyShownControlIsNamedAndNoHiddenOneIsRead()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Launch.Addon/Path");

    const struct {
        QWidget *control;
        QString name;
        QString description;  // how it starts
    } controls[] = {
        {form.tree, "Entries of the list", "Insert adds a new add-on, Delete deletes"},
        {form.Edit1, "Path of Weather Engine", ""},
        {form.Button3, "Browse…", "Opens a window to search the addon"},
        {form.Button1, "New AddOn", "Adds entries for a new addon"},
        {form.Button4, "Exit", "Closes the program"},
        {form.Button5, "Clear Structure", "Clears the structure"},
        {form.Image1, "Link: " + QString::fromStdString(std::string(makerUrl())), "© The Pellugo developers\n"},
    };
    for (const auto &row : controls) {
        QVERIFY(row.control->isVisible());
        QCOMPARE(accessibleText(row.control, QAccessible::Name), row.name);
        const QString description = accessibleText(row.control, QAccessible::Description);
        // The row for Edit1 gives an empty beginning, which every text starts with; for it only
        // the check that the description is not empty counts.
        QVERIFY2(!description.isEmpty() && description.startsWith(row.description), qPrintable(description));
        // The same hint for a keyboard user, with Shift+F1.
        QCOMPARE(row.control->whatsThis(), description);
    }
    // The hint beside the list, otherwise a tooltip only, is told with the tree.
    QVERIFY(accessibleText(form.tree, QAccessible::Description).contains("Add the start option -d"));

    // A hidden control is nothing a screen reader should find; Edit2 never shows.
    const auto read = [&] {
        // The walk starts from the window's interface each time it is called, because the set of
        // children changes with the selection.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
        QStringList names;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface *child = window->child(i);
            // Found again at its place, or the walk goes astray.
            names.append(window->indexOfChild(child) == i ? child->object()->objectName() : QStringLiteral("?"));
        }
        return names;
    };
    // The list is compared whole and in order. Button2, CheckBox1 and Edit2 are absent because a
    // Path item is selected; a control added to the window has to be added here if it is shown.
    QCOMPARE(read(), (QStringList{"Label1", "Image1", "Label3", "tree", "Edit1", "Button1", "Button3", "Button4",
                                  "Button5"}));
    // A Disabled item swaps the edit box for the check box, so the accessible children must change
    // with it.
    run.click("Launch.Addon/Disabled");
    QVERIFY(read().contains("CheckBox1") && !read().contains("Edit1") && !read().contains("Edit2"));
}

// The hints that are tooltips for the mouse, shown for the focused control
// or the tree's current row.
void AccessibilityTest::shiftF1ShowsTheHint()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Launch.Addon/Path");
    // Qt shows the help text in a top-level widget of its internal class QWhatsThat. That class is
    // not public, so it can be recognised only by its name.
    const auto hintShown = [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->inherits("QWhatsThat"))
                return true;
        }
        return false;
    };

    // In the tree, the row's own help: not the tree's hint.
    form.tree->setWhatsThis({});
    // The tree's own hint has been emptied just before, so a popup for the tree can only come from
    // its current row.
    for (QWidget *control : {static_cast<QWidget *>(form.tree), static_cast<QWidget *>(form.Edit1),
                             static_cast<QWidget *>(form.Button1)}) {
        pressKey(control, Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY2(hintShown(), qPrintable(control->objectName()));
        QWhatsThis::hideText();
        // The popup may go only after some event handling, so its end is waited for; otherwise the
        // next control could pass on the popup of the one before.
        QTRY_VERIFY(!hintShown());
    }
    // Shift+F1 also went to the edit box, and the selected Path must come through unchanged.
    QCOMPARE(run.value("Launch.Addon/Path"), std::string("C:\\wx.exe"));
}

// Return, Space and the accessible press action must each open the address once. The dialogs of
// the fixture record it, so the count goes from two after the keys to three after the action.
void AccessibilityTest::logoIsALinkForTheKeyboard()
{
    FormFixture run;
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    const QUrl maker(QString::fromStdString(std::string(makerUrl())));

    for (const int key : {Qt::Key_Return, Qt::Key_Space}) {
        pressKey(form.Image1, key);
        QCOMPARE(QApplication::focusWidget(), form.Image1);
    }
    QCOMPARE(run.dialogs.urls, (QList<QUrl>{maker, maker}));

    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(form.Image1);
    QCOMPARE(link->role(), QAccessible::Link);
    QVERIFY(link->state().focusable);
    // This is the route assistive software takes to activate a link, without a key or mouse event.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(run.dialogs.urls.size(), 3);
}

// Each row lists the focus stops that follow the tree for one kind of item, ending with the tree.
// They differ at the start: edit box and browse button for a Path, check box for Disabled, delete
// button for a block.
void AccessibilityTest::tabOrderFollowsTheLayout_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("order");  // after the tree, round to it

    QTest::newRow("path") << "Launch.Addon/Path"
                          << QStringList{"Edit1", "Button3", "Button5", "Button1", "Button4", "Image1", "tree"};
    QTest::newRow("check box") << "Launch.Addon/Disabled"
                               << QStringList{"CheckBox1", "Button5", "Button1", "Button4", "Image1", "tree"};
    QTest::newRow("block") << "Launch.Addon"
                           << QStringList{"Button2", "Button5", "Button1", "Button4", "Image1", "tree"};
}

void AccessibilityTest::tabOrderFollowsTheLayout()
{
    QFETCH(QString, item);
    QFETCH(QStringList, order);

    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe")));
    run.start();
    QVERIFY(run.showActive());
    run.click(item.toStdString());

    QStringList forwards;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // Every key goes to the widget that holds the focus at that moment, so the loop follows
        // the real chain of focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forwards.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(forwards, order);
    QStringList backwards;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Prepending turns the backward walk round. From the tree it meets Image1 first and the
        // tree last, so the result begins with the tree and ends with Image1: the forward order
        // with its last stop moved to the front.
        backwards.prepend(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(backwards, QStringList{"tree"} + order.mid(0, order.size() - 1));
}

// Checks that Insert and Delete act on blocks only while the tree has the focus and, for Delete,
// only while a block itself is selected.
void AccessibilityTest::insertAndDeleteInTheTree()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    // Counts all top-level entries, header items included: four of those and one block make 5, so
    // Insert must give 6 and Delete bring it back to 5.
    const std::size_t blocks = run.entries().roots().size();

    // Insert as New AddOn: a block added, selected, the focus in the tree.
    pressKey(form.tree, Qt::Key_Insert);
    QCOMPARE(run.entries().roots().size(), blocks + 1);
    QCOMPARE(run.selected(), run.entries().roots().back().get());
    QCOMPARE(QApplication::focusWidget(), form.tree);

    // Delete takes the selected block only; on another item it does nothing,
    // as Del AddOn is not there to press.
    pressKey(form.tree, Qt::Key_Delete);
    QCOMPARE(run.entries().roots().size(), blocks);
    run.click("Launch.Addon/Path");
    // The whole tree is compared as text, since Delete on a Path could change something inside the
    // block that the count of top-level entries would not show.
    const std::string before = dump(run.entries());
    pressKey(form.tree, Qt::Key_Delete);
    QCOMPARE(dump(run.entries()), before);
    QCOMPARE(run.selected(), &run.item("Launch.Addon/Path"));

    // In the value field Delete deletes text.
    run.click("Launch.Addon");
    form.Edit1->setText("xy");
    form.Edit1->setFocus();
    // With the cursor before the "x", Delete leaves "y", which is stored as the block's value; the
    // number of top-level entries stays as it was.
    form.Edit1->setCursorPosition(0);
    QTest::keyClick(form.Edit1, Qt::Key_Delete);
    QCOMPARE(run.value("Launch.Addon"), std::string("y"));
    QCOMPARE(run.entries().roots().size(), blocks);
    QVERIFY(run.dialogs.errors.isEmpty());
}

void AccessibilityTest::mnemonics_data()
{
    QTest::addColumn<uint>("langId");
    // The position in the string is the command, so both languages run the same steps: alt(1) is
    // Del AddOn, D in English and L in German.
    QTest::addColumn<QString>("keys");  // New AddOn, Del AddOn, Browse, Clear Structure, Exit

    QTest::newRow("English") << uint(English) << "NDBCX";
    QTest::newRow("German") << uint(German) << "NLDSE";
}

// Runs the five commands in one sequence, in which later counts build on earlier steps: 5
// top-level entries become 6 with New AddOn, 5 again with Del AddOn, and 4 with Clear Structure,
// as many as the header has items.
void AccessibilityTest::mnemonics()
{
    QFETCH(uint, langId);
    QFETCH(QString, keys);
    // Sends the letter to whatever has the focus, because the focus moves between the steps, for
    // example into the tree after New AddOn.
    const auto alt = [&](qsizetype which) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(keys.at(which).unicode()),
                        Qt::AltModifier);
    };

    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe")));
    TForm1 &form = run.start({}, langId);
    QVERIFY(run.showActive());
    run.click("Launch.Addon/Path");
    form.Edit1->setFocus();
    // The letters go to the window that holds the focus: under Wine the
    // window may take a moment to hold it again after the click.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.Edit1));

    alt(0);  // from the value field
    QTRY_COMPARE(run.entries().roots().size(), std::size_t(6));
    QCOMPARE(run.selected(), run.entries().roots().back().get());
    alt(1);
    QTRY_COMPARE(run.entries().roots().size(), std::size_t(5));

    run.click("Launch.Addon/Path");
    // The answer for the browse dialog is queued before the key that opens it.
    run.dialogs.openResults.push_back({});
    alt(2);
    QTRY_COMPARE(run.dialogs.openRequests.size(), 1);
    // Browse is hidden with the Path: its letter does nothing then.
    run.click("Descr");
    alt(2);
    // That nothing happens cannot be polled for: the count is already 1 and would pass at once.
    // The fixed wait gives a wrongly opened dialog time to be recorded.
    QTest::qWait(300);
    QCOMPARE(run.dialogs.openRequests.size(), 1);

    alt(3);
    QTRY_COMPARE(run.entries().roots().size(), std::size_t(4));
    // The list has been changed by now, so Exit asks the save question; Cancel must leave the
    // window open.
    run.dialogs.answers.push_back(Dialogs::Answer::Cancel);
    alt(4);
    QTRY_COMPARE(run.dialogs.questions.size(), 1);
    QVERIFY(form.isVisible());
    QVERIFY(run.dialogs.errors.isEmpty());
}

// After the start the first row is current but not selected. The first Down must select that row
// instead of skipping to the second; only the next Down moves on to Filename.
void AccessibilityTest::firstArrowChoosesTheFramedItem()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    QVERIFY(!run.selected());
    QCOMPARE(form.tree->currentIndex(), run.indexAt("Descr"));

    QTest::keyClick(form.tree, Qt::Key_Down);
    QCOMPARE(run.selected(), &run.item("Descr"));
    QVERIFY(form.Edit1->isVisible());
    QTest::keyClick(form.tree, Qt::Key_Down);
    QCOMPARE(run.selected(), &run.item("Filename"));
}

// With the focus in the edit box the tree draws with its inactive colours, and the selected row
// must still be filled with the highlight.
void AccessibilityTest::selectionStaysShownInTheValueField()
{
    FormFixture run;
    run.writeLaunchFile(launchXml(Header));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Filename");
    form.Edit1->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.Edit1);

    // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole tree
    // with its frame.
    const QImage picture = form.tree->viewport()->grab().toImage();
    const QRgb highlight = form.tree->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    const QRect row = form.tree->visualRect(run.indexAt("Filename"));
    // Samples one pixel inside the row's left edge, at half its height, to hit the filled
    // background.
    QVERIFY(picture.pixel(row.left() + 1, row.center().y()) == highlight);
}

// The expected ratios are those of the WCAG contrast formula, (lighter + 0.05) / (darker + 0.05)
// on relative luminance. White on black gives 1.05 / 0.05 = 21. Pure red has luminance 0.2126, so
// on black 0.2626 / 0.05 = 5.25. A channel of 10 lies on the formula's linear part: 10 / 255 /
// 12.92 is about 0.003, which gives 1.06.
void AccessibilityTest::contrastRatio_data()
{
    QTest::addColumn<QRgb>("first");
    QTest::addColumn<QRgb>("second");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << qRgb(0, 0, 0) << qRgb(255, 255, 255) << 21.0;
    QTest::newRow("either order") << qRgb(255, 255, 255) << qRgb(0, 0, 0) << 21.0;
    QTest::newRow("equal") << qRgb(18, 52, 86) << qRgb(18, 52, 86) << 1.0;
    QTest::newRow("the grey that was drawn") << qRgb(127, 127, 127) << qRgb(255, 255, 255) << 4.00;
    QTest::newRow("least grey that reads") << qRgb(118, 118, 118) << qRgb(255, 255, 255) << 4.54;
    QTest::newRow("white on the old highlight") << qRgb(255, 255, 255) << qRgb(48, 140, 198) << 3.69;
    QTest::newRow("pure red on black") << qRgb(255, 0, 0) << qRgb(0, 0, 0) << 5.25;
    QTest::newRow("low channel, linear part") << qRgb(10, 10, 10) << qRgb(0, 0, 0) << 1.06;
}

void AccessibilityTest::contrastRatio()
{
    QFETCH(QRgb, first);
    QFETCH(QRgb, second);
    QFETCH(double, ratio);
    // The table gives two decimals, so a result may be off by half a unit of the last one. The
    // namespace is spelled out because the test method of the same name would otherwise be found
    // first.
    QVERIFY2(std::abs(pellugo::contrastRatio(first, second) - ratio) < 0.005,
             qPrintable(QString::number(pellugo::contrastRatio(first, second))));
}

// Tests withContrast, which moves a colour towards a second one until it reads on a third, and
// then the highlight colours the running tree really uses.
void AccessibilityTest::treeColoursAreLegible()
{
    // The nearest colour that reads: no further than needed, never short.
    const QRgb grey = withContrast(qRgb(127, 127, 127), qRgb(0, 0, 0), qRgb(255, 255, 255));
    QVERIFY(pellugo::contrastRatio(grey, qRgb(255, 255, 255)) >= LegibleContrast);
    // Keeps the result from going darker than needed: grey 118 already reaches 4.54 on white in
    // the table above, and the bound leaves one step below it.
    QVERIFY(qRed(grey) >= 117);
    // Dark palette: the grey moves towards light text.
    const QRgb light = withContrast(qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(40, 40, 40));
    QVERIFY(pellugo::contrastRatio(light, qRgb(40, 40, 40)) >= LegibleContrast);
    QVERIFY(qRed(light) > 128);
    // Out of reach: the far end, the best there is.
    QCOMPARE(withContrast(qRgb(100, 100, 100), qRgb(120, 120, 120), qRgb(110, 110, 110)), qRgb(120, 120, 120));

    FormFixture run;
    run.writeLaunchFile(launchXml(Header + addon("Weather Engine", "C:\\wx.exe")));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    // Taken from the tree itself after the start, so it holds the colours in use there, for the
    // focused and the unfocused state alike.
    const QPalette palette = form.tree->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        QVERIFY(pellugo::contrastRatio(palette.color(group, QPalette::HighlightedText).rgb(),
                                       palette.color(group, QPalette::Highlight).rgb())
                >= LegibleContrast);
}

// Supplies main() with an application object and runs the class. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
