// Program files dropped on the window from a file manager: which drags the
// window takes, the blocks a drop adds, and the files it refuses.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "document/Vocabulary.h"
#include "startup/LaunchListPolicy.h"
#include "window/tests/support/FormFixture.h"

using namespace pellugo;
using namespace pellugo::test;

namespace {

// An exe block as the browse button leaves it; {C:} stands for how the
// simulator names drive C:.
std::string exeBlock(const std::string &name, const std::string &path)
{
    return "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=" + name + "\n  Path={C:}\\" + path
        + "\n  CommandLine=\n  NewConsole=True\n";
}

std::string dllBlock(const std::string &name, const std::string &path)
{
    return "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=" + name + "\n  Path={C:}\\" + path + "\n";
}

QUrl fileUrl(const std::filesystem::path &file)
{
    return QUrl::fromLocalFile(QString::fromStdU16String(file.u16string()));
}

QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// How the window answered a drag event.
struct Answer {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

Answer send(QWidget *target, QEvent::Type type, const QMimeData *data,
            Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    const QPoint at = target->rect().center();
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return {event.isAccepted(), event.dropAction()};
    }
    QDropEvent event(at, actions, data, Qt::LeftButton, Qt::NoModifier, type);
    QCoreApplication::sendEvent(target, &event);
    return {event.isAccepted(), event.dropAction()};
}

// Drags `data` over `target` and drops it there, as a file manager would.
Answer dragAndDrop(QWidget *target, const QMimeData *data)
{
    if (!send(target, QEvent::DragEnter, data).accepted)
        return {};
    return send(target, QEvent::Drop, data);
}

} // namespace

class DropTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void dragEnter_data();
    void dragEnter();
    void drop_data();
    void drop();
    void aDropOnTheValueBoxAddsABlock();
    void aDroppedProgramTheListNamesIsShownNotAddedAgain();
};

void DropTest::dragEnter_data()
{
    QTest::addColumn<QStringList>("urls");  // "FILE": a local file; else taken as it is
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("answer");  // the drop action shown; IgnoreAction: not taken

    const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::newRow("a local file") << QStringList{"FILE"} << "" << all << int(Qt::CopyAction);
    QTest::newRow("two local files") << QStringList{"FILE", "FILE"} << "" << all << int(Qt::CopyAction);
    QTest::newRow("a link is as good as a copy") << QStringList{"FILE"} << "" << int(Qt::LinkAction)
                                                 << int(Qt::LinkAction);
    // The file would be the file manager's to delete after the drop.
    QTest::newRow("only a move") << QStringList{"FILE"} << "" << int(Qt::MoveAction) << int(Qt::IgnoreAction);
    QTest::newRow("a web address") << QStringList{"https://example.org/tool.exe"} << "" << all
                                   << int(Qt::IgnoreAction);
    QTest::newRow("a local file and a web address") << QStringList{"FILE", "https://example.org/tool.exe"} << ""
                                                    << all << int(Qt::IgnoreAction);
    QTest::newRow("text naming a file") << QStringList{} << "/tmp/tool.exe" << all << int(Qt::IgnoreAction);
}

void DropTest::dragEnter()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(int, actions);
    QFETCH(int, answer);

    FormFixture run;
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    QVERIFY(form.acceptDrops());
    run.writeProgram("Tools\\tool.exe");
    QList<QUrl> asUrls;
    for (const QString &url : urls)
        asUrls.append(url == "FILE" ? fileUrl(run.driveC() / "Tools" / "tool.exe") : QUrl(url));
    const std::unique_ptr<QMimeData> data(urlData(asUrls));
    if (!text.isEmpty())
        data->setText(text);
    const std::string before = dump(run.entries());

    const Answer entered = send(&form, QEvent::DragEnter, data.get(), Qt::DropActions(actions));
    if (entered.accepted) {
        // The drag leaves again: the application delivers the rest of a drag
        // to the widget that took it, and this window is gone after the row.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&form, &leave);
    }
    QCOMPARE(entered.accepted, answer != Qt::IgnoreAction);
    if (entered.accepted)
        QCOMPARE(int(entered.action), answer);

    // Dropped all the same, what the window does not take changes nothing.
    if (!entered.accepted) {
        QVERIFY(!send(&form, QEvent::Drop, data.get(), Qt::DropActions(actions)).accepted);
        QCoreApplication::processEvents();
        QCOMPARE(dump(run.entries()), before);
        QVERIFY(run.dialogs.messages.isEmpty());
    }
    QVERIFY(run.dialogs.errors.isEmpty());
}

void DropTest::drop_data()
{
    QTest::addColumn<bool>("dll");
    QTest::addColumn<QStringList>("files");    // below drive C:; "~/" below the run's folder, outside every drive
    QTest::addColumn<QString>("added");        // the blocks appended, as dumped
    QTest::addColumn<QStringList>("refused");  // the files refused, in the drop's order
    QTest::addColumn<QString>("chosen");       // the chosen file name after the drop

    QTest::newRow("a program, exe.xml") << false << QStringList{"Tools/my.tool.exe"}
                                        << QString::fromStdString(exeBlock("my.tool", "Tools\\my.tool.exe"))
                                        << QStringList{} << "my.tool.exe";
    QTest::newRow("a library, dll.xml") << true << QStringList{"Modules/Nav.DLL"}
                                        << QString::fromStdString(dllBlock("Nav", "Modules\\Nav.DLL"))
                                        << QStringList{} << "Nav.DLL";
    QTest::newRow("a library, exe.xml") << false << QStringList{"Modules/nav.dll"} << ""
                                        << QStringList{"Modules/nav.dll"} << "";
    QTest::newRow("a program, dll.xml") << true << QStringList{"Tools/a.exe"} << "" << QStringList{"Tools/a.exe"}
                                        << "";
    // A program the list names already gets no second block.
    QTest::newRow("the same program twice") << false << QStringList{"Tools/a.exe", "Tools/b.exe", "Tools/a.exe"}
                                            << QString::fromStdString(exeBlock("a", "Tools\\a.exe") + exeBlock("b", "Tools\\b.exe"))
                                            << QStringList{} << "b.exe";
    // Each file by the same rules: the refused ones keep none of the others out.
    QTest::newRow("several, two refused")
        << false << QStringList{"Tools/a.exe", "Tools/readme.txt", "~/elsewhere/far.exe", "Tools/b.exe"}
        << QString::fromStdString(exeBlock("a", "Tools\\a.exe") + exeBlock("b", "Tools\\b.exe"))
        << QStringList{"Tools/readme.txt", "~/elsewhere/far.exe"} << "b.exe";
}

void DropTest::drop()
{
    QFETCH(bool, dll);
    QFETCH(QStringList, files);
    QFETCH(QString, added);
    QFETCH(QStringList, refused);
    QFETCH(QString, chosen);
#ifdef _WIN32
    if (files.join(' ').contains("~/"))
        QSKIP("Windows reaches every file it has: no drive mapping to fall outside of");
#endif

    FormFixture run;
    // Rows enough that two open blocks run past the tree's foot.
    run.writeLaunchFile(launchXml("<Descr>Launch</Descr><Filename>exe.xml</Filename><Disabled>False</Disabled>"
                                  "<Launch.ManualLoad>False</Launch.ManualLoad>"),
                        dll ? "dll.xml" : "exe.xml");
    TForm1 &form = run.start(dll ? std::vector<std::string>{"-d"} : std::vector<std::string>{});
    QVERIFY(run.showActive());
    const std::string before = dump(run.entries());
    // With the system's separators, as a dropped file's URL gives its path.
    const auto host = [&](const QString &file) {
        std::filesystem::path path =
            file.startsWith("~/") ? run.folder() / file.mid(2).toStdString() : run.driveC() / file.toStdString();
        return path.make_preferred();
    };
    QList<QUrl> urls;
    for (const QString &file : files) {
        writeFile(host(file), programBytes());
        urls.append(fileUrl(host(file)));
    }
    const std::unique_ptr<QMimeData> data(urlData(urls));

    const Answer dropped = dragAndDrop(&form, data.get());

    QVERIFY(dropped.accepted);
    QCOMPARE(int(dropped.action), int(Qt::CopyAction));
    QCOMPARE(QString::fromStdString(dump(run.entries())),
             QString::fromStdString(before) + added.replace("{C:}", QString::fromStdString(run.driveCText())));
    QCOMPARE(QString::fromStdString(form.chosenFileName()), chosen);
    if (!added.isEmpty()) {
        // The first added block selected and on top, every added one open.
        const Item &first = run.item("Launch.Addon[1]");
        QCOMPARE(run.selected(), &first);
        const int top = form.tree->visualRect(form.model()->indexOf(first)).top();
        QVERIFY(top == 0 || form.tree->verticalScrollBar()->value() == form.tree->verticalScrollBar()->maximum());
        for (const auto &root : run.entries().roots())
            QCOMPARE(form.tree->isExpanded(form.model()->indexOf(*root)), isAddonBlock(*root));
        QCOMPARE(form.Label2->text().toStdString(), run.value("Launch.Addon[1]/Name"));
        QCOMPARE(QApplication::focusWidget(), form.tree);
    }

    // Told in one box once the drop is over, as each file's refusal says it.
    QVERIFY(run.dialogs.messages.isEmpty());
    QTRY_COMPARE(run.dialogs.messages.size(), refused.isEmpty() ? 0 : 1);
    if (!refused.isEmpty()) {
        QStringList expected;
        for (const QString &file : refused) {
            const std::string refusal = droppedPath(form.state(), host(file)).refusal;
            QVERIFY(refusal.find(pathText(host(file))) != std::string::npos);
            expected.append(QString::fromStdString(refusal));
        }
        QCOMPARE(run.dialogs.messages.constFirst().text, expected.join("\n\n"));
    }
    QVERIFY(run.dialogs.errors.isEmpty());
}

// File managers offer a file's address as text too, which the edit box
// would take in as the selected item's value.
void DropTest::aDropOnTheValueBoxAddsABlock()
{
    FormFixture run;
    run.writeLaunchFile(launchXml("<Descr>Launch</Descr>"));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    run.click("Descr");
    QVERIFY(form.Edit1->isVisible());
    const std::string tool = run.writeProgram("Tools\\tool.exe");
    const std::unique_ptr<QMimeData> data(urlData({fileUrl(run.driveC() / "Tools" / "tool.exe")}));
    data->setText(data->urls().constFirst().toString());

    QVERIFY(dragAndDrop(form.Edit1, data.get()).accepted);

    QCOMPARE(run.value("Descr"), std::string("Launch"));
    QCOMPARE(run.value("Launch.Addon/Path"), tool);
    QCOMPARE(run.selected(), &run.item("Launch.Addon"));
}

// A program the list names already, in another spelling of its Path, gets
// no second block: the block that names it is shown, and the list is saved
// with it once.
void DropTest::aDroppedProgramTheListNamesIsShownNotAddedAgain()
{
    FormFixture run;
    const std::string tool = run.writeProgram("Tools\\tool.exe");
    std::string spelled = tool;
    spelled.insert(spelled.rfind('\\'), "\\.");
    run.writeLaunchFile(launchXml("<Descr>Launch</Descr><Launch.Addon><Disabled>False</Disabled><Name>Tool</Name><Path>"
                                  + spelled + "</Path></Launch.Addon>"));
    TForm1 &form = run.start();
    QVERIFY(run.showActive());
    QCoreApplication::processEvents();
    const std::string before = dump(run.entries());
    const std::unique_ptr<QMimeData> data(urlData({fileUrl(run.driveC() / "Tools" / "tool.exe")}));

    QVERIFY(dragAndDrop(&form, data.get()).accepted);

    QCOMPARE(dump(run.entries()), before);
    QCOMPARE(run.selected(), &run.item("Launch.Addon[1]"));
    run.dialogs.answers.push_back(Dialogs::Answer::Yes);
    QVERIFY(form.close());
    const QString saved = QString::fromStdString(readFile(form.state().launchFile));
    QCOMPARE(saved.count(QStringLiteral("<Launch.Addon>")), 1);
    QCOMPARE(run.dialogs.questions.size(), 1);
    QVERIFY(run.dialogs.errors.isEmpty());
}

QTEST_MAIN(DropTest)
#include "DropTest.moc"
