#pragma once
// The main window of the editor: the entry tree on the left, the value of the
// selected item beside it, the add-on commands below, and the save question
// on closing. Each event runs the handler named after its control and event.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "document/EntryTree.h"
#include "addons/EntryRules.h"
#include "window/ListReader.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Startup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QSessionManager;

namespace pellugo {

class Dialogs;
class EntryModel;
class ListJudge;
class EntryTreeView;
class Picture;
class RunWatch;
struct KeptCopy;
struct ProcessSource;
struct ProcessView;

class TForm1 final : public QWidget {
    Q_OBJECT
public:
    // The start-up steps that FormCreate runs before the window is first shown.
    using StartupSteps = std::function<StartupState()>;
    // The start-up steps for another list picked while the window is open
    // (Ctrl+O), as --sim or the designed list opens it.
    using ReopenSteps = std::function<StartupState(const LaunchRequest &request)>;

    // Creates the controls, then runs FormCreate. `dialogs` must outlive the
    // window. Without `reopen`, no other list is offered.
    TForm1(StartupSteps startup, Dialogs &dialogs, QWidget *parent = nullptr, ReopenSteps reopen = {});
    ~TForm1() override;

    // The controls, named as designed. The window owns them.
    EntryTreeView *const tree;
    QLineEdit *const Edit1;
    QPushButton *const Button1;
    QPushButton *const Button2;
    QLineEdit *const Edit2;
    QCheckBox *const CheckBox1;
    QPushButton *const Button3;
    QLabel *const Label1;
    QPushButton *const Button4;
    QPushButton *const Button5;
    QLabel *const Label2;
    Picture *const Image1;
    QLabel *const Label3;
    // Beyond the design: why the selected item's add-on does not start,
    // under the value; hidden when there is nothing to say.
    QLabel *const FindingsLabel;

    [[nodiscard]] const EntryTree &entries() const { return m_entries; }
    [[nodiscard]] EntryModel *model() const { return m_model; }
    [[nodiscard]] const StartupState &state() const { return m_state; }
    // What the latest judging of the add-on blocks found, once it is in.
    [[nodiscard]] const std::vector<EntryFinding> &findings() const { return m_findings; }
    // The file-name part of the file last accepted in the browse dialog.
    [[nodiscard]] const std::string &chosenFileName() const { return ChosenFileName; }
    // The browse dialog's filter, counted from 1.
    [[nodiscard]] int openFilterIndex() const { return m_openFilterIndex; }

    // The desktop session asks whether the program may end; false refuses.
    [[nodiscard]] bool sessionMayEnd(bool interactionAllowed);

    // A long list is read beside the window (see ListReader): until it is
    // in, the window shows without entries and takes no input.
    [[nodiscard]] bool readingList() const;
    // Waits for a list being read and shows it now.
    void waitForList();
    // A long list is judged beside the window (see ListJudge): true until
    // the findings of the latest judging are in.
    [[nodiscard]] bool judging() const;

public slots:
    void FormCreate();
    // Asks whether to save and returns whether the window may close.
    [[nodiscard]] bool FormCloseQuery();
    void treeChange();
    void Edit1Change();
    void CheckBox1Enter();
    void CheckBox1Exit();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Image1Click();
    // Beyond the design, on the tree: Ctrl+V merges the add-on blocks of the
    // clipboard's text into the list as `add --block` does; Ctrl+C puts the
    // selected item's add-on block on the clipboard as a save writes it.
    void pasteBlocks();
    void copyBlock();
    // The tree's context menu (right click, the Menu key, Shift+F10) with
    // what the selected row allows, each with its shortcut; made here and
    // shown at `where` in the tree's coordinates, or returned unshown for
    // a test to look at.
    QMenu *treeMenu();
    void showTreeMenu(const QPoint &where);
    // Ctrl+T: how the selected exe.xml block starts its program: through
    // Pellugo's starter with start options, or directly.
    void editStartOptions();
    // Ctrl+H: the copies Pellugo keeps of the list, what changed since each,
    // and one of them restored into the editor as an unsaved change.
    void showHistory();
    // Ctrl+O: the choice of lists; the one picked opens in this window, once
    // the save question has been answered for unsaved changes.
    void openAnotherList();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Program files dropped from a file manager: each gets a block as New
    // AddOn and the browse button together would give it.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Brings such drops over the value's edit box to the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    // Takes what start-up settled: the texts, the caption, then the list.
    void takeStartup(StartupState state);
    // Asks the save question and saves after Yes; true when the list may be
    // left (saved, or No).
    [[nodiscard]] bool askToSave();
    // True when the tree holds what the list's file does not: edits, a
    // restored copy, recovered entries not yet written.
    [[nodiscard]] bool hasUnsavedChanges() const;
    // Puts the copy of `kept` into the editor after asking, as an unsaved change.
    void restoreCopy(const KeptCopy &kept);
    void commitData(QSessionManager &manager);

    // Runs a handler's body; a failure that escapes it shows in an error box
    // and the program runs on. Returns false after a failure.
    template <typename Body>
    bool guarded(Body &&body) noexcept;
    void showFailure(const QString &message) noexcept;

    void applyTexts();
    // Judges every add-on block again and shows what it found.
    void judge();
    // After a list is opened: at once while the window shows, else once its
    // first picture is out, so that looking at every program's file does not
    // keep the window from appearing; after a list read beside the window,
    // once the picture with it is out.
    void judgeOpenedList(bool afterPaint = false);
    // Shows the findings about the selected item's add-on block, or about
    // the whole list for a header item, in FindingsLabel.
    void showFindings();
    // Marks in the tree which add-on blocks' programs run, or libraries are
    // loaded, in what the running-programs watch saw; no marks while the
    // simulator does not run.
    void showRunning(const ProcessView &view, const ProcessSource &source);
    // Opens the launch list as the opening policy decides and shows the
    // outcome, once it is read.
    void openList();
    // Shows what opening the list gave and asks what that calls for;
    // `beside`: it was read beside the window.
    void showOpenedList(ListReader::Opened &read, bool beside);
    // Writes the list after the save question's Yes, first asking what to do
    // when another program changed the file meanwhile. True once written.
    [[nodiscard]] bool saveList();
    // Sets every Disabled of `block` to False.
    void switchOn(const Item &block);
    // The list's writers' lock, taken at once or, while another Pellugo
    // writer holds it, waited for with a box that offers Cancel; null when
    // the user cancelled. Throws ListLockError.
    [[nodiscard]] std::unique_ptr<ListLock> waitForWritersTurn();
    [[nodiscard]] Item *selectedItem() const;
    void selectItem(const Item &item);
    void scrollToTop(const Item &item);
    void hideValueArea();
    // Shows `block`, just appended, as New AddOn leaves it: selected, the
    // only block open, scrolled to the top, the focus in the tree.
    void showAddedBlock(const Item &block);
    // Fills the block of `path` from the file chosen for it, as the list
    // names it; without a Path item only the chosen name is kept.
    void takeChosenFile(const Item *path, const std::string &windowsPath);
    [[nodiscard]] std::string currentLayout() const;

    Dialogs &m_dialogs;
    StartupSteps m_startup;
    ReopenSteps m_reopen;
    StartupState m_state;
    OpenedList m_opened;
    EntryTree m_entries;
    EntryModel *const m_model;
    ListReader *const m_reader;
    ListJudge *const m_judge;

    // The item whose value the check box stores when the focus leaves it;
    // set each time the box takes the focus, -1 when no item was selected then.
    std::int32_t CheckItemIndex = 0;
    // The box's state when it took the focus, as the item's value shows it;
    // leaving it in another state stores the change.
    bool m_checkedOnEnter = false;
    std::string ChosenFileName;
    // What the judge knows of the open list, made at its first judging.
    std::optional<JudgeContext> m_judgeContext;
    // The judging waits for the next picture: the list was opened before
    // the window first showed, or read beside it.
    bool m_judgeAfterPaint = false;
    std::vector<EntryFinding> m_findings;
    // Looks at the running programs of the open list every few seconds.
    RunWatch *m_runWatch = nullptr;
    int m_openFilterIndex = 1;
    std::filesystem::path m_lastPicked;  // the file the browse dialog gave last; empty: none yet
    // The list as it was when the desktop session got leave to end; the
    // close that follows needs no second question while it is unchanged.
    std::string m_sessionAnsweredFor;
    // The tree in the saved layout as it was opened or last saved, taken
    // just before its first change since (nothing: unchanged), and whether
    // the file holds something else all the same (recovered entries not yet
    // written).
    std::optional<std::string> m_savedLayout;
    bool m_fileDiffers = false;
};

} // namespace pellugo
