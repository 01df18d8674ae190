#include "window/EntryTreeView.h"

#include <algorithm>

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWhatsThis>

#include "window/Artwork.h"
#include "window/Contrast.h"
#include "window/EntryModel.h"

namespace pellugo {

namespace {

// Draws a name with the highlight behind the text only, wherever the focus
// is, and a focus frame around it while the tree holds the focus. An add-on
// block's own name follows it, greyed and never highlighted; after that a
// warning mark when the add-on does not start. Names cut off by the end of
// the row end in "…", before the mark.
class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *view = opt.widget;
        const bool highlighted = opt.state & QStyle::State_Selected;
        const bool focused = (opt.state & QStyle::State_HasFocus) && view && view->hasFocus();

        // What fits before the mark, cut off with "…" where it does not.
        const QFontMetrics &metrics = opt.fontMetrics;
        const QString addonName = addonNameOf(index);
        const int mark = hasFindings(index) ? markSize(opt) : 0;
        const int room = opt.rect.width() - 2 * Margin - (mark ? MarkGap + mark : 0);
        const QString name = metrics.elidedText(opt.text, Qt::ElideRight, std::max(room, 0));
        QString after;
        if (!addonName.isEmpty() && name == opt.text) {
            const int used = metrics.horizontalAdvance(opt.text + Separator);
            after = metrics.elidedText(addonName, Qt::ElideRight, std::max(room - used, 0));
        }

        QRect text = opt.rect;
        text.setWidth(std::min(metrics.horizontalAdvance(name) + 2 * Margin, opt.rect.width()));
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
        painter->drawText(text.adjusted(Margin, 0, 0, 0), flags, name);
        if (focused) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(opt);
            frame.rect = text;
            frame.state |= QStyle::State_KeyboardFocusChange;
            frame.backgroundColor = opt.palette.color(QPalette::Active, highlighted ? QPalette::Highlight
                                                                                     : QPalette::Base);
            const QStyle *style = view->style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, view);
        }
        int end = opt.rect.left() + Margin + metrics.horizontalAdvance(name);
        if (!after.isEmpty()) {
            QRect beside = opt.rect;
            beside.setLeft(opt.rect.left() + Margin + metrics.horizontalAdvance(opt.text + Separator));
            painter->setPen(greyed(opt.palette));
            painter->drawText(beside, flags, after);
            end = beside.left() + metrics.horizontalAdvance(after);
        }
        if (mark) {
            const QRect box(end + MarkGap, opt.rect.top() + (opt.rect.height() - mark) / 2, mark, mark);
            painter->drawImage(box, this->mark(mark));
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

    // From halfway between the text and its background as far towards the
    // text as small text needs to be read: greyed, yet legible in light and
    // dark palettes alike, which the disabled text colour of some palettes
    // is not.
    [[nodiscard]] static QColor greyed(const QPalette &palette)
    {
        const QRgb text = palette.color(QPalette::Active, QPalette::Text).rgb();
        const QRgb base = palette.color(QPalette::Active, QPalette::Base).rgb();
        const QRgb halfway = qRgb((qRed(text) + qRed(base)) / 2, (qGreen(text) + qGreen(base)) / 2,
                                  (qBlue(text) + qBlue(base)) / 2);
        return QColor::fromRgb(withContrast(halfway, text, base));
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

    // "[off]" after a block that is switched off, "[runs]" after one whose
    // program runs while the simulator does.
    [[nodiscard]] static QString runningOf(const QModelIndex &index)
    {
        QString marks;
        for (const int role : {int(EntryModel::SwitchedOffRole), int(EntryModel::RunningRole)}) {
            const QString word = index.data(role).toString();
            if (!word.isEmpty())
                marks += (marks.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('[') + word + QLatin1Char(']');
        }
        return marks;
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
    useLegibleHighlight();
}

void EntryTreeView::useLegibleHighlight()
{
    // The selection looks the same wherever the focus is, in a colour that
    // its text can be read on: darker or lighter than the system's where
    // that is too close to the text.
    const QPalette system = QApplication::palette(this);
    const QRgb text = system.color(QPalette::Active, QPalette::HighlightedText).rgb();
    const QRgb away = relativeLuminance(text) > 0.5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    const QColor highlight = QColor::fromRgb(
        withContrast(system.color(QPalette::Active, QPalette::Highlight).rgb(), away, text));
    QPalette legible = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        legible.setColor(group, QPalette::Highlight, highlight);
        legible.setColor(group, QPalette::HighlightedText, QColor::fromRgb(text));
    }
    if (legible != palette())
        setPalette(legible);
}

void EntryTreeView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        useLegibleHighlight();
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

void EntryTreeView::keyPressEvent(QKeyEvent *event)
{
    // What a row's tooltip says, for the keyboard: the tree's own hint
    // where the row has nothing to say.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::ShiftModifier && currentIndex().isValid()) {
        const QString said = currentIndex().data(Qt::ToolTipRole).toString();
        if (!said.isEmpty()) {
            const QRect row = visualRect(currentIndex());
            QWhatsThis::showText(viewport()->mapToGlobal(row.bottomLeft()), said, this);
            event->accept();
            return;
        }
    }
    const bool upOrDown = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (upOrDown && event->modifiers() == Qt::NoModifier && currentIndex().isValid()
        && !selectionModel()->hasSelection()) {
        selectionModel()->setCurrentIndex(currentIndex(),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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
