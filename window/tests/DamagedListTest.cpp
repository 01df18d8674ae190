// The editor with a damaged launch list: one box says what is wrong and
// offers what could be recovered; the save question at closing says what a
// save does to the damaged file.

#include <filesystem>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// A block never closed before the next one starts: both are recovered.
const std::string Damaged = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                            "  <Launch.Addon>\n"
                            "    <Name>Cloud Painter</Name>\n"
                            "    <Path>C:\\Tools\\painter.exe</Path>\n"
                            "  <Launch.Addon>\n"
                            "    <Name>Radio Deck</Name>\n"
                            "  </Launch.Addon>\n"
                            "</SimBase.Document>\n";

constexpr const char *Recovered = "Launch.Addon=\n"
                                  "  Name=Cloud Painter\n"
                                  "  Path=C:\\Tools\\painter.exe\n"
                                  "Launch.Addon=\n"
                                  "  Name=Radio Deck\n";

constexpr const char *HeaderBlock = "Descr=Launch\nFilename=exe.xml\nDisabled=False\nLaunch.ManualLoad=False\n";

// Leaves no name free for a kept copy beside the list.
void blockKeptCopies(const std::filesystem::path &folder)
{
    std::filesystem::create_directory(folder / "exe.xml.unreadable");
    for (int i = 2; i <= 1000; ++i)
        std::filesystem::create_directory(folder / ("exe.xml.unreadable-" + std::to_string(i)));
}

} // namespace

class DamagedListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void oneBoxSaysWhatIsWrongAndOffersTheEntries_data();
    void oneBoxSaysWhatIsWrongAndOffersTheEntries();
    void takingTheEntriesSavesTheRepairedList();
    void decliningWarnsThatSavingReplacesTheDamagedFile();
    void withoutACopyOverwritingTakesASecondYes_data();
    void withoutACopyOverwritingTakesASecondYes();
    void nothingRecoverableIsAPlainMessage();
    void yesNoBoxAnswersToLetters_data();
    void yesNoBoxAnswersToLetters();
};

void DamagedListTest::oneBoxSaysWhatIsWrongAndOffersTheEntries_data()
{
    QTest::addColumn<quint32>("langId");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("English") << quint32(English)
                             << QStringList{"File is empty or incorrect!",
                                            "Line 5: the add-on block \"Cloud Painter\" opened on line 2 was never closed.",
                                            "A copy of the file was kept in ", "",
                                            "Pellugo recovered 2 add-on blocks: Cloud Painter, Radio Deck. Load them?"};
    QTest::newRow("German") << quint32(German)
                            << QStringList{"Die Datei ist leer oder fehlerhaft!",
                                           "Line 5: the add-on block \"Cloud Painter\" opened on line 2 was never closed.",
                                           "Eine Kopie der Datei liegt in ", "",
                                           "Pellugo hat 2 AddOn-Blöcke wiederhergestellt: Cloud Painter, Radio Deck. Laden?"};
}

void DamagedListTest::oneBoxSaysWhatIsWrongAndOffersTheEntries()
{
    QFETCH(quint32, langId);
    QFETCH(QStringList, lines);

    FormFixture run;
    run.writeLaunchFile(Damaged);
    run.dialogs.answers.push_back(Dialogs::Answer::No);
    (void)run.start({}, langId);

    QVERIFY(run.dialogs.messages.isEmpty());
    QCOMPARE(run.dialogs.questions.size(), 1);
    QCOMPARE(run.dialogs.preferred, QList<Dialogs::Answer>{Dialogs::Answer::Yes});
    const QStringList shown = run.dialogs.questions.constFirst().split('\n');
    QCOMPARE(shown.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(shown[i].startsWith(lines[i]), qPrintable(shown[i]));
    const std::filesystem::path kept = run.settingsFolder() / "exe.xml.unreadable";
    QVERIFY(shown[2].endsWith(QString::fromStdString(kept.string())));
    QCOMPARE(readFile(kept), Damaged);
}

void DamagedListTest::takingTheEntriesSavesTheRepairedList()
{
    FormFixture run;
    run.writeLaunchFile(Damaged);
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    TForm1 &form = run.start();

    QCOMPARE(QString::fromStdString(dump(run.entries())), QString(Recovered));
    QCOMPARE(form.Label1->text(), QString("Recovered from a damaged file: exe.xml"));

    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    QVERIFY(form.close());
    // The usual question; the damaged original stays as the kept copy.
    QCOMPARE(run.dialogs.questions.last(), QString("Save tree items to exe.xml file?"));
    QCOMPARE(readFile(run.settingsFolder() / "exe.xml"),
             "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
             "  <Launch.Addon>\r\n"
             "    <Name>Cloud Painter</Name>\r\n"
             "    <Path>C:\\Tools\\painter.exe</Path>\r\n"
             "  </Launch.Addon>\r\n"
             "  <Launch.Addon>\r\n"
             "    <Name>Radio Deck</Name>\r\n"
             "  </Launch.Addon>\r\n"
             "</SimBase.Document>\r\n");
    QCOMPARE(readFile(run.settingsFolder() / "exe.xml.unreadable"), Damaged);
}

void DamagedListTest::decliningWarnsThatSavingReplacesTheDamagedFile()
{
    FormFixture run;
    run.writeLaunchFile(Damaged);
    run.dialogs.answers.push_back(Dialogs::Answer::No);
    TForm1 &form = run.start();

    QCOMPARE(QString::fromStdString(dump(run.entries())), QString(HeaderBlock));
    // The file is there: the label says what is wrong with it.
    QCOMPARE(form.Label1->text(), QString("File exe.xml is damaged, new structure is created!"));

    run.dialogs.answers.push_back(Dialogs::Answer::Cancel);
    QVERIFY(!form.close());
    const std::filesystem::path kept = run.settingsFolder() / "exe.xml.unreadable";
    QCOMPARE(run.dialogs.questions.last(),
             QString::fromStdString("Save tree items to exe.xml file?\nSaving replaces the damaged file; its entries "
                                    "stay in "
                                    + kept.string() + "."));
    QCOMPARE(readFile(run.settingsFolder() / "exe.xml"), Damaged);
}

void DamagedListTest::withoutACopyOverwritingTakesASecondYes_data()
{
    QTest::addColumn<bool>("take");     // the recovered entries
    QTest::addColumn<bool>("confirm");  // the second question
    QTest::addColumn<QString>("second");

    const QString lost = "No copy of the damaged file could be kept. Saving replaces it, and its add-ons are lost: "
                         "Cloud Painter, Radio Deck. Save anyway?";
    const QString replaced = "No copy of the damaged file could be kept. Saving replaces it with the recovered list; "
                             "whatever Pellugo could not recover is lost. Save anyway?";
    QTest::newRow("declined, then no") << false << false << lost;
    QTest::newRow("declined, then yes") << false << true << lost;
    QTest::newRow("taken, then no") << true << false << replaced;
    QTest::newRow("taken, then yes") << true << true << replaced;
}

void DamagedListTest::withoutACopyOverwritingTakesASecondYes()
{
    QFETCH(bool, take);
    QFETCH(bool, confirm);
    QFETCH(QString, second);

    FormFixture run;
    run.writeLaunchFile(Damaged);
    blockKeptCopies(run.settingsFolder());
    run.dialogs.answers.push_back(take ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    TForm1 &form = run.start();
    QVERIFY2(run.dialogs.questions.constFirst().contains("\nNo copy of the file could be kept: Too many kept copies"),
             qPrintable(run.dialogs.questions.constFirst()));

    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    run.dialogs.answers.push_back(confirm ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    QCOMPARE(form.close(), confirm);
    QCOMPARE(run.dialogs.questions.size(), 3);
    QCOMPARE(run.dialogs.questions.last(), second);
    QCOMPARE(run.dialogs.preferred.last(), Dialogs::Answer::No);
    QCOMPARE(readFile(run.settingsFolder() / "exe.xml") == Damaged, !confirm);
}

// Shown before the window, as the only box.
void DamagedListTest::nothingRecoverableIsAPlainMessage()
{
    FormFixture run;
    run.writeLaunchFile("<Config><Broken>");
    TForm1 &form = run.start({}, German);

    QVERIFY(run.dialogs.questions.isEmpty());
    QCOMPARE(run.dialogs.messages.size(), 1);
    const ScriptedDialogs::Shown shown = run.dialogs.messages.constFirst();
    QVERIFY(!shown.parentVisible);
    const std::filesystem::path kept = run.settingsFolder() / "exe.xml.unreadable";
    QCOMPARE(shown.text, QString::fromStdString("Die Datei ist leer oder fehlerhaft!\nThe file holds another kind of XML "
                                                "document (<Config>), not a launch list.\nEine Kopie der Datei liegt in "
                                                + kept.string()));
    QCOMPARE(readFile(kept), std::string("<Config><Broken>"));
    QCOMPARE(form.Label1->text(),
             QString("Datei exe.xml enthält keine Startliste, neue Struktur wurde erzeugt!"));
    QCOMPARE(QString::fromStdString(dump(run.entries())), QString(HeaderBlock));
    QCOMPARE(run.value("Filename"), std::string("exe.xml"));
    QVERIFY(run.dialogs.errors.isEmpty());
}

void DamagedListTest::yesNoBoxAnswersToLetters_data()
{
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("key");  // 0: Enter on the default button
    QTest::addColumn<int>("answer");

    const int yes = int(Dialogs::Answer::Yes);
    const int no = int(Dialogs::Answer::No);
    QTest::newRow("Y") << no << int(Qt::Key_Y) << yes;
    QTest::newRow("N") << yes << int(Qt::Key_N) << no;
    QTest::newRow("Escape") << yes << int(Qt::Key_Escape) << no;
    QTest::newRow("Enter, Yes preferred") << yes << 0 << yes;
    QTest::newRow("Enter, No preferred") << no << 0 << no;
}

void DamagedListTest::yesNoBoxAnswersToLetters()
{
    QFETCH(int, preferred);
    QFETCH(int, key);
    QFETCH(int, answer);

    QuestionBox box(nullptr, "Load them?", Dialogs::Answer(preferred));
    box.show();
    QApplication::setActiveWindow(&box);
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QVERIFY(!box.cancel->isVisible());
    QCOMPARE(box.yes->isDefault(), preferred == int(Dialogs::Answer::Yes));
    QTest::keyClick(QApplication::focusWidget(), key ? Qt::Key(key) : Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(int(box.answer()), answer);
}

QTEST_MAIN(DamagedListTest)
#include "DamagedListTest.moc"
