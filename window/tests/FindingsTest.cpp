// Why an add-on does not start, as the window shows it: a mark and a tooltip
// on the blocks with findings, the findings under the value of a selected
// item of such a block, judged again after every change; and what each
// element does, as its row's tooltip.

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QTest>

#include "window/ListJudge.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// Four add-on blocks in a prefix: a program that is there, one that is not,
// a second block for the first program, and another program that is there.
struct BadList {
    explicit BadList(FormFixture &run)
        : painter(run.writeProgram("Tools\\painter.exe")), radio(run.writeProgram("Tools\\radio.exe")),
          missing(run.driveCText() + "\\Tools\\gone.exe")
    {
        run.writeLaunchFile(launchXml("<Descr>Launch</Descr><Filename>exe.xml</Filename>"
                                      "<Disabled>False</Disabled><Launch.ManualLoad>False</Launch.ManualLoad>"
                                      + block("Painter", painter) + block("Ghost", missing) + block("Copy", painter)
                                      + block("Radio", radio)));
    }

    static std::string block(const std::string &name, const std::string &path)
    {
        return "<Launch.Addon><Disabled>False</Disabled><Name>" + name + "</Name><Path>" + path
            + "</Path></Launch.Addon>";
    }

    std::string painter;
    std::string radio;
    std::string missing;
};

// Shows the window and waits for the judging that follows its first picture.
bool showJudged(FormFixture &run)
{
    return run.showActive() && QTest::qWaitFor([&] { return !run.form->findings().empty(); });
}

QString findingsOn(const FormFixture &run, std::string_view row)
{
    return run.indexAt(row).data(EntryModel::FindingsRole).toString();
}

// What the model gives `row` for its tooltip.
QString tipOf(const FormFixture &run, std::string_view row)
{
    return run.indexAt(row).data(Qt::ToolTipRole).toString();
}

// The tooltip the tree shows when the pointer rests on `row`, with the
// lines it breaks long sentences into; it is gone again when this returns.
QString wrappedTooltipFor(FormFixture &run, std::string_view row)
{
    TForm1 &form = *run.form;
    const QModelIndex index = run.indexAt(row);
    form.tree->scrollTo(index);
    QHelpEvent event(QEvent::ToolTip, form.tree->visualRect(index).center(),
                     form.tree->viewport()->mapToGlobal(form.tree->visualRect(index).center()));
    QStyleOptionViewItem option;
    option.initFrom(form.tree->viewport());
    option.rect = form.tree->visualRect(index);
    option.widget = form.tree;
    form.tree->itemDelegate()->helpEvent(&event, form.tree, option, index);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    // A tooltip takes a moment to go; until then it would answer for the next row.
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
    return text;
}

// The tooltip's words, its lines joined again.
QString tooltipFor(FormFixture &run, std::string_view row)
{
    return wrappedTooltipFor(run, row).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Whether the warning mark's amber shows on `row` after its text.
bool markDrawnOn(const FormFixture &run, std::string_view row)
{
    const QImage picture = run.form->tree->viewport()->grab().toImage();
    const QRect rect = run.form->tree->visualRect(run.indexAt(row)) & picture.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() > 120 && pixel.green() < 200 && pixel.blue() < 100)
                return true;
        }
    }
    return false;
}

} // namespace

class FindingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void faultyBlocksAloneAreMarked();
    void elementRowsSayWhatTheElementDoes_data();
    void elementRowsSayWhatTheElementDoes();
    void findingsLabelFollowsTheSelection();
    void judgedAgainAfterEveryChange();
    void findingsOfOneRowStayTogether();
    void longListIsReadBesideTheWindow();
};

void FindingsTest::faultyBlocksAloneAreMarked()
{
    FormFixture run;
    const BadList list(run);
    (void)run.start();
    // Every program's file is looked at once the window is out, not before.
    QVERIFY(run.form->findings().empty());
    QVERIFY(showJudged(run));
    run.form->tree->expandAll();

    const QString ghost = findingsOn(run, "Launch.Addon[2]");
    const QString copy = findingsOn(run, "Launch.Addon[3]");
    QVERIFY2(ghost.contains(QString::fromStdString(list.missing)) && ghost.contains("does not exist"), qPrintable(ghost));
    QVERIFY2(copy.contains("twice") && copy.contains("block 1"), qPrintable(copy));
    // What the pointer resting on the row shows is what was found.
    QCOMPARE(tooltipFor(run, "Launch.Addon[2]"), ghost);
    QCOMPARE(tooltipFor(run, "Launch.Addon[3]"), copy);
    QVERIFY(markDrawnOn(run, "Launch.Addon[2]"));
    QVERIFY(markDrawnOn(run, "Launch.Addon[3]"));

    // The first block of a program is the one started; the others are fine,
    // and nothing is said about the list as a whole.
    for (const char *fine : {"Descr", "Launch.Addon[1]", "Launch.Addon[4]"}) {
        QVERIFY2(findingsOn(run, fine).isEmpty(), fine);
        QVERIFY2(!markDrawnOn(run, fine), fine);
    }
    QCOMPARE(tooltipFor(run, "Launch.Addon[1]"), QString());
    // An element row of a marked block speaks of its element, not the block.
    QVERIFY(findingsOn(run, "Launch.Addon[2]/Path").isEmpty());
    QVERIFY(!tipOf(run, "Launch.Addon[2]/Path").contains("does not exist"));
}

void FindingsTest::elementRowsSayWhatTheElementDoes_data()
{
    QTest::addColumn<std::uint32_t>("language");
    QTest::addColumn<QString>("path");       // part of the Path row's tooltip
    QTest::addColumn<QString>("disabled");   // part of the header Disabled row's tooltip

    QTest::newRow("English") << English << "The program the simulator starts" << "not documented publicly";
    QTest::newRow("German") << German << "Das Programm, das der Simulator startet" << "nicht öffentlich dokumentiert";
}

void FindingsTest::elementRowsSayWhatTheElementDoes()
{
    QFETCH(std::uint32_t, language);
    QFETCH(QString, path);
    QFETCH(QString, disabled);

    FormFixture run;
    const BadList list(run);
    (void)run.start({}, language);
    QVERIFY(showJudged(run));
    run.form->tree->expandAll();

    // The tooltip breaks the long help into lines; the words stay.
    const QString shown = wrappedTooltipFor(run, "Launch.Addon[1]/Path");
    QVERIFY2(shown.startsWith(path) && shown.contains(QLatin1Char('\n')), qPrintable(shown));
    QCOMPARE(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), tipOf(run, "Launch.Addon[1]/Path"));
    QVERIFY(tipOf(run, "Disabled").contains(disabled));
    // The same name means another thing inside a block.
    QVERIFY(!tipOf(run, "Launch.Addon[1]/Disabled").isEmpty());
    QVERIFY(tipOf(run, "Launch.Addon[1]/Disabled") != tipOf(run, "Disabled"));
    for (const char *element : {"Descr", "Filename", "Launch.ManualLoad", "Launch.Addon[1]/Name"})
        QVERIFY2(!tipOf(run, element).isEmpty(), element);
}

void FindingsTest::findingsLabelFollowsTheSelection()
{
    FormFixture run;
    const BadList list(run);
    TForm1 &form = run.start();
    QVERIFY(showJudged(run));

    // Any item of a block with findings: the block itself, the Path, the Name.
    for (const char *item : {"Launch.Addon[2]", "Launch.Addon[2]/Path", "Launch.Addon[2]/Name"}) {
        run.click(item);
        QVERIFY2(form.FindingsLabel->isVisible(), item);
        QCOMPARE(form.FindingsLabel->text(), findingsOn(run, "Launch.Addon[2]"));
    }
    run.click("Launch.Addon[3]/Disabled");
    QVERIFY(form.FindingsLabel->isVisible());
    QVERIFY(form.FindingsLabel->text().contains("twice"));
    // Nothing to say: hidden.
    for (const char *item : {"Launch.Addon[1]/Path", "Launch.Addon[4]", "Descr"}) {
        run.click(item);
        QVERIFY2(!form.FindingsLabel->isVisible(), item);
    }
    // Beside the value, not over it.
    run.click("Launch.Addon[2]/Path");
    QVERIFY(!form.FindingsLabel->geometry().intersects(form.Edit1->geometry()));
    QVERIFY(!form.FindingsLabel->geometry().intersects(form.Button3->geometry()));
}

void FindingsTest::judgedAgainAfterEveryChange()
{
    FormFixture run;
    const BadList list(run);
    TForm1 &form = run.start();
    QVERIFY(showJudged(run));

    // Typed: the Path of a program that is there clears the mark at once.
    run.click("Launch.Addon[2]/Path");
    QTest::mouseClick(form.Edit1, Qt::LeftButton);
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QString::fromStdString(list.radio));
    QVERIFY(findingsOn(run, "Launch.Addon[2]").isEmpty());
    QVERIFY(!form.FindingsLabel->isVisible());
    // Now blocks 2 and 4 name the same program; the later one is marked.
    QVERIFY(findingsOn(run, "Launch.Addon[4]").contains("block 2"));

    // Browsed: block 4 takes another program.
    run.click("Launch.Addon[4]/Path");
    run.dialogs.openResults.push_back(
        ScriptedDialogs::accept(QString::fromStdString((run.driveC() / "Tools" / "tuner.exe").string())));
    (void)run.writeProgram("Tools\\tuner.exe");
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QCOMPARE(run.value("Launch.Addon[4]/Path"), run.driveCText() + "\\Tools\\tuner.exe");
    QVERIFY(findingsOn(run, "Launch.Addon[4]").isEmpty());

    // Del AddOn: without block 1, the copy is the first block of its program.
    QVERIFY(!findingsOn(run, "Launch.Addon[3]").isEmpty());
    run.click("Launch.Addon[1]");
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QCOMPARE(run.value("Launch.Addon[2]/Name"), std::string("Copy"));
    QVERIFY(findingsOn(run, "Launch.Addon[2]").isEmpty());

    // New AddOn: a block without a program is marked as soon as it is there.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(findingsOn(run, "Launch.Addon[4]").contains("no Path"));
    QVERIFY(form.FindingsLabel->isVisible());

    // Clear Structure: nothing left to find.
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QVERIFY(form.findings().empty());
    QVERIFY(!form.FindingsLabel->isVisible());
    QVERIFY(run.dialogs.errors.isEmpty());
}

void FindingsTest::findingsOfOneRowStayTogether()
{
    // A block's findings are shown together in the judge's order wherever
    // they stand among the others; those about the whole list go to the
    // first row, before the first row's own.
    EntryTree tree;
    Item &descr = tree.appendRoot("Descr", "Launch");
    Item &first = tree.appendRoot("Launch.Addon", "");
    Item &second = tree.appendRoot("Launch.Addon", "");
    EntryModel model(tree);
    const auto finding = [](const Item *item, std::string text) {
        return EntryFinding{RuleId::ProgramMissing, Severity::Error, item ? 1u : 0u, item, std::move(text)};
    };
    model.setFindings({finding(&first, "one"), finding(nullptr, "list"), finding(&second, "two"),
                       finding(&first, "again"), finding(&descr, "header"), finding(nullptr, "")});

    const auto shown = [&](const Item &item) { return model.indexOf(item).data(EntryModel::FindingsRole).toString(); };
    QCOMPARE(shown(first), QStringLiteral("One.\nAgain."));
    QCOMPARE(shown(second), QStringLiteral("Two."));
    QCOMPARE(shown(descr), QStringLiteral("List.\nHeader."));
}

QTEST_MAIN(FindingsTest)
// A list longer than ListReader::OnTheSpot and ListJudge::OnTheSpot: the
// window shows at once, empty and taking no input; the list follows, then
// its judging beside the window, and a close in between asks about the list
// once it is in.
void FindingsTest::longListIsReadBesideTheWindow()
{
    std::string body;
    const std::size_t blocks = 1500;
    for (std::size_t i = 0; i < blocks; ++i)
        body += "<Launch.Addon><Disabled>False</Disabled><Name>Tool " + std::to_string(i)
            + "</Name><Path>C:\\Vendor\\tool-" + std::to_string(i) + ".exe</Path></Launch.Addon>\n";
    const std::string list = launchXml(body);
    QVERIFY(list.size() > ListReader::OnTheSpot && blocks > ListJudge::OnTheSpot);

    FormFixture run;
    run.writeLaunchFile(list);
    TForm1 &form = run.start();
    QVERIFY(form.readingList());
    QVERIFY(run.entries().empty());
    QVERIFY(!form.isEnabled());
    QVERIFY(run.showActive());
    QVERIFY(QTest::qWaitFor([&] { return !form.readingList(); }));
    QCOMPARE(run.entries().roots().size(), blocks);
    QVERIFY(form.isEnabled());
    QCOMPARE(QApplication::focusWidget(), form.tree);
    QVERIFY(run.dialogs.messages.isEmpty() && run.dialogs.errors.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return form.findings().size() >= blocks; }));
    // Judged on a copy, found about the window's own blocks.
    for (const EntryFinding &finding : form.findings())
        QVERIFY(!finding.item || finding.item == run.entries().roots()[finding.item->row()].get());

    FormFixture closing;
    closing.writeLaunchFile(list);
    closing.start();
    closing.dialogs.answers = {Dialogs::Answer::No};
    closing.dialogs.duringQuestion = [&] { QCOMPARE(closing.entries().roots().size(), blocks); };
    QVERIFY(closing.form->close());
    QCOMPARE(closing.dialogs.questions.size(), 1);
}

#include "FindingsTest.moc"
