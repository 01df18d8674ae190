#include "window/Unit1.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <stop_token>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "document/AddonBlocks.h"
#include "document/ListLock.h"
#include "document/Text.h"
#include "document/PastedBlocks.h"
#include "document/Vocabulary.h"
#include "document/Save.h"
#include "document/Utf8.h"
#include "addons/AddonStatus.h"
#include "addons/StarterBlocks.h"
#include "startup/LaunchListPolicy.h"
#include "startup/ListChoice.h"
#include "startup/ListHistory.h"
#include "window/Artwork.h"
#include "window/ControlNames.h"
#include "window/Dialogs.h"
#include "window/EntryModel.h"
#include "window/EntryTreeView.h"
#include "window/HistoryDialog.h"
#include "window/StartOptionsDialog.h"
#include "window/FormDesign.h"
#include "window/ListJudge.h"
#include "window/ListReader.h"
#include "window/Picture.h"
#include "window/QtText.h"
#include "window/QtTranslations.h"
#include "window/RunWatch.h"

namespace pellugo {

namespace {

QFont formFont()
{
    // The window is designed around an 8-point sans-serif face; the first of
    // these that the system has stands in for it.
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setBold(false);
    return font;
}

template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TForm1::TForm1(StartupSteps startup, Dialogs &dialogs, QWidget *parent, ReopenSteps reopen)
    : QWidget(parent),
      tree(named(new EntryTreeView(19 * logicalDpiY() / DesignDpi, this), "tree")),
      Edit1(named(new QLineEdit(QStringLiteral("Edit1"), this), "Edit1")),
      Button1(named(new QPushButton(QStringLiteral("&New AddOn"), this), "Button1")),
      Button2(named(new QPushButton(QStringLiteral("&Del AddOn"), this), "Button2")),
      Edit2(named(new QLineEdit(QStringLiteral("Edit2"), this), "Edit2")),
      CheckBox1(named(new QCheckBox(QStringLiteral("Disabled"), this), "CheckBox1")),
      Button3(named(new QPushButton(QStringLiteral("->"), this), "Button3")),
      Label1(named(new QLabel(this), "Label1")),
      Button4(named(new QPushButton(QStringLiteral("E&xit"), this), "Button4")),
      Button5(named(new QPushButton(QStringLiteral("&Clear Structure"), this), "Button5")),
      Label2(named(new QLabel(QStringLiteral("Label2"), this), "Label2")),
      Image1(named(new Picture(this), "Image1")),
      Label3(named(new QLabel(QStringLiteral("Hinweis"), this), "Label3")),
      FindingsLabel(named(new QLabel(this), "FindingsLabel")),
      m_dialogs(dialogs),
      m_startup(std::move(startup)),
      m_reopen(std::move(reopen)),
      m_model(new EntryModel(m_entries, this)), m_reader(new ListReader(this)), m_judge(new ListJudge(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvamo (exe.xml)"));
    setWindowIcon(QIcon(QPixmap::fromImage(pellugoIcon())));
    setFont(formFont());

    const double scale = static_cast<double>(logicalDpiY()) / DesignDpi;
    const auto scaled = [scale](int length) { return qRound(length * scale); };
    resize(scaled(FormDesignWidth), scaled(FormDesignHeight));
    // Raising each control in the table's order stacks later rows on top.
    for (const ControlDesign &row : formControls()) {
        auto *widget = findChild<QWidget *>(q(row.name), Qt::FindDirectChildrenOnly);
        if (!widget)
            throw std::logic_error("The form has no control " + std::string(row.name));
        widget->setGeometry(scaled(row.x), scaled(row.y), scaled(row.width), scaled(row.height));
        widget->raise();
        if (!row.visible)
            widget->hide();
        if (!row.hint.empty())
            widget->setToolTip(q(row.hint));
    }

    for (QLabel *label : {Label1, Label2, Label3}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    QPalette maroon = Label3->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    Label3->setPalette(maroon);
    FindingsLabel->setTextFormat(Qt::PlainText);
    FindingsLabel->setWordWrap(true);
    FindingsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FindingsLabel->setPalette(maroon);

    Image1->setImage(pellugoLogo());
    Image1->setCursor(Qt::PointingHandCursor);

    // A value may be of any length.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    CheckBox1->setTristate(false);

    // No button answers Enter or Escape unless it holds the focus.
    for (QPushButton *button : {Button1, Button2, Button3, Button4, Button5}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // As the controls stand on the form: the tree, the value (the edit box
    // or the check box in its place) and its browse button, the buttons
    // below row by row, the logo last.
    setTabOrder(tree, Edit1);
    setTabOrder(Edit1, CheckBox1);
    setTabOrder(CheckBox1, Button3);
    setTabOrder(Button3, Edit2);
    setTabOrder(Edit2, Button2);
    setTabOrder(Button2, Button5);
    setTabOrder(Button5, Button1);
    setTabOrder(Button1, Button4);
    setTabOrder(Button4, Image1);

    tree->setModel(m_model);

    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm1::treeChange);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm1::showFindings);
    // textChanged, unlike textEdited, also reports setText: the browse command
    // stores the chosen path by setting the text.
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    // The check box's enter and exit: the focus moving between it and another
    // control of this window, not the window itself losing or regaining it.
    connect(qApp, &QApplication::focusChanged, this, &TForm1::focusChanged);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Image1, &Picture::clicked, this, &TForm1::Image1Click);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::commitData);
    setAcceptDrops(true);
    Edit1->installEventFilter(this);
    new QShortcut(QKeySequence::Paste, tree, this, &TForm1::pasteBlocks, Qt::WidgetShortcut);
    new QShortcut(QKeySequence::Copy, tree, this, &TForm1::copyBlock, Qt::WidgetShortcut);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), tree, this, &TForm1::editStartOptions, Qt::WidgetShortcut);
    // Anywhere in the window: the list's history, another list.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this, this, &TForm1::showHistory);
    new QShortcut(QKeySequence::Open, this, this, &TForm1::openAnotherList);
    // What the shortcuts do, where a mouse or the Menu key finds it.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &TForm1::showTreeMenu);
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), tree, this, [this] {
        const QModelIndex current = tree->currentIndex();
        showTreeMenu(current.isValid() ? tree->visualRect(current).center() : QPoint(0, 0));
    }, Qt::WidgetShortcut);
    // Insert and Delete in the tree do what New AddOn and Del AddOn do, and
    // only when the button could be pressed.
    for (const auto &[key, button] : {std::pair{Qt::Key_Insert, Button1}, std::pair{Qt::Key_Delete, Button2}}) {
        new QShortcut(QKeySequence(key), tree, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        }, Qt::WidgetShortcut);
    }
    // What a screen reader says of the value field, the check box and Del
    // AddOn follows the selected item and its add-on's name.
    const auto nameSelected = [this] {
        if (!m_state.texts.treeName.empty())
            nameSelectedControls(*this, m_state.texts, m_state.mode);
    };
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, nameSelected);
    connect(m_model, &QAbstractItemModel::dataChanged, this, nameSelected);
    // The tree as the file holds it, kept from just before its first change.
    connect(m_model, &EntryModel::aboutToChange, this, [this] {
        if (!m_savedLayout)
            m_savedLayout = currentLayout();
    });
    m_runWatch = new RunWatch(
        [this](const ProcessView &view, const ProcessSource &source) { guarded([&] { showRunning(view, source); }); },
        this);

    FormCreate();
}

TForm1::~TForm1()
{
    // The child widgets outlive this class's members: cut them off from the
    // handlers and from the entry tree before the members go.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(tree->selectionModel(), nullptr, this, nullptr);
    disconnect(Edit1, nullptr, this, nullptr);
    Edit1->removeEventFilter(this);
    // Its last look ends before the tree it marks goes; so does a reading.
    delete m_runWatch;
    delete m_reader;
    delete m_judge;
    delete tree;
    delete m_model;
    // Qt speaks the window's language only while the window lives.
    useQtTranslations(false);
}

template <typename Body>
bool TForm1::guarded(Body &&body) noexcept
{
    try {
        body();
        return true;
    } catch (const std::exception &failure) {
        showFailure(QString::fromUtf8(failure.what()));
    } catch (...) {
        showFailure(QStringLiteral("Unknown failure"));
    }
    return false;
}

void TForm1::showFailure(const QString &message) noexcept
{
    try {
        m_dialogs.error(this, message);
    } catch (...) {
        // Nothing is left to show it with.
    }
}

// ---- Start-up ----

void TForm1::FormCreate()
{
    guarded([&] { takeStartup(m_startup()); });
}

void TForm1::takeStartup(StartupState state)
{
    m_state = std::move(state);
    setWindowTitle(q(m_state.windowCaption));
    Label3->setVisible(m_state.showLabel3);
    applyTexts();
    m_model->setHelp(m_state.mode, m_state.texts.german);
    for (const std::string &failure : m_state.errors)
        showFailure(q(failure));
    if (!m_state.prefixMessage.empty())
        m_dialogs.message(this, q(m_state.prefixMessage));
    openList();
}

void TForm1::applyTexts()
{
    const Texts &texts = m_state.texts;
    Button1->setText(q(texts.button1Caption));
    Button2->setText(q(texts.button2Caption));
    Button4->setText(q(texts.button4Caption));
    Button5->setText(q(texts.button5Caption));
    Button1->setToolTip(hintText(texts.button1Hint));
    Button2->setToolTip(hintText(texts.button2Hint));
    Button3->setToolTip(hintText(texts.button3Hint));
    Button4->setToolTip(hintText(texts.button4Hint));
    Button5->setToolTip(hintText(texts.button5Hint));
    Label3->setText(q(texts.label3Caption));
    Label3->setToolTip(hintText(texts.label3Hint));
    Image1->setToolTip(hintText(texts.image1Hint));
    nameControls(*this, texts);
    // Qt's own words, in its standard buttons and dialogs, speak the same language.
    useQtTranslations(texts.german);
    m_dialogs.setQuestionTitle(q(texts.confirmCaption));
    m_model->setSwitchedOffWord(q(texts.switchedOffMark));
}

void TForm1::openList()
{
    // A long list is read beside the window, which shows itself meanwhile
    // with nothing to work on yet.
    m_reader->open(m_state, [this](std::unique_ptr<ListReader::Opened> read, std::exception_ptr failure) {
        const bool beside = !isEnabled();
        setEnabled(true);
        guarded([&] {
            if (failure)
                std::rethrow_exception(failure);
            showOpenedList(*read, beside);
        });
        if (beside && !focusWidget())
            tree->setFocus();
    });
    if (m_reader->reading())
        setEnabled(false);
}

void TForm1::waitForList()
{
    m_reader->finish();
}

bool TForm1::readingList() const
{
    return m_reader->reading();
}

void TForm1::showOpenedList(ListReader::Opened &read, bool beside)
{
    m_state.values = read.state.values;
    // Opening is no change to keep the tree from before for.
    m_savedLayout.emplace();
    m_model->rebuild([&](EntryTree &entries) {
        entries.swap(read.tree);
        m_opened = std::move(read.opened);
    });
    if (m_opened.recovered) {
        // One box says what is wrong and offers what could be recovered.
        if (m_dialogs.askYesNo(this, q(m_opened.message), Dialogs::Answer::Yes))
            m_model->rebuild([&](EntryTree &entries) { acceptRecovery(entries, m_state, m_opened); });
    } else if (!m_opened.message.empty()) {
        m_dialogs.message(this, q(m_opened.message));
    }
    Label1->setText(q(m_opened.label1));
    // Which file this is, wherever start-up found it.
    Label1->setToolTip(shown(m_state.launchFile));
    Label1->setAccessibleDescription(Label1->toolTip());
    // The keyboard starts on the list's first item, framed; the value area
    // stays hidden until an item is chosen, as the window is designed.
    if (!m_entries.empty())
        tree->selectionModel()->setCurrentIndex(m_model->indexOf(m_entries.itemAt(0)), QItemSelectionModel::NoUpdate);
    // The tree as opened is laid out only once something is to change in
    // it, to tell edits from it; recovered entries are not in the file yet.
    // A new list from the header block holds nothing the user would miss
    // until something is changed in it.
    m_savedLayout.reset();
    m_fileDiffers = m_opened.state == OpenedList::State::Recovered;
    if (!m_opened.backupError.empty())
        showFailure(q(m_opened.backupError));
    judgeOpenedList(beside);
    m_runWatch->watch(processSourceFor(m_state, nullptr), m_state.mode);
}

void TForm1::showRunning(const ProcessView &view, const ProcessSource &source)
{
    // While the simulator does not run no block gets a mark: the blocks of a
    // long list are not gone through every few seconds for nothing.
    std::unordered_map<const Item *, EntryModel::RunMark> marks;
    if (runningSimulator(view.processes, source.simulatorPrograms)) {
        const ListStatus status =
            listStatus(m_entries, m_state.mode, view.processes, source.simulatorPrograms, view.simulatorLibraries);
        const std::vector<std::size_t> rows = blockRows(m_entries);
        for (const AddonStatus &addon : status.addons)
            marks[m_entries.roots()[rows[addon.index - 1]].get()] = {runMark(m_state.texts, addon, m_state.mode),
                                                                     runTip(m_state.texts, addon, m_state.mode)};
    }
    m_model->setRunMarks(std::move(marks));
}

// ---- Why an add-on does not start ----

void TForm1::judgeOpenedList(bool afterPaint)
{
    m_judgeContext.reset();
    m_judgeAfterPaint = afterPaint || !isVisible();
    if (!m_judgeAfterPaint)
        judge();
    else if (isVisible())
        update();
}

void TForm1::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_judgeAfterPaint)
        return;
    m_judgeAfterPaint = false;
    // Once this picture is out: the window's children are painted with it.
    QTimer::singleShot(0, this, [this] { guarded([&] { judge(); }); });
}

void TForm1::judge()
{
    if (!m_judgeContext)
        m_judgeContext = judgeContextFor(m_state);
    // A long list is judged beside the window, which goes on drawing.
    m_judge->judge(m_entries, m_state.values, *m_judgeContext, m_state.host,
                   [this](std::vector<EntryFinding> findings, std::exception_ptr failure) {
                       guarded([&] {
                           if (failure)
                               std::rethrow_exception(failure);
                           m_findings = std::move(findings);
                           m_model->setFindings(m_findings);
                           showFindings();
                       });
                   });
}

bool TForm1::judging() const
{
    return m_judge->judging();
}

void TForm1::showFindings()
{
    std::string text;
    if (const Item *s = selectedItem()) {
        const Item *root = s;
        while (root->parent())
            root = root->parent();
        text = findingsText(m_findings, isAddonBlock(*root) ? root : nullptr);
    }
    FindingsLabel->setText(q(text));
    FindingsLabel->setToolTip(q(text));
    FindingsLabel->setVisible(!text.empty());
}

// ---- Selection and value editing ----

Item *TForm1::selectedItem() const
{
    const QModelIndexList rows = tree->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->itemOf(rows.constFirst());
}

void TForm1::selectItem(const Item &item)
{
    tree->selectionModel()->setCurrentIndex(m_model->indexOf(item), QItemSelectionModel::ClearAndSelect
                                                                         | QItemSelectionModel::Rows);
}

void TForm1::scrollToTop(const Item &item)
{
    tree->scrollTo(m_model->indexOf(item), QAbstractItemView::PositionAtTop);
}

void TForm1::hideValueArea()
{
    for (QWidget *widget : std::initializer_list<QWidget *>{CheckBox1, Button2, Button3, Label2, Edit1})
        widget->hide();
}

void TForm1::treeChange()
{
    guarded([&] {
        const Item *selected = selectedItem();
        // Hiding the check box first keeps a hidden button's focus from
        // passing to the box on its way along the focus chain.
        CheckBox1->hide();
        Button2->hide();
        Button3->hide();
        Label2->hide();
        if (!selected)
            return;
        const Item &s = *selected;

        // Runs Edit1Change when the text differs, which stores the same value.
        Edit1->setText(q(m_entries.value(s)));
        const ValueControls controls = valueControlsFor(s);
        Edit1->setVisible(controls.editBox);
        if (controls.checkBox) {
            CheckBox1->show();
            CheckBox1->setText(q(s.name()));
            CheckBox1->setChecked(false);
            if (isTrue(m_entries.value(s)))
                CheckBox1->setChecked(true);
        }
        if (controls.browseButton)
            Button3->show();
        if (controls.deleteButton)
            Button2->show();
        if (controls.nameItem) {
            Label2->show();
            Label2->setText(q(m_entries.value(*controls.nameItem)));
        }
    });
}

void TForm1::Edit1Change()
{
    guarded([&] {
        if (const Item *s = selectedItem()) {
            std::string value = Edit1->text().toStdString();
            const bool changed = value != m_entries.value(*s);
            // A Path given to a block that had none switches it on, as a
            // program picked with "->" or dropped on the window does.
            const bool pathGiven = changed && s->parent() && isAddonBlock(*s->parent())
                                   && valueControlsFor(*s).browseButton && isBlank(m_entries.value(*s)) && !isBlank(value);
            m_model->setValue(*s, std::move(value));
            if (pathGiven)
                switchOn(*s->parent());
            // A block's Path, Name or Disabled decides what is found about it.
            if (changed && s->parent() && isAddonBlock(*s->parent()))
                judge();
        }
    });
}

void TForm1::CheckBox1Enter()
{
    guarded([&] {
        const Item *s = selectedItem();
        if (!s) {
            CheckItemIndex = -1;
            return;
        }
        CheckItemIndex = static_cast<std::int32_t>(m_entries.absoluteIndex(*s));
        if (isTrue(m_entries.values().at(static_cast<std::size_t>(CheckItemIndex))))
            CheckBox1->setChecked(true);
        m_checkedOnEnter = CheckBox1->isChecked();
    });
}

void TForm1::CheckBox1Exit()
{
    guarded([&] {
        if (CheckItemIndex < 0)
            return;
        // Only a change the user made is stored: passing through the box, or
        // toggling it back, leaves the value as it is, also one that is
        // neither True nor False.
        const bool checked = CheckBox1->isChecked();
        if (checked == m_checkedOnEnter)
            return;
        // Goes to the item that was selected when the box took the focus.
        m_model->setValue(m_entries.itemAt(static_cast<std::size_t>(CheckItemIndex)), std::string(boolWord(checked)));
        m_checkedOnEnter = checked;
        // Which of two blocks with the same Path counts depends on Disabled.
        judge();
    });
}

void TForm1::focusChanged(QWidget *old, QWidget *now)
{
    if (now == CheckBox1 && old && old->window() == this)
        CheckBox1Enter();
    else if (old == CheckBox1 && now && now->window() == this)
        CheckBox1Exit();
}

// ---- Add-on commands ----

void TForm1::Button1Click()
{
    guarded([&] {
        showAddedBlock(m_model->appendAddonBlock(m_state.mode));
        judge();
    });
}

void TForm1::showAddedBlock(const Item &block)
{
    Edit1->hide();
    CheckBox1->hide();
    Label2->hide();
    selectItem(block);
    tree->collapseAll();
    tree->expandRecursively(m_model->indexOf(block));
    scrollToTop(block);
    tree->setFocus();
}

void TForm1::Button2Click()
{
    guarded([&] {
        Item *s = selectedItem();
        if (s && s->hasChildren() && isAddonBlock(*s)) {
            m_model->remove(*s);
            // The blocks after it move up, and a copy may be alone now.
            judge();
        }
        // With no item selected, or none left, there is nothing to select.
        if (!s || m_entries.empty()) {
            hideValueArea();
            tree->setFocus();
            return;
        }
        const Item &first = m_entries.itemAt(0);
        selectItem(first);
        tree->collapseAll();
        scrollToTop(first);
        tree->setFocus();
    });
}

void TForm1::Button3Click()
{
    guarded([&] {
        Dialogs::OpenRequest request;
        request.folder = shown(browseStartFolder(m_state, m_lastPicked));
        request.filters = {QStringLiteral("exe-Files (*.exe)"), QStringLiteral("dll-Files (*.dll)")};
        request.filterIndex = m_state.mode == Mode::Dll ? 2 : m_openFilterIndex;
        const Dialogs::OpenResult result = m_dialogs.openFile(this, request);
        if (result.accepted) {
            m_openFilterIndex = result.filterIndex;
            m_lastPicked = hostPath(result.path);
            // The simulator reads the path as Windows sees it, if it can reach the file at all.
            const ChosenPath chosen = chosenPath(m_state, hostPath(result.path));
            if (chosen.windowsPath) {
                Edit1->setText(q(*chosen.windowsPath));
                takeChosenFile(selectedItem(), *chosen.windowsPath);
            } else {
                m_dialogs.message(this, q(chosen.refusal));
            }
        }
        Button2->hide();
        Label2->hide();
        CheckBox1->hide();
        judge();
    });
}

void TForm1::takeChosenFile(const Item *path, const std::string &windowsPath)
{
    if (!path) {
        ChosenFileName = fileNamePart(windowsPath);
        return;
    }
    m_model->setValue(*path, windowsPath);
    ChosenFileName = m_model->applyChosenFile(*path, windowsPath);
}

void TForm1::switchOn(const Item &block)
{
    for (const auto &child : block.children()) {
        if (sameName(child->name(), "disabled") && !child->hasChildren())
            m_model->setValue(*child, std::string(FalseWord));
    }
}

void TForm1::Button5Click()
{
    guarded([&] {
        m_model->clear();
        m_model->appendHeaderBlock(m_state.values.LaunchFileName);
        Button2->hide();
        Label2->hide();
        Edit1->hide();
        CheckBox1->hide();
        const Item &first = m_entries.itemAt(0);
        selectItem(first);
        scrollToTop(first);
        tree->setFocus();
        judge();
    });
}

// ---- Program files dropped on the window ----

namespace {

// The files a drag carries, as host paths; none unless it carries URLs and
// every one of them names a local file.
std::vector<std::filesystem::path> localFiles(const QMimeData *data)
{
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(hostPath(QDir::toNativeSeparators(url.toLocalFile())));
    }
    return files;
}

// The list only names a dropped file, which stays where it is: a copy or a
// link, never a move, after which the file manager could take it away.
bool takeDropAction(QDropEvent *event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

// The item of `block` whose value the browse button fills; null for none.
const Item *browsedItemOf(const Item &block)
{
    for (const auto &child : block.children()) {
        if (valueControlsFor(*child).browseButton)
            return child.get();
    }
    return nullptr;
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (localFiles(event->mimeData()).empty())
        event->ignore();
    else
        takeDropAction(event);
}

void TForm1::dropEvent(QDropEvent *event)
{
    const std::vector<std::filesystem::path> files = localFiles(event->mimeData());
    if (files.empty() || !takeDropAction(event)) {
        event->ignore();
        return;
    }
    guarded([&] {
        std::vector<const Item *> added;
        QStringList refusals;
        // Each file by itself: one that is refused keeps none of the others out.
        for (const std::filesystem::path &file : files) {
            const ChosenPath dropped = droppedPath(m_state, file);
            if (!dropped.windowsPath) {
                refusals.append(q(dropped.refusal));
                continue;
            }
            // A program the list names already, however its Path is spelled,
            // is shown where it is, as add and a paste merge it.
            if (const std::vector<std::size_t> same =
                    selectBlocks(m_entries, {BlockSelector::By::Path, *dropped.windowsPath});
                !same.empty()) {
                const Item *existing = m_entries.roots()[blockRows(m_entries)[same.front() - 1]].get();
                if (std::find(added.begin(), added.end(), existing) == added.end())
                    added.push_back(existing);
                continue;
            }
            const Item &block = m_model->appendAddonBlock(m_state.mode);
            takeChosenFile(browsedItemOf(block), *dropped.windowsPath);
            added.push_back(&block);
        }
        if (!added.empty()) {
            // The first added block on top, each of them open below it:
            // scrolled again once the others are open, as far as they let it.
            showAddedBlock(*added.front());
            for (const Item *block : added)
                tree->expandRecursively(m_model->indexOf(*block));
            scrollToTop(*added.front());
            judge();
        }
        // Said once the drop is over: a box open within it would keep the
        // file manager waiting for its end.
        if (!refusals.isEmpty())
            QTimer::singleShot(0, this, [this, text = refusals.join(QStringLiteral("\n\n"))] {
                guarded([&] { m_dialogs.message(this, text); });
            });
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The edit box takes dropped text; files dropped on it are for the
    // window, as anywhere else on it.
    const QEvent::Type type = event->type();
    if (watched == Edit1 && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!localFiles(drop->mimeData()).empty()) {
            if (type == QEvent::Drop)
                dropEvent(drop);
            else
                takeDropAction(drop);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Add-on blocks through the clipboard ----

void TForm1::pasteBlocks()
{
    guarded([&] {
        PastedBlocks found;
        findPastedBlocks(QGuiApplication::clipboard()->text().toStdString(), m_state.mode, found);
        if (found.blocks.empty()) {
            m_dialogs.message(this, q(nothingToPasteMessage(m_state.texts, found.warnings, m_state.mode)));
            return;
        }
        std::vector<MergedBlock> merged;
        m_model->rebuild([&](EntryTree &entries) { merged = mergePastedBlocks(entries, found); });
        // The findings of before name items that may be gone.
        judge();
        // As New AddOn shows the block it added: the last one pasted.
        const Item &block = *m_entries.roots()[blockRows(m_entries)[merged.back().position - 1]];
        selectItem(block);
        tree->collapseAll();
        tree->expandRecursively(m_model->indexOf(block));
        scrollToTop(block);
        tree->setFocus();
        const QString report = q(pasteReport(m_state.texts, merged, found.warnings, m_state.mode));
        if (merged.size() + found.warnings.size() <= PasteReportLines)
            m_dialogs.message(this, report);
        else
            m_dialogs.report(this, q(pasteSummary(m_state.texts, merged, found.warnings)), report);
    });
}

QMenu *TForm1::treeMenu()
{
    auto *menu = new QMenu(tree);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Texts &texts = m_state.texts;
    const auto add = [&](const std::string &caption, const QKeySequence &keys, bool enabled, auto run) {
        QAction *action = menu->addAction(q(caption));
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, run);
    };
    const Item *selected = selectedItem();
    const Item *block = selected;
    while (block && block->parent())
        block = block->parent();
    const bool inBlock = block && isAddonBlock(*block);
    add(texts.menuCopyBlock, QKeySequence::Copy, inBlock, [this] { copyBlock(); });
    add(texts.menuPasteBlocks, QKeySequence::Paste, true, [this] { pasteBlocks(); });
    // Libraries are loaded into the simulator: a dll.xml block has none.
    add(texts.menuStartOptions, QKeySequence(Qt::CTRL | Qt::Key_T), inBlock && m_state.mode == Mode::Exe,
        [this] { editStartOptions(); });
    menu->addSeparator();
    add(texts.menuHistory, QKeySequence(Qt::CTRL | Qt::Key_H), true, [this] { showHistory(); });
    add(texts.menuOpenList, QKeySequence::Open, static_cast<bool>(m_reopen), [this] { openAnotherList(); });
    menu->addSeparator();
    add(texts.menuNewAddon, QKeySequence(Qt::Key_Insert), Button1->isEnabled(), [this] { Button1->click(); });
    add(texts.menuDeleteAddon, QKeySequence(Qt::Key_Delete), Button2->isVisible() && Button2->isEnabled(),
        [this] { Button2->click(); });
    return menu;
}

void TForm1::showTreeMenu(const QPoint &where)
{
    guarded([&] { treeMenu()->popup(tree->viewport()->mapToGlobal(where)); });
}

void TForm1::copyBlock()
{
    guarded([&] {
        const Item *block = selectedItem();
        while (block && block->parent())
            block = block->parent();
        if (!block || !isAddonBlock(*block))
            return;
        // Line feeds: the clipboard's own line ends are the system's to make.
        QString text = q(layOutItem(m_entries, *block));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QGuiApplication::clipboard()->setText(text);
    });
}

// ---- How a block starts its program ----

void TForm1::editStartOptions()
{
    guarded([&] {
        const Item *block = selectedItem();
        while (block && block->parent())
            block = block->parent();
        if (!block || !isAddonBlock(*block) || m_state.mode != Mode::Exe)
            return;
        const auto &roots = m_entries.roots();
        const auto row = static_cast<std::size_t>(
            std::find_if(roots.begin(), roots.end(), [&](const auto &root) { return root.get() == block; })
            - roots.begin());
        const BlockStart start = blockStartOf(m_entries, *block);
        if (!start.problem.empty()) {
            showFailure(q(start.problem));
            return;
        }
        StartOptionsRequest request;
        request.addonName = fieldValue(m_entries, *block, AddonField::Name).value_or(std::string());
        request.program = start.form == StartForm::Plain
                              ? fieldValue(m_entries, *block, AddonField::Path).value_or(std::string())
                              : start.program;
        request.options = start.options;
        request.starter = start.form != StartForm::Plain;
        const StartOptionsAnswer answer =
            m_dialogs.askStartOptions(this, startOptionsTexts(m_state.texts), request);
        std::string problem;
        switch (answer.choice) {
        case StartOptionsAnswer::Choice::Cancel:
            return;
        case StartOptionsAnswer::Choice::Plain:
            hideValueArea();
            m_model->rebuild([&](EntryTree &entries) { (void)makePlain(entries, row, problem); });
            break;
        case StartOptionsAnswer::Choice::Starter: {
            // The starter goes where the list's blocks name it before a block names it.
            if (!m_state.host)
                return;
            std::string starter;
            std::vector<std::string> errors;
            const StarterDeploy deployed = deployStarterFor(*m_state.host, m_state.programFile, starter, errors);
            for (const std::string &error : errors)
                showFailure(q(error));
            if (deployed.outcome == StarterDeploy::Outcome::Failed) {
                showFailure(q(pathText(m_state.launchFile) + ": " + deployed.error));
                return;
            }
            if (deployed.outcome == StarterDeploy::Outcome::KeptOlder)
                m_dialogs.message(this, q(deployed.error));
            hideValueArea();
            m_model->rebuild([&](EntryTree &entries) {
                (void)setStartOptions(entries, row, starter, answer.options, problem);
            });
            break;
        }
        }
        if (!problem.empty())
            showFailure(q(problem));
        judge();
        const Item &changed = *m_entries.roots()[row];
        selectItem(changed);
        tree->expand(m_model->indexOf(changed));
        tree->setFocus();
    });
}

// ---- The list's history, another list ----

void TForm1::showHistory()
{
    guarded([&] {
        const std::vector<KeptCopy> copies = keptCopiesOf(m_state.launchFile, m_state.values);
        HistoryView view;
        view.texts = historyTexts(m_state.texts, launchFileNameOf(m_state.mode));
        for (const KeptCopy &kept : copies) {
            view.rows.push_back({q(copyKindText(m_state.texts, kept.copy.kind)), q(copyTimeText(kept)),
                                 q(copyHoldsText(m_state.texts, kept)), shown(kept.copy.path.filename()),
                                 shown(kept.copy.path), kept.blocks.has_value()});
        }
        // Each copy is read only once it is selected.
        view.differences = [&](std::size_t row) {
            const CopyContent copy(copies[row].copy.path, m_state.values);
            if (!copy.usable())
                return q(differencesText(m_state.texts, copy, nullptr));
            const ListDiff since = diffLists(copy.version(), ListVersion{m_entries, m_state.values});
            return q(differencesText(m_state.texts, copy, &since));
        };
        if (const std::optional<std::size_t> picked = m_dialogs.showHistory(this, view))
            restoreCopy(copies[*picked]);
    });
}

void TForm1::restoreCopy(const KeptCopy &kept)
{
    CopyContent copy(kept.copy.path, m_state.values);
    if (!copy.usable()) {
        showFailure(q(differencesText(m_state.texts, copy, nullptr)));
        return;
    }
    const ListDiff restoring = diffLists(ListVersion{m_entries, m_state.values}, copy.version());
    if (!m_dialogs.askYesNo(this, q(restoreQuestion(m_state.texts, kept, copy, restoring)), Dialogs::Answer::Yes))
        return;
    // The copy's own root and what stands around it come back with it; the
    // list keeps its own file name.
    DocumentValues values = copy.version().values;
    values.LaunchFileName = m_state.values.LaunchFileName;
    hideValueArea();
    m_model->rebuild([&](EntryTree &entries) { copy.moveInto(entries); });
    m_state.values = std::move(values);
    judge();
    if (!m_entries.empty())
        selectItem(m_entries.itemAt(0));
    tree->setFocus();
}

void TForm1::openAnotherList()
{
    guarded([&] {
        if (!m_reopen)
            return;
        const std::optional<ListChoice> choice = choiceOfLists(m_state);
        if (!choice)
            return;
        const std::optional<std::size_t> picked = m_dialogs.chooseList(this, *choice);
        if (!picked || *picked >= choice->offers.size())
            return;
        if (focusWidget() == CheckBox1 && CheckBox1->isVisible())
            CheckBox1Exit();
        if (hasUnsavedChanges() && !askToSave())
            return;
        hideValueArea();
        takeStartup(m_reopen(requestFor(choice->offers[*picked], m_state.mode)));
        tree->setFocus();
    });
}

// ---- Closing and the logo ----

void TForm1::Button4Click()
{
    guarded([&] { close(); });
}

bool TForm1::FormCloseQuery()
{
    // The question is about the list: it is read to the end first.
    waitForList();
    bool canClose = false;
    guarded([&] {
        // Closed from the frame or the keyboard, the window keeps the focus
        // on the check box; store what the user left it at.
        if (focusWidget() == CheckBox1 && CheckBox1->isVisible())
            CheckBox1Exit();
        canClose = askToSave();
    });
    return canClose;
}

bool TForm1::askToSave()
{
    const SaveQuestions questions = saveQuestions(m_opened, m_state);
    switch (m_dialogs.askYesNoCancel(this, q(questions.question))) {
    case Dialogs::Answer::Yes:
        // Writing over a damaged list that has no copy takes a second yes.
        if (!questions.confirmation.empty()
            && !m_dialogs.askYesNo(this, q(questions.confirmation), Dialogs::Answer::No))
            return false;
        return saveList();
    case Dialogs::Answer::No:
        return true;
    case Dialogs::Answer::Cancel:
        break;
    }
    return false;
}

bool TForm1::hasUnsavedChanges() const
{
    return m_fileDiffers || (m_savedLayout && currentLayout() != *m_savedLayout);
}

std::unique_ptr<ListLock> TForm1::waitForWritersTurn()
{
    if (std::unique_ptr<ListLock> lock = ListLock::tryTake(m_state.launchFile))
        return lock;
    // Another Pellugo writer holds the list: wait for it on a thread of its
    // own, so that the window goes on drawing and the user may give up.
    std::unique_ptr<ListLock> taken;
    std::exception_ptr failure;
    std::atomic<bool> finished = false;
    std::jthread waiter([&](std::stop_token stop) {
        try {
            taken = ListLock::take(m_state.launchFile, WriterPatience, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    const bool turn = m_dialogs.waitUntil(this, q(writerWaitMessage(m_state.texts, pathText(m_state.launchFile))),
                                          q(m_state.texts.cancelCaption), [&] { return finished.load(); });
    if (!turn)
        waiter.request_stop();
    waiter.join();
    if (!turn)
        return nullptr;  // a lock taken at the last moment is let go here
    if (failure)
        std::rethrow_exception(failure);
    return taken;
}

bool TForm1::saveList()
{
    // The user's answer holds for the file as it was when asked: changed
    // again before the write, it is asked about again.
    std::optional<FileStamp> overwrite;
    for (;;) {
        SaveOutcome attempt;
        {
            const std::unique_ptr<ListLock> lock = waitForWritersTurn();
            if (!lock)
                return false;
            attempt = saveLaunchList(m_entries, m_state, m_opened, *lock, overwrite);
        }
        if (attempt.saved) {
            m_savedLayout.reset();
            m_fileDiffers = false;
            if (attempt.otherNames > 0)
                m_dialogs.message(this, q(otherNamesMessage(m_state.texts, attempt.otherNames)));
            return true;
        }
        // Another program wrote the list meanwhile: never over it unasked.
        const ChangedQuestion question = changedQuestion(attempt.change, m_state);
        switch (m_dialogs.askChoice(this, q(question.text), q(question.overwrite), q(question.reload),
                                    q(question.cancel))) {
        case Dialogs::Answer::Yes:
            overwrite = attempt.found;
            break;
        case Dialogs::Answer::No:
            hideValueArea();
            openList();
            tree->setFocus();
            return false;
        case Dialogs::Answer::Cancel:
            return false;
        }
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_sessionAnsweredFor.empty() && currentLayout() == m_sessionAnsweredFor) {
        // An ending session closes every window after it has asked; the user
        // answered for this very list already.
        event->accept();
        return;
    }
    event->setAccepted(FormCloseQuery());
}

bool TForm1::sessionMayEnd(bool interactionAllowed)
{
    // Without leave to ask, the session ends the program as it is.
    if (!interactionAllowed)
        return true;
    const bool mayEnd = FormCloseQuery();
    m_sessionAnsweredFor = mayEnd ? currentLayout() : std::string();
    return mayEnd;
}

std::string TForm1::currentLayout() const
{
    try {
        return layOutTree(m_entries, m_state.values);
    } catch (const std::exception &) {
        return {};
    }
}

void TForm1::commitData(QSessionManager &manager)
{
    const bool interactionAllowed = manager.allowsInteraction();
    const bool mayEnd = sessionMayEnd(interactionAllowed);
    if (interactionAllowed)
        manager.release();
    if (!mayEnd)
        manager.cancel();
}

void TForm1::Image1Click()
{
    guarded([&] { m_dialogs.openUrl(QUrl(q(makerUrl()))); });
}

} // namespace pellugo
