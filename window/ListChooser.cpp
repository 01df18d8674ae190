#include "window/ListChooser.h"

#include <algorithm>
#include <chrono>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/Utf8.h"
#include "window/QtText.h"

namespace pellugo {

namespace {

QString lastChangeText(const std::optional<std::chrono::system_clock::time_point> &when)
{
    if (!when)
        return {};
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(when->time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(since), QLocale::ShortFormat);
}

} // namespace

ListChooser::ListChooser(QWidget *parent, const ListChoice &choice)
    : QDialog(parent), lists(new QTreeWidget(this)), openButton(new QPushButton(q(choice.texts.open), this))
{
    const ListChoiceTexts &texts = choice.texts;
    setWindowTitle(q(texts.title));
    lists->setObjectName(QStringLiteral("lists"));
    openButton->setObjectName(QStringLiteral("open"));

    auto *intro = new QLabel(q(texts.intro), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    lists->setRootIsDecorated(false);
    lists->setUniformRowHeights(true);
    lists->setAllColumnsShowFocus(true);
    lists->setHeaderLabels({q(texts.simulatorHeading), q(texts.listHeading), q(texts.stateHeading),
                            q(texts.blocksHeading), q(texts.lastChangeHeading)});
    for (const ListOffer &offer : choice.offers) {
        auto *row = new QTreeWidgetItem(lists);
        if (!offer.location) {
            row->setText(0, q(texts.newList));
            continue;
        }
        row->setText(0, QString::fromUtf8(offer.location->displayName.data(),
                                          static_cast<qsizetype>(offer.location->displayName.size())));
        row->setText(1, offer.mode == choice.mode ? QString::fromUtf8(launchFileNameOf(offer.mode))
                                                  : q(texts.otherKind));
        row->setText(2, q(offer.installed ? texts.installed : texts.leftOver));
        row->setText(3, offer.blocks ? QString::number(*offer.blocks) : q(texts.unreadable));
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(4, lastChangeText(offer.lastChange));
        row->setToolTip(0, q(pathText(offer.file)));
    }
    for (int column = 0; column < lists->columnCount(); ++column)
        lists->resizeColumnToContents(column);
    lists->setCurrentItem(lists->topLevelItem(static_cast<int>(choice.preselected)));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(openButton, QDialogButtonBox::AcceptRole);
    openButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lists, 1);
    layout->addWidget(buttons);

    // Wide enough for every column, as high as the rows up to a screenful.
    int width = 0;
    for (int column = 0; column < lists->columnCount(); ++column)
        width += lists->columnWidth(column);
    const int rowHeight = lists->sizeHintForRow(0);
    const int rows = static_cast<int>(std::min<std::size_t>(choice.offers.size(), 12));
    lists->setMinimumSize(width + 2 * lists->frameWidth() + 4,
                          lists->header()->sizeHint().height() + rows * rowHeight + 2 * lists->frameWidth() + 4);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(lists, &QTreeWidget::itemActivated, this, &QDialog::accept);
    lists->setFocus();
}

std::optional<std::size_t> ListChooser::picked() const
{
    if (result() != QDialog::Accepted || !lists->currentItem())
        return std::nullopt;
    return static_cast<std::size_t>(lists->indexOfTopLevelItem(lists->currentItem()));
}

std::optional<std::size_t> ListChooser::ask()
{
    exec();
    return picked();
}

std::optional<std::size_t> askForList(const ListChoice &choice)
{
    ListChooser chooser(nullptr, choice);
    return chooser.ask();
}

} // namespace pellugo
