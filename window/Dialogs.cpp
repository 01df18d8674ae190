#include "window/Dialogs.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "window/HistoryDialog.h"
#include "window/ListChooser.h"
#include "window/StartOptionsDialog.h"

namespace pellugo {

namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Qt's caption for a standard button, as its message boxes show it: in the
// language of the Qt translations in use, in the desktop's style.
QString standardCaption(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box;
    return box.addButton(which)->text();
}

// The letter `caption` underlines, in upper case; none without one.
QChar underlined(const QString &caption)
{
    for (qsizetype at = 0; at + 1 < caption.size(); ++at) {
        if (caption[at] != QLatin1Char('&'))
            continue;
        if (caption[at + 1] != QLatin1Char('&'))
            return caption[at + 1].toUpper();
        ++at;  // "&&" is an ampersand shown as one
    }
    return {};
}

} // namespace

void QtDialogs::message(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void QtDialogs::error(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Critical, text);
}

void QtDialogs::report(QWidget *parent, const QString &summary, const QString &details)
{
    QDialog box(parent);
    box.setWindowTitle(QApplication::applicationName());
    auto *layout = new QVBoxLayout(&box);
    auto *label = new QLabel(summary, &box);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto *lines = new QPlainTextEdit(details, &box);
    lines->setReadOnly(true);
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines->setAccessibleName(summary);
    // A dozen lines shown, the rest a scroll away, the box well within the screen.
    lines->setMinimumWidth(lines->fontMetrics().averageCharWidth() * 70);
    lines->setMinimumHeight(lines->fontMetrics().lineSpacing() * 12);
    layout->addWidget(lines);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    box.exec();
}

QuestionBox::QuestionBox(QWidget *parent, const QString &text)
    : QDialog(parent),
      // Our own box rather than QMessageBox, which orders the buttons by the
      // desktop's conventions.
      yes(new QPushButton(standardCaption(QDialogButtonBox::Yes), this)),
      no(new QPushButton(standardCaption(QDialogButtonBox::No), this)),
      cancel(new QPushButton(standardCaption(QDialogButtonBox::Cancel), this))
{
    setWindowTitle(QStringLiteral("Confirm"));
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    cancel->setObjectName(QStringLiteral("cancel"));

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(label, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(yes, &QPushButton::clicked, this, [this] {
        m_answer = Dialogs::Answer::Yes;
        accept();
    });
    connect(no, &QPushButton::clicked, this, [this] {
        m_answer = Dialogs::Answer::No;
        accept();
    });
    // Escape and the box's own close button reject it, like Cancel.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    cancel->setDefault(true);
    cancel->setFocus();
    // Cancel has no letter, as in Windows message boxes: Escape answers it.
    for (QPushButton *button : {yes, no}) {
        if (const QChar letter = underlined(button->text()); !letter.isNull())
            m_letterKeys.append({letter, button});
    }

    adjustSize();
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QuestionBox::QuestionBox(QWidget *parent, const QString &text, Dialogs::Answer preferred)
    : QuestionBox(parent, text)
{
    // Without Cancel, closing the box answers No.
    cancel->hide();
    m_answer = Dialogs::Answer::No;
    disconnect(no, nullptr, this, nullptr);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton *preferredButton = preferred == Dialogs::Answer::Yes ? yes : no;
    cancel->setDefault(false);
    preferredButton->setDefault(true);
    preferredButton->setFocus();
}

void QuestionBox::setCaptions(const QString &yesCaption, const QString &noCaption, const QString &cancelCaption)
{
    m_letterKeys.clear();
    const std::pair<QPushButton *, QString> captioned[] = {{yes, yesCaption}, {no, noCaption}, {cancel, cancelCaption}};
    for (const auto &[button, caption] : captioned) {
        // An ampersand of the caption itself is shown as one.
        QString text = caption;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const auto first = std::find_if(caption.cbegin(), caption.cend(), [](QChar c) { return c.isLetter(); });
        if (first != caption.cend()) {
            const QChar letter = first->toUpper();
            const bool taken = std::any_of(m_letterKeys.cbegin(), m_letterKeys.cend(),
                                           [letter](const auto &key) { return key.first == letter; });
            if (!taken) {
                m_letterKeys.append({letter, button});
                // Underlined as the button's mnemonic, so the box shows which key answers.
                const qsizetype at = first - caption.cbegin();
                text.insert(at + caption.left(at).count(QLatin1Char('&')), QLatin1Char('&'));
            }
        }
        button->setText(text);
    }
    adjustSize();
}

void QuestionBox::keyPressEvent(QKeyEvent *event)
{
    // The letter alone answers, as does Shift or Caps Lock with it; with
    // Alt it goes to the buttons' mnemonics, with Ctrl to no one.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        // The typed character follows the keyboard layout; a key without
        // text (as some test drivers send) is known by its code alone.
        const QString typed = event->text();
        const QChar letter = typed.size() == 1 ? typed.front().toUpper()
            : event->key() > 0 && event->key() <= 0xFFFF ? QChar(event->key()).toUpper()
                                                           : QChar();
        for (const auto &[key, button] : std::as_const(m_letterKeys)) {
            if (!letter.isNull() && key == letter && !button->isHidden()) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

Dialogs::Answer QtDialogs::askYesNoCancel(QWidget *parent, const QString &text)
{
    QuestionBox box(parent, text);
    box.setWindowTitle(m_questionTitle);
    box.exec();
    return box.answer();
}

bool QtDialogs::askYesNo(QWidget *parent, const QString &text, Answer preferred)
{
    QuestionBox box(parent, text, preferred);
    box.setWindowTitle(m_questionTitle);
    box.exec();
    return box.answer() == Answer::Yes;
}

Dialogs::Answer QtDialogs::askChoice(QWidget *parent, const QString &text, const QString &yes, const QString &no,
                                     const QString &cancel)
{
    QuestionBox box(parent, text);
    box.setWindowTitle(m_questionTitle);
    box.setCaptions(yes, no, cancel);
    box.exec();
    return box.answer();
}

bool QtDialogs::waitUntil(QWidget *parent, const QString &text, const QString &cancel,
                          const std::function<bool()> &done)
{
    if (done())
        return true;
    QDialog box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setModal(true);
    auto *layout = new QVBoxLayout(&box);
    auto *label = new QLabel(text, &box);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wide enough that a long path stays on few lines.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(&box);
    QPushButton *cancelButton = buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    cancelButton->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Looked at often enough that the save follows the other writer at once.
    QTimer poll(&box);
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (done())
            box.accept();
    });
    poll.start();
    return box.exec() == QDialog::Accepted;
}

Dialogs::OpenResult QtDialogs::openFile(QWidget *parent, const OpenRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The file need not exist: the simulator may be given a program that is
    // installed later.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex - 1));
    dialog.setDirectory(request.folder);
    dialog.selectFile(QString());

    OpenResult result;
    result.filterIndex = request.filterIndex;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    const qsizetype chosen = request.filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        result.filterIndex = static_cast<int>(chosen) + 1;
    return result;
}

std::optional<std::size_t> QtDialogs::chooseList(QWidget *parent, const ListChoice &choice)
{
    ListChooser chooser(parent, choice);
    return chooser.ask();
}

std::optional<std::size_t> QtDialogs::showHistory(QWidget *parent, const HistoryView &view)
{
    HistoryDialog history(parent, view);
    return history.ask();
}

StartOptionsAnswer QtDialogs::askStartOptions(QWidget *parent, const StartOptionsTexts &texts,
                                              const StartOptionsRequest &request)
{
    StartOptionsDialog dialog(parent, texts, request);
    return dialog.ask();
}

void QtDialogs::openUrl(const QUrl &url)
{
    // Starts the desktop's handler detached and returns; a failure is not ours to show.
    (void)QDesktopServices::openUrl(url);
}

void QtDialogs::setQuestionTitle(const QString &title)
{
    m_questionTitle = title;
}

} // namespace pellugo
