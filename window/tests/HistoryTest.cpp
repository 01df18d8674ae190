// What the command line's backups, diff and restore do, in the window:
// Ctrl+H shows the copies kept of the list and what changed since each, and
// restores one as an unsaved change; Ctrl+O opens another list once the
// save question is answered. The history window itself, offscreen.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "window/HistoryDialog.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

std::string block(const char *name, const char *path)
{
    return std::string("<Launch.Addon><Name>") + name + "</Name><Disabled>False</Disabled><Path>" + path
         + "</Path></Launch.Addon>";
}

const std::string Header = "<Descr>Launch</Descr>";

void pressControl(TForm1 &form, Qt::Key key)
{
    form.tree->setFocus();
    QTest::keyClick(form.tree, key, Qt::ControlModifier);
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // An installer replaced Radio with Tuner; the copy from before it comes
    // back into the editor, and Exit with Yes saves it as every save does.
    void aCopyIsRestoredAsAnUnsavedChange()
    {
        FormFixture run;
        const std::string before = launchXml(Header + block("Radio", "C:\\radio.exe"));
        run.writeLaunchFile(before, "exe.2026-12-15-0604.bak");
        // Written a day before the start's backup, as its name says.
        std::filesystem::last_write_time(run.settingsFolder() / "exe.2026-12-15-0604.bak",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        const std::string now = launchXml(Header + block("Tuner", "C:\\tuner.exe"));
        run.writeLaunchFile(now);
        TForm1 &form = run.start();
        QVERIFY(run.showActive());

        HistoryView shown;
        QString since;
        run.dialogs.history = [&](const HistoryView &view) -> std::optional<std::size_t> {
            shown = view;
            since = view.differences(1);
            return 1;
        };
        run.dialogs.answers = {Dialogs::Answer::Yes};
        pressControl(form, Qt::Key_H);

        QCOMPARE(shown.rows.size(), std::size_t(2));
        QCOMPARE(shown.rows[0].kind + "|" + shown.rows[0].holds + "|" + shown.rows[0].file,
                 QString("Backup|1 add-on block|exe.bak"));
        QCOMPARE(shown.rows[1].kind + "|" + shown.rows[1].file, QString("Earlier backup|exe.2026-12-15-0604.bak"));
        QCOMPARE(since, QString("Add-ons: Radio, Tuner\n\n"
                                "removed add-on block 1 \"Radio\" (C:\\radio.exe)\n"
                                "added add-on block 1 \"Tuner\" (C:\\tuner.exe)"));
        QCOMPARE(run.dialogs.questions.size(), 1);
        QVERIFY2(run.dialogs.questions[0].contains("(exe.2026-12-15-0604.bak)?")
                     && run.dialogs.questions[0].contains("1 add-on block comes back, 1 add-on block goes"),
                 qPrintable(run.dialogs.questions[0]));
        QCOMPARE(run.value("Launch.Addon[1]/Name"), std::string("Radio"));
        // Nothing is written before the save question's Yes.
        QCOMPARE(readFile(run.settingsFolder() / "exe.xml"), now);

        run.dialogs.answers = {Dialogs::Answer::Yes};
        QVERIFY(form.close());
        QVERIFY(readFile(run.settingsFolder() / "exe.xml").find("<Name>Radio</Name>") != std::string::npos);
        QCOMPARE(readFile(run.settingsFolder() / "exe.bak"), now);
    }

    // No to the question, or Close in the history, leaves everything as it was.
    void noLeavesTheListAsItWas()
    {
        FormFixture run;
        run.writeLaunchFile(launchXml(Header + block("Radio", "C:\\radio.exe")), "exe.2026-12-15-0604.bak");
        run.writeLaunchFile(launchXml(Header + block("Tuner", "C:\\tuner.exe")));
        TForm1 &form = run.start();
        QVERIFY(run.showActive());
        const std::string opened = dump(run.entries());

        run.dialogs.history = [](const HistoryView &) -> std::optional<std::size_t> { return 1; };
        run.dialogs.answers = {Dialogs::Answer::No};
        pressControl(form, Qt::Key_H);
        run.dialogs.history = [](const HistoryView &) -> std::optional<std::size_t> { return std::nullopt; };
        pressControl(form, Qt::Key_H);

        QCOMPARE(dump(run.entries()), opened);
        QCOMPARE(run.dialogs.questions.size(), 1);
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // Ctrl+O offers every list, the open one chosen; the pick opens once the
    // save question for the edits is answered, and Cancel keeps them.
    void anotherListOpensAfterTheSaveQuestion()
    {
        FormFixture run;
        const std::string fsx = launchXml(Header + block("Radio", "C:\\radio.exe"));
        run.writeLaunchFile(fsx);
        const std::filesystem::path p3d = run.settingsFolder().parent_path().parent_path() / "Lockheed Martin"
                                        / "Prepar3D v5" / "exe.xml";
        writeFile(p3d, launchXml(Header + block("Map", "C:\\map.exe")));
        TForm1 &form = run.start();
        QVERIFY(run.showActive());
        run.click("Launch.Addon[1]");
        form.Button2->click();  // an edit to be asked about
        const std::string edited = dump(run.entries());

        run.dialogs.listPicks = {1};
        run.dialogs.answers = {Dialogs::Answer::Cancel};
        pressControl(form, Qt::Key_O);
        QCOMPARE(run.dialogs.listChoices.size(), 1);
        const ListChoice &choice = run.dialogs.listChoices[0];
        QCOMPARE(choice.preselected, std::size_t(0));
        QCOMPARE(choice.offers[1].file, p3d);
        QCOMPARE(dump(run.entries()), edited);

        run.dialogs.listPicks = {1};
        run.dialogs.answers = {Dialogs::Answer::No};
        pressControl(form, Qt::Key_O);
        QCOMPARE(run.value("Launch.Addon[1]/Name"), std::string("Map"));
        QCOMPARE(form.Label1->toolTip(), QString::fromStdU16String(p3d.u16string()));
        QCOMPARE(readFile(run.settingsFolder() / "exe.xml"), fsx);

        // Without edits nothing is asked.
        run.dialogs.listPicks = {0};
        const qsizetype asked = run.dialogs.questions.size();
        pressControl(form, Qt::Key_O);
        QCOMPARE(run.dialogs.questions.size(), asked);
        QCOMPARE(run.value("Launch.Addon[1]/Name"), std::string("Radio"));
    }

    // The history window by keyboard: the newest copy selected, what changed
    // since the selected one shown under the rows, Restore only for a copy
    // that can be read, Alt+R picking it.
    void theHistoryWindowByKeyboard_data()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }

    void theHistoryWindowByKeyboard()
    {
        QFETCH(bool, german);
        const Texts texts = makeTexts(german ? German : English, "exe.xml", "https://example.org");
        HistoryView view;
        view.texts = historyTexts(texts, "exe.xml");
        view.rows = {{"Backup", "2026-12-15 06:04:30", "2 add-on blocks", "exe.bak", "/s/exe.bak", true},
                     {"Unreadable version", "2026-12-14 10:00:00", "unreadable: binary data", "exe.xml.unreadable",
                      "/s/exe.xml.unreadable", false}};
        QList<std::size_t> asked;
        view.differences = [&](std::size_t row) {
            asked.append(row);
            return QString("row %1").arg(row);
        };
        HistoryDialog history(nullptr, view);
        history.show();
        QApplication::setActiveWindow(&history);
        QVERIFY(QTest::qWaitForWindowActive(&history));

        QCOMPARE(history.copies->topLevelItemCount(), 2);
        QCOMPARE(history.differences->toPlainText(), QString("row 0"));
        QVERIFY(history.restoreButton->isEnabled());
        QVERIFY(!history.copies->accessibleName().isEmpty() && !history.differences->accessibleName().isEmpty());
        QTest::keyClick(history.copies, Qt::Key_Down);
        QCOMPARE(history.differences->toPlainText(), QString("row 1"));
        QVERIFY(!history.restoreButton->isEnabled());
        QTest::keyClick(history.copies, Qt::Key_Up);
        QCOMPARE(asked, (QList<std::size_t>{0, 1, 0}));

        QTest::keyClick(history.copies, german ? Qt::Key_W : Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(history.result(), int(QDialog::Accepted));
        QCOMPARE(history.picked(), std::optional<std::size_t>(0));
    }
};

QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
