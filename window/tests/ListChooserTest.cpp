// The choice at start, offscreen: which rows it shows in which order, and
// that Enter, a double click or Open pick the current row and Escape none.

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "startup/ListChoice.h"
#include "host/Simulators.h"
#include "window/ListChooser.h"

using namespace pellugo;

namespace {

// Builds three offers that differ in what is known about them: a readable list of an installed
// simulator, one with neither a block count nor a time of change, and a default-made one that
// stands for a list still to be created. The tests find rows by position, so the order in offers
// matters.
ListChoice sampleChoice()
{
    ListChoice choice;
    choice.texts = listChoiceTexts(Texts(), Mode::Exe, true);
    ListOffer steam;
    steam.location = simulatorById("msfs2020");
    steam.file = "/prefix/drive_c/users/pilot/AppData/Roaming/Microsoft Flight Simulator/exe.xml";
    steam.installed = true;
    steam.blocks = 12;
    steam.lastChange = std::chrono::system_clock::now();
    ListOffer damaged;
    // Its mode is Dll while the texts above are made for Mode::Exe, which gives the "dll.xml, not
    // exe.xml" wording. With installed and blocks left unset, its row reads "never started" and
    // "cannot be read".
    damaged.location = simulatorById("p3d5-all");
    damaged.mode = Mode::Dll;
    damaged.file = "/prefix/drive_c/ProgramData/Lockheed Martin/Prepar3D v5/dll.xml";
    choice.offers = {steam, damaged, ListOffer{}};
    return choice;
}

} // namespace

class ListChooserTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryOfferInItsOrder()
    {
        ListChooser chooser(nullptr, sampleChoice());
        QTreeWidget *lists = chooser.lists;
        QCOMPARE(lists->topLevelItemCount(), 3);
        // Reads the first four columns. The fifth holds the time of the last change, taken from
        // the clock, so it is only checked for not being empty.
        const auto row = [&](int at) {
            QStringList texts;
            for (int column = 0; column < 4; ++column)
                texts << lists->topLevelItem(at)->text(column);
            return texts;
        };
        QCOMPARE(row(0), (QStringList{"Microsoft Flight Simulator (2020), Steam", "exe.xml", "installed", "12"}));
        QVERIFY(!lists->topLevelItem(0)->text(4).isEmpty());
        // A list of the other kind says so in place of its name.
        QCOMPARE(row(1), (QStringList{"Prepar3D v5, all users", "dll.xml, not exe.xml", "never started",
                                      "cannot be read"}));
        QCOMPARE(lists->topLevelItem(1)->toolTip(0),
                 QStringLiteral("/prefix/drive_c/ProgramData/Lockheed Martin/Prepar3D v5/dll.xml"));
        QCOMPARE(row(2), (QStringList{"A new exe.xml for Microsoft Flight Simulator X", "", "", ""}));
        QCOMPARE(lists->currentItem(), lists->topLevelItem(0));
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Choose a launch list"));

        // The row the choice pre-selects is the current one.
        ListChoice dll = sampleChoice();
        // Row 2, not 0: a chooser that ignored preselected would stay on the first row and fail
        // here.
        dll.preselected = 2;
        ListChooser other(nullptr, dll);
        QCOMPARE(other.lists->currentItem(), other.lists->topLevelItem(2));
    }

    void picksTheCurrentRowOrNone_data()
    {
        // downs counts presses of Down from row 0, so two presses land on row 2, the new list.
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("picked");  // -1: none
        QTest::newRow("Enter on the first") << 0 << "enter" << 0;
        QTest::newRow("Enter on the second") << 1 << "enter" << 1;
        QTest::newRow("Open on the new list") << 2 << "open" << 2;
        QTest::newRow("double click") << 1 << "double click" << 1;
        QTest::newRow("Escape") << 1 << "escape" << -1;
    }

    void picksTheCurrentRowOrNone()
    {
        QFETCH(int, downs);
        QFETCH(QString, how);
        QFETCH(int, picked);
        ListChooser chooser(nullptr, sampleChoice());
        // open() returns at once, where exec() would block until the dialog closed and the keys
        // below would never be sent.
        chooser.open();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(chooser.lists, Qt::Key_Down);
        if (how == "enter") {
            QTest::keyClick(chooser.lists, Qt::Key_Return);
        } else if (how == "open") {
            chooser.openButton->click();
        } else if (how == "escape") {
            QTest::keyClick(chooser.lists, Qt::Key_Escape);
        } else {
            QTreeWidget *lists = chooser.lists;
            // visualItemRect answers in viewport coordinates, so the mouse events go to the
            // viewport and not to the tree itself.
            const QRect place = lists->visualItemRect(lists->currentItem());
            // A double click follows a click, as a mouse sends it.
            QTest::mouseClick(lists->viewport(), Qt::LeftButton, {}, place.center());
            QTest::mouseDClick(lists->viewport(), Qt::LeftButton, {}, place.center());
        }
        QVERIFY(!chooser.isVisible());
        // The Escape case has moved to row 1 first, so its empty result shows that picked() is not
        // just the current row.
        QCOMPARE(chooser.picked(), picked < 0 ? std::nullopt : std::optional<std::size_t>(picked));
    }
};

QTEST_MAIN(ListChooserTest)
#include "ListChooserTest.moc"
