// Another program writes the list while the editor has it open: the editor
// never writes over that unasked.

#include <filesystem>
#include <memory>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "document/ListLock.h"
#include "startup/LaunchListPolicy.h"

#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// Both texts carry the same Descr, so a check can tell the versions apart: "Launch edited" can
// come only from the window, the add-on "Theirs" only from the second writer.
const std::string Mine = launchXml("<Descr>Launch</Descr>");
const std::string Theirs = launchXml("<Descr>Launch</Descr><Launch.Addon><Name>Theirs</Name></Launch.Addon>");

} // namespace

// Each test builds its own FormFixture, writes exe.xml before start() so that the window loads it,
// queues the answers of the scripted dialogs, and then calls close(), which does the saving. The
// choice box test is the exception: it drives a real QuestionBox with key presses.
class ChangedOnDiskTest : public QObject {
    Q_OBJECT
private slots:
    // The tests close their windows while more tests are to follow. By default Qt asks the
    // application to quit when its last window closes, which would end event loops that later
    // tests wait in.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void aSecondWriterIsNeverOverwrittenUnasked_data();
    void aSecondWriterIsNeverOverwrittenUnasked();
    void anUnchangedListIsSavedWithoutTheQuestion();
    void anotherWriterIsWaitedForWithoutStopping_data();
    void anotherWriterIsWaitedForWithoutStopping();
    void choiceBoxAnswersToFirstLetters_data();
    void choiceBoxAnswersToFirstLetters();
};

void ChangedOnDiskTest::aSecondWriterIsNeverOverwrittenUnasked_data()
{
    QTest::addColumn<int>("answer");  // to the question about the change
    QTest::addColumn<bool>("closed");

    // The three buttons reuse the answers of a plain question: Yes stands for Overwrite, No for
    // Reload. Only overwriting finishes the save, so only that row lets the window close.
    QTest::newRow("overwrite") << int(Dialogs::Answer::Yes) << true;
    QTest::newRow("reload") << int(Dialogs::Answer::No) << false;
    QTest::newRow("cancel") << int(Dialogs::Answer::Cancel) << false;
}

void ChangedOnDiskTest::aSecondWriterIsNeverOverwrittenUnasked()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);

    FormFixture run;
    run.writeLaunchFile(Mine);
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Descr");
    // The typed text lands behind the present value, so Descr becomes "Launch edited". The second
    // write has to come after the load, or the window would simply read Theirs and see no change.
    QTest::keyClicks(form.Edit1, " edited");
    // A second program writes its own version meanwhile.
    run.writeLaunchFile(Theirs);

    // Answers are given in the order they are queued: the first Yes goes to the ordinary save
    // question, the second to the question about the change. Close() returns false when the window
    // refuses to close.
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    run.dialogs.answers.push_back(Dialogs::Answer(answer));
    QCOMPARE(form.close(), closed);
    QCOMPARE(run.dialogs.questions.size(), 2);
    QCOMPARE(run.dialogs.questions[1],
             QString("Another program changed exe.xml since Pellugo read the list.\nOverwrite keeps its present version "
                     "beside it, then writes this list; Reload discards the changes made here and loads exe.xml as "
                     "it is now."));
    QCOMPARE(run.dialogs.choices.last(), (QStringList{"Overwrite", "Reload", "Cancel"}));

    const std::string onDisk = readFile(run.settingsFolder() / "exe.xml");
    const std::filesystem::path kept = run.settingsFolder() / "exe.xml.changed";
    switch (Dialogs::Answer(answer)) {
    case Dialogs::Answer::Yes:
        QVERIFY(onDisk.find("<Descr>Launch edited</Descr>") != std::string::npos);
        // The whole file is compared, so the version set aside must be the other program's bytes
        // as they were, not a list loaded and written again.
        QCOMPARE(readFile(kept), Theirs);
        break;
    case Dialogs::Answer::No:
        // The edits are gone, the other version is loaded and the window stays.
        QCOMPARE(onDisk, Theirs);
        QCOMPARE(run.value("Launch.Addon/Name"), std::string("Theirs"));
        QCOMPARE(run.value("Descr"), std::string("Launch"));
        QVERIFY(form.isVisible());
        // A copy beside the list belongs to overwriting alone; Reload and Cancel leave the other
        // version in exe.xml itself, so there is nothing to set aside.
        QVERIFY(!std::filesystem::exists(kept));
        break;
    case Dialogs::Answer::Cancel:
        QCOMPARE(onDisk, Theirs);
        // Cancel keeps both sides: the other version on disk and the edit in the window, so the
        // user can still decide later.
        QCOMPARE(run.value("Descr"), std::string("Launch edited"));
        QVERIFY(form.isVisible());
        QVERIFY(!std::filesystem::exists(kept));
        break;
    }
}

// Nothing is edited here, yet closing still asks whether to save. One answer is queued and one
// question counted, where the changed list above takes two.
void ChangedOnDiskTest::anUnchangedListIsSavedWithoutTheQuestion()
{
    FormFixture run;
    run.writeLaunchFile(Mine);
    TForm1 &form = run.start();
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    QVERIFY(form.close());
    QCOMPARE(run.dialogs.questions.size(), 1);
    QVERIFY(run.dialogs.choices.isEmpty());
    QVERIFY(!std::filesystem::exists(run.settingsFolder() / "exe.xml.changed"));
}

void ChangedOnDiskTest::anotherWriterIsWaitedForWithoutStopping_data()
{
    QTest::addColumn<bool>("cancel");  // the user gives up waiting
    QTest::newRow("waits, then saves") << false;
    QTest::newRow("cancel saves nothing") << true;
}

void ChangedOnDiskTest::anotherWriterIsWaitedForWithoutStopping()
{
    QFETCH(bool, cancel);

    FormFixture run;
    run.writeLaunchFile(Mine);
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Descr");
    QTest::keyClicks(form.Edit1, " edited");
    const std::filesystem::path list = run.settingsFolder() / "exe.xml";

    // Another writer (as pellugo-cli takes it) holds the list and lets go
    // only once the window's events have run: a window that waited on its
    // own thread of events would never see it let go.
    auto other = std::make_unique<ListLock>(list, WriterPatience);
    bool letGo = false;
    // The timer fires in this thread's event loop, so the lock is released only if close() handles
    // events while it waits. The lambda refers to locals of this test, which is one more reason
    // for the cancelling branch to wait for letGo before it goes on.
    QTimer::singleShot(200, [&] {
        other.reset();
        letGo = true;
    });
    run.dialogs.cancelWaits = cancel;
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    QCOMPARE(form.close(), !cancel);

    // Both rows see exactly one waiting notice, as the lock is still held when close() reaches the
    // list; 200 ms leave time for that.
    QCOMPARE(run.dialogs.waits.size(), 1);
    QCOMPARE(run.dialogs.waits[0], QString("Another program is writing the list %1 through Pellugo.\nIt is saved "
                                           "here as soon as that program has finished. Cancel saves nothing.")
                                       .arg(QString::fromStdString(pathText(list))));
    if (cancel) {
        QCOMPARE(readFile(list), Mine);
        QVERIFY(form.isVisible());
        // After a cancelled wait the timer may not have fired yet. QTRY_VERIFY runs events until
        // it has; without it the next close() could meet the lock again and add a second wait.
        QTRY_VERIFY(letGo);
        // Asked again, the window saves with nobody else writing.
        run.dialogs.answers.push_back(Dialogs::Answer::Yes);
        QVERIFY(form.close());
        // Still the one wait from before: the second close() found the list free.
        QCOMPARE(run.dialogs.waits.size(), 1);
    } else {
        // No events are run between close() and this check, so the release must have happened
        // inside close().
        QVERIFY(letGo);
    }
    QVERIFY(readFile(list).find("<Descr>Launch edited</Descr>") != std::string::npos);
    // Two locks were taken on this list, the other writer's and the window's own; neither may
    // leave its lock file behind.
    QVERIFY(!std::filesystem::exists(ListLock::lockPath(list)));
}

void ChangedOnDiskTest::choiceBoxAnswersToFirstLetters_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("typed");      // one key press per character; \r Enter, \x1b Escape
    QTest::addColumn<QStringList>("shown");  // the buttons' texts, the answering letter as mnemonic
    QTest::addColumn<int>("answer");         // -1: the box is still open

    // Captions are given in the order Yes, No, Cancel, so the first caption answers Yes whatever
    // its wording.
    const int yes = int(Dialogs::Answer::Yes);
    const int no = int(Dialogs::Answer::No);
    const int cancel = int(Dialogs::Answer::Cancel);
    const QStringList english{"Overwrite", "Reload", "Cancel"};
    const QStringList englishShown{"&Overwrite", "&Reload", "&Cancel"};
    const QStringList german{"Überschreiben", "Neu laden", "Abbrechen"};
    const QStringList germanShown{"&Überschreiben", "&Neu laden", "&Abbrechen"};

    QTest::newRow("English o") << english << "o" << englishShown << yes;
    QTest::newRow("English r") << english << "r" << englishShown << no;
    QTest::newRow("English c") << english << "c" << englishShown << cancel;
    QTest::newRow("English R, upper case") << english << "R" << englishShown << no;
    // Y and N start none of these captions, so both presses leave the box open.
    QTest::newRow("English y and n answer nothing") << english << "yn" << englishShown << -1;
    QTest::newRow("English Enter") << english << "\r" << englishShown << cancel;
    QTest::newRow("English Escape") << english << "\x1b" << englishShown << cancel;
    QTest::newRow("German ü") << german << "ü" << germanShown << yes;
    QTest::newRow("German Ü, upper case") << german << "Ü" << germanShown << yes;
    QTest::newRow("German n") << german << "n" << germanShown << no;
    QTest::newRow("German a") << german << "a" << germanShown << cancel;
    QTest::newRow("German o answers nothing") << german << "o" << germanShown << -1;
    // Save takes the S; Skip and Stop get no mnemonic at all instead of a later letter of theirs.
    QTest::newRow("shared first letter goes to the first")
        << QStringList{"Save", "Skip", "Stop"} << "s" << QStringList{"&Save", "Skip", "Stop"} << yes;
    // Characters that are no letters are passed over: "1 more" answers to M, and the mark goes
    // before the m, not before the 1.
    QTest::newRow("first letter after other characters")
        << QStringList{"(Overwrite)", "1 more", "Cancel"} << "m"
        << QStringList{"(&Overwrite)", "1 &more", "&Cancel"} << no;
    // Qt reads a single "&" in a button's text as the mnemonic mark, so one that belongs to the
    // caption is doubled.
    QTest::newRow("ampersand in a caption")
        << QStringList{"Save & close", "Keep", "Cancel"} << "k" << QStringList{"&Save && close", "&Keep", "&Cancel"}
        << no;
}

void ChangedOnDiskTest::choiceBoxAnswersToFirstLetters()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(int, answer);

    QuestionBox box(nullptr, "Another program changed exe.xml since Pellugo read the list.");
    box.setCaptions(captions[0], captions[1], captions[2]);
    box.show();
    // The keys below go to the focused widget, and there is none until the box is the active
    // window.
    QApplication::setActiveWindow(&box);
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE((QStringList{box.yes->text(), box.no->text(), box.cancel->text()}), shown);
    // The focus on Cancel is what makes a bare Enter harmless.
    QVERIFY(box.cancel->hasFocus());

    for (const QChar c : typed) {
        // A key may have answered and closed the box; the focus widget is then no longer one of
        // its buttons.
        if (!box.isVisible())
            break;
        QWidget *target = QApplication::focusWidget();
        if (c == '\r') {
            QTest::keyClick(target, Qt::Key_Return);
        } else if (c == '\x1b') {
            QTest::keyClick(target, Qt::Key_Escape);
        } else {
            // As a keyboard sends it: the key code in upper case, the typed text as it is.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
    }

    // For -1 the box must still be open, and its answer is not read, since none has been given.
    QCOMPARE(box.isVisible(), answer < 0);
    if (answer >= 0)
        QCOMPARE(int(box.answer()), answer);
}

QTEST_MAIN(ChangedOnDiskTest)
#include "ChangedOnDiskTest.moc"
