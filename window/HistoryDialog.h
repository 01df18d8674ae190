#pragma once
// The history of the open list: the copies Pellugo keeps of it, newest
// first, one row each with its kind, when it was written, what it holds and
// its file; under them what changed in the list in the editor since the
// copy selected, asked for only once a row is selected. Restore (Alt+R)
// closes the window with that copy picked; Close and Escape close it with
// none.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "startup/ListHistory.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace pellugo {

// What the history window shows, as plain data.
struct HistoryView {
    struct Row {
        QString kind;
        QString written;
        QString holds;
        QString file;  // the copy's file name; its full path as the tooltip
        QString path;
        bool restorable = false;  // it loads, or something can be recovered from it
    };
    HistoryTexts texts;
    std::vector<Row> rows;
    // What changed since the copy of that row, as the window shows it.
    std::function<QString(std::size_t row)> differences;
};

class HistoryDialog final : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(QWidget *parent, const HistoryView &view);

    // Shows the window and waits: the row picked with Restore, nothing for Close.
    [[nodiscard]] std::optional<std::size_t> ask();
    // The row picked once the window has closed.
    [[nodiscard]] std::optional<std::size_t> picked() const;

    QTreeWidget *const copies;
    QPlainTextEdit *const differences;
    QPushButton *const restoreButton;
    QPushButton *const closeButton;

private:
    void showSelected();

    const HistoryView &m_view;
};

} // namespace pellugo
