#pragma once
// The modal dialogs and the one shell call of the window, behind an interface
// so that tests can answer them without a screen.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QPushButton;

namespace pellugo {

struct HistoryView;
struct ListChoice;
struct StartOptionsAnswer;
struct StartOptionsRequest;
struct StartOptionsTexts;

class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };

    // What the file-open dialog starts with.
    struct OpenRequest {
        QString folder;
        QStringList filters;  // "exe-Files (*.exe)", ...
        int filterIndex = 1;  // counted from 1
    };
    // What the user did with it. `path` is a native host path.
    struct OpenResult {
        bool accepted = false;
        QString path;
        int filterIndex = 1;  // the filter active when the user accepted
    };

    virtual ~Dialogs() = default;

    // A plain message box titled with the application title; waits for the user.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // An error box titled with the application title; waits for the user.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // A message box with `summary` on top and the long `details` below it in
    // an area that scrolls, so that the box fits the screen whatever their
    // length; waits for the user.
    virtual void report(QWidget *parent, const QString &summary, const QString &details) = 0;
    // A question with Yes, No and Cancel, Cancel the default and the answer
    // to Escape and to the box's own close button; the letters Yes and No
    // underline (Y and N in English) answer them.
    [[nodiscard]] virtual Answer askYesNoCancel(QWidget *parent, const QString &text) = 0;
    // A question with Yes and No, `preferred` the default; Escape and the
    // box's own close button answer No, the letters Yes and No underline
    // answer as in Windows message boxes. True for Yes.
    [[nodiscard]] virtual bool askYesNo(QWidget *parent, const QString &text, Answer preferred) = 0;
    // A question with three answers captioned `yes`, `no` and `cancel`, as
    // askYesNoCancel asks it; each answers to the first letter of its caption.
    [[nodiscard]] virtual Answer askChoice(QWidget *parent, const QString &text, const QString &yes, const QString &no,
                                           const QString &cancel) = 0;
    // A box with `text` and one button captioned `cancel`, shown until
    // `done` says true (asked every few milliseconds while the window goes
    // on drawing), then closed by itself. False when the user cancelled
    // first.
    [[nodiscard]] virtual bool waitUntil(QWidget *parent, const QString &text, const QString &cancel,
                                         const std::function<bool()> &done) = 0;
    // The file-open dialog: resizable, name field empty.
    [[nodiscard]] virtual OpenResult openFile(QWidget *parent, const OpenRequest &request) = 0;
    // The choice of lists, as start-up shows it: the offer picked, nothing
    // for Escape.
    [[nodiscard]] virtual std::optional<std::size_t> chooseList(QWidget *parent, const ListChoice &choice) = 0;
    // The history of the open list: the row whose copy the user picked with
    // Restore, nothing for Close and Escape.
    [[nodiscard]] virtual std::optional<std::size_t> showHistory(QWidget *parent, const HistoryView &view) = 0;
    // The start options of an exe.xml block.
    [[nodiscard]] virtual StartOptionsAnswer askStartOptions(QWidget *parent, const StartOptionsTexts &texts,
                                                             const StartOptionsRequest &request) = 0;
    // Asks the desktop to open `url`; returns at once, the outcome is ignored.
    virtual void openUrl(const QUrl &url) = 0;
    // The title of the questions asked from now on, in the interface's language.
    virtual void setQuestionTitle(const QString &title) = 0;
};

// A question box centred on the screen. The save question has Yes, No and
// Cancel in this order, Cancel the default button; Enter answers the button
// that holds the focus, Cancel at first; Escape and the close button answer
// Cancel. A Yes/No question has no Cancel: Escape and the close button answer
// No. The buttons carry Qt's own words for them, in the language of the Qt
// translations in use; in both the letters Yes and No underline (Y and N in
// English, J and N in German) answer without Alt, as in Windows message
// boxes.
class QuestionBox final : public QDialog {
    Q_OBJECT
public:
    QuestionBox(QWidget *parent, const QString &text);
    // A Yes/No question with `preferred` (Yes or No) as the default button.
    QuestionBox(QWidget *parent, const QString &text, Dialogs::Answer preferred);

    // Captions the three buttons in place of Yes, No and Cancel. Each then
    // answers to the first letter of its caption, without Alt and in either
    // case, unless a button before it took that letter already.
    void setCaptions(const QString &yesCaption, const QString &noCaption, const QString &cancelCaption);

    // The answer once the box has closed; Cancel unless Yes or No was pressed.
    [[nodiscard]] Dialogs::Answer answer() const { return m_answer; }

    QPushButton *const yes;
    QPushButton *const no;
    QPushButton *const cancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Dialogs::Answer m_answer = Dialogs::Answer::Cancel;
    // The buttons that answer to a letter key, with their letter in upper case.
    QList<std::pair<QChar, QPushButton *>> m_letterKeys;
};

// The real dialogs of the toolkit.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    void report(QWidget *parent, const QString &summary, const QString &details) override;
    [[nodiscard]] Answer askYesNoCancel(QWidget *parent, const QString &text) override;
    [[nodiscard]] bool askYesNo(QWidget *parent, const QString &text, Answer preferred) override;
    [[nodiscard]] Answer askChoice(QWidget *parent, const QString &text, const QString &yes, const QString &no,
                                   const QString &cancel) override;
    [[nodiscard]] bool waitUntil(QWidget *parent, const QString &text, const QString &cancel,
                                 const std::function<bool()> &done) override;
    [[nodiscard]] OpenResult openFile(QWidget *parent, const OpenRequest &request) override;
    [[nodiscard]] std::optional<std::size_t> chooseList(QWidget *parent, const ListChoice &choice) override;
    [[nodiscard]] std::optional<std::size_t> showHistory(QWidget *parent, const HistoryView &view) override;
    [[nodiscard]] StartOptionsAnswer askStartOptions(QWidget *parent, const StartOptionsTexts &texts,
                                                     const StartOptionsRequest &request) override;
    void openUrl(const QUrl &url) override;
    void setQuestionTitle(const QString &title) override;

private:
    QString m_questionTitle = QStringLiteral("Confirm");
};

} // namespace pellugo
