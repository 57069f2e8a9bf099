/*
 * Paints table cells with a main line above a smaller grey line, the main line being either text
 * or a rounded status pill. sizeHint asks for the room, mainLine and subLine divide the cell, and
 * the paint methods draw into those rectangles. All of them derive their heights from the same
 * constants and fonts, so a change in one has to be made in the others. When a text does not fit,
 * helpEvent shows what cutText returns as a tool tip.
 */
#include "sales/RegisterDelegates.h"

#include "billing/RegisterRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

// Pixels: the padding left and right, the padding above and below, and the space between the two
// lines.
constexpr int kPadX = 8;
constexpr int kPadY = 10;
constexpr int kGap = 4;

// A font sized in points reports a pixel size of -1, so each kind is scaled in its own unit. Pixel
// sizes stop at 9: 13 becomes 11, and 10 becomes 9.
QFont subFont(QFont font)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(9, qRound(font.pixelSize() * 0.86)));
    else
        font.setPointSizeF(font.pointSizeF() * 0.86);
    return font;
}

// Lets the widget's own style draw the cell without its text, so selection and hover look as in
// other views. It has to come before the delegate's drawing, which it would otherwise cover.
void paintPanel(QPainter* painter, const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem opt = option;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
}

} // namespace

TwoLineDelegate::TwoLineDelegate(bool strong, QObject* parent)
    : RecordDelegate(parent)
    , m_strong(strong)
{
}

QFont TwoLineDelegate::mainFont(const QFont& base) const
{
    QFont font = base;
    if (m_strong)
        font.setWeight(QFont::DemiBold);
    return font;
}

// The height depends on the fonts alone, not on the texts, so a row without a sub line is as tall
// as the rest. With line heights of 16 and 14 it is 16 + 6 + 4 + 14 + 20 = 60.
QSize TwoLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics main(option.font);
    const QFontMetrics sub(subFont(option.font));
    // One pixel spare: a text measured exactly to its width may still be elided by rounding.
    int width = QFontMetrics(mainFont(option.font)).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kPadX + 1;
    if (index.data(FitSubTextRole).toBool())
        width = qMax(width, sub.horizontalAdvance(index.data(SubTextRole).toString()) + 2 * kPadX + 1);
    // The main line is tall enough for a pill.
    return {width, main.height() + 6 + kGap + sub.height() + 2 * kPadY};
}

// Centres the two-line block in the cell but keeps at least kPadY above it. For a block of 40, a
// row of 80 starts it 20 down, while a row of 50 would give 5 and gets 10.
QRect TwoLineDelegate::mainLine(const QStyleOptionViewItem& option) const
{
    const QFontMetrics main(option.font);
    const QFontMetrics sub(subFont(option.font));
    const int block = main.height() + 6 + kGap + sub.height();
    const int top = option.rect.top() + qMax(kPadY, (option.rect.height() - block) / 2);
    return {option.rect.left() + kPadX, top, option.rect.width() - 2 * kPadX, main.height() + 6};
}

QRect TwoLineDelegate::subLine(const QStyleOptionViewItem& option) const
{
    const QRect main = mainLine(option);
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps past it before the gap
    // is added.
    return {main.left(), main.bottom() + 1 + kGap, main.width(), QFontMetrics(subFont(option.font)).height()};
}

// Changes the painter's font and pen without restoring them; callers wrap it in save() and
// restore().
void TwoLineDelegate::paintSubLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString sub = index.data(SubTextRole).toString();
    if (sub.isEmpty())
        return;
    painter->setFont(subFont(option.font));
    painter->setPen(QColor(0x6b, 0x72, 0x80));
    const QRect r = subLine(option);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(painter->font()).elidedText(sub, Qt::ElideRight, r.width()));
}

QString TwoLineDelegate::cutText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString main = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(SubTextRole).toString();
    // Measures with the fonts and rectangles that the text painting uses, so the tip matches what
    // was shortened there.
    const bool cut = QFontMetrics(mainFont(option.font)).horizontalAdvance(main) > mainLine(option).width()
        || QFontMetrics(subFont(option.font)).horizontalAdvance(sub) > subLine(option).width();
    if (!cut)
        return {};
    return sub.isEmpty() ? main : main + QLatin1Char('\n') + sub;
}

bool TwoLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        const QString tip = cutText(option, index);
        if (!tip.isEmpty()) {
            // Passing the cell's rectangle makes the tip vanish once the pointer leaves the cell.
            QToolTip::showText(event->globalPos(), tip, view, option.rect);
            return true;
        }
    }
    return RecordDelegate::helpEvent(event, view, option, index);
}

void TwoLineDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    // The painter is shared with the cells drawn next, so its font and pen are put back at the
    // end.
    painter->save();
    const QFont font = mainFont(option.font);
    painter->setFont(font);
    painter->setPen(QColor(0x11, 0x18, 0x27));
    const QRect r = mainLine(option);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
    paintSubLine(painter, option, index);
    painter->restore();
}

void StatusPillDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QString status = index.data(Qt::DisplayRole).toString();
    const registers::PillColors colors = registers::statusColors(status);
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    const QRect line = mainLine(option);
    // The 20 leaves 10 pixels on each side of the centred text, so a status 40 wide gets a pill of
    // 60. A corner radius of half the height makes the ends round.
    const QRect pill(line.left(), line.top(), QFontMetrics(font).horizontalAdvance(status) + 20, line.height());
    QPainterPath path;
    path.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    painter->fillPath(path, colors.background);
    painter->setPen(colors.text);
    painter->drawText(pill, Qt::AlignCenter, status);
    paintSubLine(painter, option, index);
    painter->restore();
}

} // namespace qv
