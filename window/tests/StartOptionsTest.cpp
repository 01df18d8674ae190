// The start options dialog, offscreen: it shows the block's options, and
// OK, Start directly and Escape answer with what the controls hold, by
// keyboard alone in both languages.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "window/StartOptionsDialog.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

// The tests come in two kinds. The first ones drive the main window through FormFixture, where
// scripted answers stand in for the dialog and the requests made to it are recorded. The later
// ones build StartOptionsDialog themselves and read its controls and its answer.
class StartOptionsTest : public QObject {
    Q_OBJECT
private slots:
    // Tests close their last window while others are still to run; with Qt's default that would
    // ask the application to quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Ctrl+T on a block: start options make it a starter block (the starter
    // copied where the block names it, the tooltip saying how it starts), and
    // Start directly gives the plain block back, its arguments as they were.
    void theWindowMakesAStarterBlockAndBack()
    {
        FormFixture run;
        run.writeLaunchFile(launchXml("<Descr>Launch</Descr><Launch.Addon><Name>Radio</Name>"
                                      "<Path>C:\\Radio\\deck.exe</Path><CommandLine>/port 500</CommandLine>"
                                      "</Launch.Addon>"));
        // The starter has to be there before Ctrl+T, which copies it into the prefix; the copy is
        // compared with these same bytes below.
        writeFile(run.folder() / "bin" / "pellugo-start.exe", programBytes());
        TForm1 &form = run.start();
        QVERIFY(run.showActive());
        run.click("Launch.Addon[1]/Path");

        StartOptions options;
        options.waitSeconds = 30;
        options.closeWithSimulator = true;
        // Queued before the key is sent, because the window asks for the answer while it handles
        // the key.
        run.dialogs.startOptionAnswers = {{StartOptionsAnswer::Choice::Starter, options}};
        QTest::keyClick(form.tree, Qt::Key_T, Qt::ControlModifier);

        QCOMPARE(run.dialogs.startOptionRequests.size(), 1);
        QCOMPARE(run.dialogs.startOptionRequests[0].program, std::string("C:\\Radio\\deck.exe"));
        QVERIFY(!run.dialogs.startOptionRequests[0].starter);
        // The Windows form of the path, as the block names it. The file check further down reaches
        // the same place through the host's folders.
        const std::string starter = run.driveCText() + "\\users\\" + FormFixture::UserName
                                  + "\\AppData\\Local\\Pellugo\\pellugo-start.exe";
        QCOMPARE(run.value("Launch.Addon[1]/Path"), starter);
        // waitSeconds 30 becomes "--wait 30" and closeWithSimulator its own switch. After the bare
        // "--" come the block's former Path, in quotes, and its former arguments, so the plain
        // block can be rebuilt from this line alone.
        QCOMPARE(run.value("Launch.Addon[1]/CommandLine"),
                 std::string("--wait 30 --close-with-simulator -- \"C:\\Radio\\deck.exe\" /port 500"));
        QCOMPARE(readFile(run.driveC() / "users" / FormFixture::UserName / "AppData" / "Local" / "Pellugo"
                          / "pellugo-start.exe"),
                 programBytes());
        const QString tip = run.indexAt("Launch.Addon[1]").data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains("Started through Pellugo's starter: C:\\Radio\\deck.exe /port 500; starts 30 s after "
                              "the simulator, closes with the simulator"),
                 qPrintable(tip));

        // Plain needs no options: the program and its arguments come from the starter block
        // itself.
        run.dialogs.startOptionAnswers = {{StartOptionsAnswer::Choice::Plain, {}}};
        QTest::keyClick(form.tree, Qt::Key_T, Qt::ControlModifier);
        // The second request shows the options set by the first answer, and starter is now true
        // because the block has changed in between.
        QCOMPARE(run.dialogs.startOptionRequests[1].options, options);
        QVERIFY(run.dialogs.startOptionRequests[1].starter);
        QCOMPARE(run.value("Launch.Addon[1]/Path"), std::string("C:\\Radio\\deck.exe"));
        QCOMPARE(run.value("Launch.Addon[1]/CommandLine"), std::string("/port 500"));
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // A starter block without a name is shown by the program it starts.
    void aNamelessStarterBlockShowsItsProgram()
    {
        FormFixture run;
        run.writeLaunchFile(launchXml("<Launch.Addon><Path>C:\\Pellugo\\pellugo-start.exe</Path>"
                                      "<CommandLine>--once -- \"C:\\Tools\\radar.exe\"</CommandLine></Launch.Addon>"));
        run.start();
        // The name comes from what follows "--" in the CommandLine, cut down to the file name:
        // "C:\Tools\radar.exe" gives "radar.exe", not pellugo-start.exe.
        QCOMPARE(run.indexAt("Launch.Addon[1]").data(EntryModel::AddonNameRole).toString(), QString("radar.exe"));
    }

    // dll.xml's libraries are loaded into the simulator: no start options.
    void aDllListHasNone()
    {
        FormFixture run;
        run.writeLaunchFile(launchXml("<Launch.Addon><Name>Lib</Name><Path>C:\\lib.dll</Path></Launch.Addon>"),
                            "dll.xml");
        TForm1 &form = run.start({"-d"});
        QVERIFY(run.showActive());
        run.click("Launch.Addon[1]");
        QTest::keyClick(form.tree, Qt::Key_T, Qt::ControlModifier);
        // No answer was queued, so the test rests on the request list alone: the key must not even
        // bring up the dialog.
        QVERIFY(run.dialogs.startOptionRequests.isEmpty());
    }

    void showsTheBlocksOptions()
    {
        StartOptionsRequest request;
        request.addonName = "Radio Deck";
        request.program = "C:\\Radio\\deck.exe";
        // A number, a text and two switches are set and the rest stay at their defaults. The
        // comparison of whole StartOptions below therefore also fails if a control shows an option
        // that was not asked for.
        request.options.waitSeconds = 30;
        request.options.after = "Tuner.exe";
        request.options.simFolder = true;
        request.options.once = true;
        request.starter = true;
        StartOptionsDialog dialog(nullptr, startOptionsTexts(makeTexts(0x0409, "exe.xml", "")), request);
        QCOMPARE(dialog.windowTitle(), QString("Start options of Radio Deck"));
        QCOMPARE(dialog.options(), request.options);
        QVERIFY(dialog.directButton->isEnabled());
        // A spin box and a line edit carry no caption of their own, so a screen reader depends on
        // these names.
        for (QWidget *control : std::initializer_list<QWidget *>{dialog.wait, dialog.after})
            QVERIFY(!control->accessibleName().isEmpty());

        // A plain block has nothing to make plain.
        request.starter = false;
        // In German this time, so the caption below checks the translation too; its "&" marks E as
        // the Alt letter.
        StartOptionsDialog plain(nullptr, startOptionsTexts(makeTexts(0x0407, "exe.xml", "")), request);
        QVERIFY(!plain.directButton->isEnabled());
        QCOMPARE(plain.ownFolder->text(), QString("&Eigener Ordner des Programms"));
    }

    void answersByKeyboard_data()
    {
        QTest::addColumn<uint>("langId");
        // The position in the string is what counts: alt(dialog, 1) presses Alt+C in English and
        // Alt+B in German, both for closing with the simulator.
        QTest::addColumn<QString>("keys");  // Alt+letter of: wait, close with simulator, minimised, start directly
        QTest::newRow("English") << 0x0409u << "WCMD";
        QTest::newRow("German") << 0x0407u << "WBMD";
    }

    void answersByKeyboard()
    {
        QFETCH(uint, langId);
        QFETCH(QString, keys);
        // Qt's key codes for A to Z equal the Unicode values of the capital letters, so the cast
        // holds only while keys has capitals. The key goes to the focused widget, as from a real
        // keyboard, or to the dialog if nothing has the focus.
        const auto alt = [&](QWidget &dialog, int which) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                            static_cast<Qt::Key>(keys.at(which).unicode()), Qt::AltModifier);
        };
        const StartOptionsTexts texts = startOptionsTexts(makeTexts(langId, "exe.xml", ""));
        StartOptionsRequest request;
        request.program = "C:\\Radio\\deck.exe";
        request.starter = true;

        StartOptionsDialog dialog(nullptr, texts, request);
        dialog.show();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the key presses below go by it.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        alt(dialog, 0);
        // The digits are meant for the wait field, so the focus must have arrived there before
        // they are typed.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.wait));
        QTest::keyClicks(dialog.wait, "45");
        alt(dialog, 1);
        alt(dialog, 2);
        // Waiting for the last shortcut to take effect keeps Return from closing the dialog before
        // the box is ticked.
        QTRY_VERIFY(dialog.minimized->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        // Fields not named here keep their defaults, so a shortcut that also switched another
        // option would fail the comparison.
        StartOptions expected;
        expected.waitSeconds = 45;
        expected.closeWithSimulator = true;
        expected.minimized = true;
        QCOMPARE(dialog.answer().choice, StartOptionsAnswer::Choice::Starter);
        QCOMPARE(dialog.answer().options, expected);

        // Each way out gets a new dialog, so no state carries over from the one before.
        StartOptionsDialog direct(nullptr, texts, request);
        direct.show();
        QApplication::setActiveWindow(&direct);
        QVERIFY(QTest::qWaitForWindowActive(&direct));
        alt(direct, 3);
        QTRY_COMPARE(direct.result(), int(QDialog::Accepted));
        // Start directly ends the dialog as Accepted, just as OK does; only the choice tells the
        // two apart.
        QCOMPARE(direct.answer().choice, StartOptionsAnswer::Choice::Plain);

        StartOptionsDialog cancelled(nullptr, texts, request);
        cancelled.show();
        QApplication::setActiveWindow(&cancelled);
        QVERIFY(QTest::qWaitForWindowActive(&cancelled));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape must give Cancel even though the request was for a starter block, so that a
        // caller can tell it from both other choices.
        QCOMPARE(cancelled.answer().choice, StartOptionsAnswer::Choice::Cancel);
    }
};

QTEST_MAIN(StartOptionsTest)
#include "StartOptionsTest.moc"
