#pragma once
// A stand-in for the window's dialogs: it answers from a script and records
// what the window asked, so that tests run without a screen or a user.

#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QList>
#include <QThread>
#include <QWidget>

#include "startup/ListChoice.h"
#include "window/Dialogs.h"
#include "window/HistoryDialog.h"
#include "window/StartOptionsDialog.h"

namespace pellugo::test {

class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString text;
        bool parentVisible = false;  // whether the window was on screen already
    };

    QList<Shown> messages;
    QList<Shown> errors;
    QStringList questions;
    QList<OpenRequest> openRequests;
    QList<QUrl> urls;
    QString questionTitle;  // as the window last set it

    std::deque<Answer> answers;          // for askYesNoCancel and askYesNo, in order
    QList<Answer> preferred;             // the default answer of each askYesNo
    QList<QStringList> choices;          // the captions of each askChoice
    std::deque<OpenResult> openResults;  // for openFile, in order
    // Runs while a question is open, e.g. to look at the window's state then.
    std::function<void()> duringQuestion;

    void message(QWidget *parent, const QString &text) override
    {
        messages.append({text, parent && parent->isVisible()});
    }
    void error(QWidget *parent, const QString &text) override
    {
        errors.append({text, parent && parent->isVisible()});
    }
    // Each report box: its summary and its scrolling details.
    QList<std::pair<QString, QString>> reports;
    void report(QWidget *, const QString &summary, const QString &details) override
    {
        reports.append({summary, details});
    }
    Answer askYesNoCancel(QWidget *, const QString &text) override
    {
        questions.append(text);
        if (duringQuestion)
            duringQuestion();
        if (answers.empty())
            throw std::logic_error("unexpected question: " + text.toStdString());
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool askYesNo(QWidget *, const QString &text, Answer preferredAnswer) override
    {
        preferred.append(preferredAnswer);
        return askYesNoCancel(nullptr, text) == Answer::Yes;
    }
    Answer askChoice(QWidget *, const QString &text, const QString &yes, const QString &no,
                     const QString &cancel) override
    {
        choices.append({yes, no, cancel});
        return askYesNoCancel(nullptr, text);
    }
    // What each waitUntil box said; `cancelWaits` answers them with Cancel
    // at once, else each waits (the window's events still running) until it
    // is done.
    QStringList waits;
    bool cancelWaits = false;
    bool waitUntil(QWidget *, const QString &text, const QString &, const std::function<bool()> &done) override
    {
        if (done())
            return true;
        waits.append(text);
        if (cancelWaits)
            return false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                throw std::logic_error("a wait that never ended: " + text.toStdString());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return true;
    }
    OpenResult openFile(QWidget *, const OpenRequest &request) override
    {
        openRequests.append(request);
        if (openResults.empty())
            throw std::logic_error("unexpected file dialog");
        OpenResult result = openResults.front();
        openResults.pop_front();
        return result;
    }
    // The choices of lists shown, and the picks that answer them, in order.
    QList<ListChoice> listChoices;
    std::deque<std::optional<std::size_t>> listPicks;
    std::optional<std::size_t> chooseList(QWidget *, const ListChoice &choice) override
    {
        listChoices.append(choice);
        if (listPicks.empty())
            throw std::logic_error("unexpected choice of lists");
        const std::optional<std::size_t> pick = listPicks.front();
        listPicks.pop_front();
        return pick;
    }
    // Answers the history window: looks at what it shows and returns the
    // row restored, or nothing.
    std::function<std::optional<std::size_t>(const HistoryView &)> history;
    std::optional<std::size_t> showHistory(QWidget *, const HistoryView &view) override
    {
        if (!history)
            throw std::logic_error("unexpected history window");
        return history(view);
    }
    // The start options asked about, and the answers, in order.
    QList<StartOptionsRequest> startOptionRequests;
    std::deque<StartOptionsAnswer> startOptionAnswers;
    StartOptionsAnswer askStartOptions(QWidget *, const StartOptionsTexts &,
                                       const StartOptionsRequest &request) override
    {
        startOptionRequests.append(request);
        if (startOptionAnswers.empty())
            throw std::logic_error("unexpected start options");
        const StartOptionsAnswer answer = startOptionAnswers.front();
        startOptionAnswers.pop_front();
        return answer;
    }
    void openUrl(const QUrl &url) override { urls.append(url); }
    void setQuestionTitle(const QString &title) override { questionTitle = title; }

    // A file dialog closed with `path` chosen under the filter at `filterIndex`.
    [[nodiscard]] static OpenResult accept(const QString &path, int filterIndex = 1)
    {
        return {true, path, filterIndex};
    }
    // A file dialog closed without a choice.
    [[nodiscard]] static OpenResult cancel() { return {}; }
};

} // namespace pellugo::test
