#include "window/HistoryDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "window/QtText.h"

namespace pellugo {

HistoryDialog::HistoryDialog(QWidget *parent, const HistoryView &view)
    : QDialog(parent),
      copies(new QTreeWidget(this)),
      differences(new QPlainTextEdit(this)),
      restoreButton(new QPushButton(q(view.texts.restoreCaption), this)),
      closeButton(new QPushButton(q(view.texts.closeCaption), this)),
      m_view(view)
{
    const HistoryTexts &texts = view.texts;
    setObjectName(QStringLiteral("History"));
    setWindowTitle(q(texts.title));
    copies->setObjectName(QStringLiteral("copies"));
    differences->setObjectName(QStringLiteral("differences"));
    restoreButton->setObjectName(QStringLiteral("restore"));
    closeButton->setObjectName(QStringLiteral("close"));

    auto *intro = new QLabel(q(view.rows.empty() ? texts.noCopies : texts.intro), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    copies->setRootIsDecorated(false);
    copies->setUniformRowHeights(true);
    copies->setAllColumnsShowFocus(true);
    copies->setHeaderLabels({q(texts.kindHeading), q(texts.writtenHeading), q(texts.holdsHeading),
                             q(texts.fileHeading)});
    copies->setAccessibleName(q(texts.copiesName));
    for (const HistoryView::Row &row : view.rows) {
        auto *item = new QTreeWidgetItem(copies, {row.kind, row.written, row.holds, row.file});
        item->setToolTip(3, row.path);
    }
    for (int column = 0; column < copies->columnCount(); ++column)
        copies->resizeColumnToContents(column);

    // The heading's mnemonic takes the keyboard to what differs.
    auto *heading = new QLabel(q(texts.differencesHeading), this);
    heading->setBuddy(differences);
    differences->setReadOnly(true);
    // Tab leaves the text for the buttons, as in any other field that is read only.
    differences->setTabChangesFocus(true);
    QString headingName = q(texts.differencesHeading);
    headingName.remove(QLatin1Char('&'));
    differences->setAccessibleName(headingName);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(restoreButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
    restoreButton->setAutoDefault(false);
    closeButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(copies, 2);
    layout->addWidget(heading);
    layout->addWidget(differences, 3);
    layout->addWidget(buttons);

    int width = 0;
    for (int column = 0; column < copies->columnCount(); ++column)
        width += copies->columnWidth(column);
    const int rows = static_cast<int>(std::clamp<std::size_t>(view.rows.size(), 3, 8));
    copies->setMinimumSize(std::max(width + 2 * copies->frameWidth() + 4, 560),
                           copies->header()->sizeHint().height() + rows * std::max(copies->sizeHintForRow(0), 16)
                               + 2 * copies->frameWidth() + 4);
    differences->setMinimumHeight(8 * differences->fontMetrics().lineSpacing());

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(copies, &QTreeWidget::currentItemChanged, this, &HistoryDialog::showSelected);
    // The newest copy is the one a user most often looks for.
    if (copies->topLevelItemCount() > 0)
        copies->setCurrentItem(copies->topLevelItem(0));
    else
        showSelected();
    copies->setFocus();
}

void HistoryDialog::showSelected()
{
    QTreeWidgetItem *current = copies->currentItem();
    if (!current) {
        differences->clear();
        restoreButton->setEnabled(false);
        return;
    }
    const auto row = static_cast<std::size_t>(copies->indexOfTopLevelItem(current));
    differences->setPlainText(m_view.differences ? m_view.differences(row) : QString());
    restoreButton->setEnabled(m_view.rows[row].restorable);
}

std::optional<std::size_t> HistoryDialog::picked() const
{
    if (result() != QDialog::Accepted || !copies->currentItem())
        return std::nullopt;
    const auto row = static_cast<std::size_t>(copies->indexOfTopLevelItem(copies->currentItem()));
    if (!m_view.rows[row].restorable)
        return std::nullopt;
    return row;
}

std::optional<std::size_t> HistoryDialog::ask()
{
    exec();
    return picked();
}

} // namespace pellugo
