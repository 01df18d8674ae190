#include "window/EntryTreeView.h"

#include <algorithm>

#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "window/Artwork.h"
#include "window/EntryModel.h"

namespace pellugo {

namespace {

// Draws a name with the highlight behind the text only, and only while the
// tree holds the focus. An add-on block's own name follows it, greyed and
// never highlighted; after that a warning mark when the add-on does not start.
class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *view = opt.widget;
        const bool highlighted = (opt.state & QStyle::State_Selected) && view && view->hasFocus();

        const QRect text = textRect(opt);
        painter->save();
        painter->setFont(opt.font);
        if (highlighted) {
            painter->fillRect(text, opt.palette.brush(QPalette::Active, QPalette::Highlight));
            painter->setPen(opt.palette.color(QPalette::Active, QPalette::HighlightedText));
        } else {
            painter->setPen(opt.palette.color(QPalette::Active, QPalette::Text));
        }
        painter->setClipRect(opt.rect);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        painter->drawText(text.adjusted(Margin, 0, 0, 0), flags, opt.text);
        const QString addonName = addonNameOf(index);
        if (!addonName.isEmpty()) {
            QRect after = opt.rect;
            after.setLeft(opt.rect.left() + Margin + opt.fontMetrics.horizontalAdvance(opt.text + Separator));
            painter->setPen(greyed(opt.palette));
            painter->drawText(after, flags, addonName);
        }
        if (hasFindings(index)) {
            const int size = markSize(opt);
            const int left = opt.rect.left() + Margin + opt.fontMetrics.horizontalAdvance(shownText(opt, index)) + MarkGap;
            const QRect box(left, opt.rect.top() + (opt.rect.height() - size) / 2, size, size);
            painter->drawImage(box, mark(size));
        }
        const QString running = runningOf(index);
        if (!running.isEmpty()) {
            QRect after = opt.rect;
            after.setLeft(opt.rect.left() + Margin + opt.fontMetrics.horizontalAdvance(shownText(opt, index)) +
                          (hasFindings(index) ? MarkGap + markSize(opt) : 0));
            painter->setPen(greyed(opt.palette));
            painter->drawText(after, flags, Separator + running);
        }
        painter->restore();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString addonName = addonNameOf(index);
        if (!addonName.isEmpty())
            size.rwidth() += option.fontMetrics.horizontalAdvance(Separator + addonName);
        if (hasFindings(index))
            size.rwidth() += MarkGap + markSize(option);
        const QString running = runningOf(index);
        if (!running.isEmpty())
            size.rwidth() += option.fontMetrics.horizontalAdvance(Separator + running);
        return size;
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (!event || event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A name cut off at the edge is shown whole; the rule counts all
        // that is shown, the add-on's name with it. What the row says about
        // its element or its add-on follows.
        const QString shown = shownText(opt, index);
        QString tip;
        if (opt.fontMetrics.horizontalAdvance(shown) + 2 * Margin > opt.rect.width())
            tip = shown;
        const QString said = index.data(Qt::ToolTipRole).toString();
        if (!said.isEmpty())
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n\n")) + wrapped(said);
        if (!tip.isEmpty())
            QToolTip::showText(event->globalPos(), tip, view);
        else
            QToolTip::hideText();
        return true;
    }

private:
    static constexpr int Margin = 2;
    // Between the shown text and the warning mark.
    static constexpr int MarkGap = 4;
    // Between an add-on block's item name and its own name.
    static inline const QString Separator = QStringLiteral("  ");

    // Halfway between the text and its background: greyed, yet readable in
    // light and dark palettes alike, which the disabled text colour of some
    // palettes is not.
    [[nodiscard]] static QColor greyed(const QPalette &palette)
    {
        const QColor text = palette.color(QPalette::Active, QPalette::Text);
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                      (text.blue() + base.blue()) / 2);
    }

    [[nodiscard]] static QString addonNameOf(const QModelIndex &index)
    {
        return index.data(EntryModel::AddonNameRole).toString();
    }

    // `text` with its long lines broken between words, as a plain text
    // tooltip does not: about seventy characters a line.
    [[nodiscard]] static QString wrapped(const QString &text)
    {
        const QFontMetrics metrics(QToolTip::font());
        const int width = metrics.averageCharWidth() * 70;
        QStringList lines;
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            QString line;
            for (const QString &word : paragraph.split(QLatin1Char(' '))) {
                const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                    lines.append(line);
                    line = word;
                } else {
                    line = longer;
                }
            }
            lines.append(line);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // "[runs]" after a block whose program runs, while the simulator does.
    [[nodiscard]] static QString runningOf(const QModelIndex &index)
    {
        const QString word = index.data(EntryModel::RunningRole).toString();
        return word.isEmpty() ? word : QLatin1Char('[') + word + QLatin1Char(']');
    }

    [[nodiscard]] static bool hasFindings(const QModelIndex &index)
    {
        return !index.data(EntryModel::FindingsRole).toString().isEmpty();
    }

    // The mark is as high as a capital letter and a little more.
    [[nodiscard]] static int markSize(const QStyleOptionViewItem &opt)
    {
        return std::max(8, opt.fontMetrics.ascent() + 1);
    }

    [[nodiscard]] const QImage &mark(int size) const
    {
        if (m_mark.width() != size)
            m_mark = warningMark(size);
        return m_mark;
    }

    mutable QImage m_mark;

    [[nodiscard]] static QString shownText(const QStyleOptionViewItem &opt, const QModelIndex &index)
    {
        const QString addonName = addonNameOf(index);
        return addonName.isEmpty() ? opt.text : opt.text + Separator + addonName;
    }

    [[nodiscard]] static int naturalWidth(const QStyleOptionViewItem &opt)
    {
        return opt.fontMetrics.horizontalAdvance(opt.text) + 2 * Margin;
    }

    [[nodiscard]] static QRect textRect(const QStyleOptionViewItem &opt)
    {
        QRect rect = opt.rect;
        rect.setWidth(std::min(naturalWidth(opt), opt.rect.width()));
        return rect;
    }
};

} // namespace

EntryTreeView::EntryTreeView(int indent, QWidget *parent) : QTreeView(parent)
{
    // The classic style draws the dotted connecting lines and the boxed
    // expand buttons that the tree is meant to show.
    if (QStyle *classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        setStyle(classic);
    }
    setItemDelegate(new NameDelegate(this));
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setIndentation(indent);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setUniformRowHeights(true);
    setAnimated(false);
    setAllColumnsShowFocus(false);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

QItemSelectionModel::SelectionFlags EntryTreeView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    const auto flags = QTreeView::selectionCommand(index, event);
    // Ctrl with a click or Space would clear the only selection; the tree
    // keeps its selected item until another one is chosen.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void EntryTreeView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void EntryTreeView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace pellugo
