/*
 * Paints table cells and turns clicks on drawn controls into signals, without a widget per cell.
 * The base class fills the model's background first and then calls paintContent, which the
 * delegates for lines, rich text, pills, images, choices and buttons override. Measuring and
 * painting share fonts and, where the content is complex, one layout function, so that a size hint
 * matches what is drawn. Click and hover tests use those same rectangles. Records and raw values
 * come from the table model's roles at the time of each call.
 */
#include "common/RecordDelegates.h"
#include "common/ImageChooser.h"
#include "common/Pill.h"
#include "common/RecordTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kStackGap = 6; // between row buttons stacked in a narrow cell
constexpr int kButtonGap = 8; // between row buttons side by side
constexpr int kMenuWidth = 52; // the row menu's "•••"

// Used for both measuring and drawing the row buttons; a different font in one of them would make
// texts overflow their frames.
QFont buttonFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// Repaints the whole viewport, and does nothing unless the delegate's parent is an item view.
void repaintView(QObject* delegateParent)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(delegateParent))
        view->viewport()->update();
}

// Draws the item panel (the style sheet's row rule) without text.
void paintPanel(QPainter* painter, const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem opt = option;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

// Called for the size hint and for painting, so both wrap the text at the same places. The display
// text is read as HTML, which means literal angle brackets and ampersands must arrive escaped. A
// cell 320 wide leaves 296 for the text, and a very narrow one still gets 40.
void prepareDocument(QTextDocument& doc, const QStyleOptionViewItem& option, const QModelIndex& index, int width)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(0);
    doc.setHtml(index.data(Qt::DisplayRole).toString());
    doc.setTextWidth(qMax(40, width - 2 * kPadX));
}

} // namespace

void RecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintGround(painter, option, index);
    paintContent(painter, option, index);
}

// Fills the cell only if the model supplies something usable as a brush. It has to run before the
// content, which would otherwise be painted over.
void RecordDelegate::paintGround(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant ground = index.data(Qt::BackgroundRole);
    if (ground.canConvert<QBrush>())
        painter->fillRect(option.rect, ground.value<QBrush>());
}

void RecordDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

// Cuts the text in the view's elide mode to the cell less 12 pixels on either side, so a cell 100
// wide leaves 76.
QString RecordDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    return option.fontMetrics.elidedText(text, option.textElideMode, option.rect.width() - 2 * kPadX);
}

// ---- Lines -----------------------------------------------------------------------------------

namespace {
constexpr int kBadgeGap = 10;
constexpr int kLineGap = 2;
const QColor kMuted(0x6b, 0x72, 0x80);

QFont mainFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

// A role without a badge gives a default one; callers draw a badge only if its diameter is above
// 0.
CellBadge badgeOf(const QModelIndex& index, int role)
{
    const QVariant v = index.data(role);
    return v.canConvert<CellBadge>() ? v.value<CellBadge>() : CellBadge{};
}

void paintBadge(QPainter* painter, const QRect& rect, const CellBadge& badge, const QFont& font)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(badge.ground);
    painter->drawEllipse(rect);
    QFont f = mainFont(font);
    // The small font also resets the weight, so badges under 24 pixels lose the bold set just
    // above.
    if (badge.diameter < 24)
        f = LinesDelegate::smallFont(f);
    painter->setFont(f);
    painter->setPen(badge.ink);
    painter->drawText(rect, Qt::AlignCenter, badge.text);
}
} // namespace

LinesDelegate::LinesDelegate(MainLine main, QObject* parent)
    : RecordDelegate(parent)
    , m_main(main)
{
}

// A font sized in pixels reports no point size, hence the two ways: pixel fonts go to 11, point
// fonts to 80 %, such as 10 to 8. The lower bound keeps the point size positive, as Qt requires.
QFont LinesDelegate::smallFont(QFont font)
{
    font.setWeight(QFont::Normal);
    if (font.pixelSize() > 0)
        font.setPixelSize(11);
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * 0.8));
    return font;
}

// Works out where the parts of a cell go, with y counted from the top of the content block and x
// from the cell's left edge; paintContent moves the painter to match. The badge is at the left,
// then the main text with suffix and mark behind it, and the extra lines below. The size hint, the
// shown text and the painting all rely on this one result.
LinesDelegate::Layout LinesDelegate::layout(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const
{
    Layout out;
    const QFontMetrics mainMetrics(mainFont(option.font));
    const QFontMetrics smallMetrics(smallFont(option.font));
    const CellBadge badge = badgeOf(index, BadgeRole);
    const CellBadge mark = badgeOf(index, MarkRole);
    const QString suffix = index.data(SuffixRole).toString();
    const QStringList lines = index.data(LinesRole).toStringList();
    int x = kPadX;
    if (badge.diameter > 0) {
        out.badge = QRect(x, 0, badge.diameter, badge.diameter);
        x += badge.diameter + kBadgeGap;
    }
    // Leaves at least 20 pixels after the badge, so a very narrow cell yields no negative widths.
    const int right = std::max(x + 20, width - kPadX);
    const int suffixWidth = suffix.isEmpty() ? 0 : smallMetrics.horizontalAdvance(suffix) + 4;
    const int markWidth = mark.diameter > 0 ? mark.diameter + 8 : 0;
    // With a width of 320 and a badge of 32, x is 54 and right is 308, which leaves 254 for the
    // text; a mark of 18 takes 26 of them.
    const int mainRoom = std::max(10, right - x - suffixWidth - markWidth);
    const QString text = index.data(Qt::DisplayRole).toString();
    QSize mainSize;
    if (m_main == MainLine::Wrap) {
        out.mainText = text;
        // The great height lets the text wrap as far as it needs. An empty text measures no
        // height, so the next line raises it to one text line.
        mainSize = mainMetrics.boundingRect(QRect(0, 0, mainRoom, 100000), Qt::TextWordWrap, text).size();
        mainSize.setHeight(std::max(mainSize.height(), mainMetrics.height()));
    } else {
        out.mainText = mainMetrics.elidedText(text, Qt::ElideRight, mainRoom);
        mainSize = QSize(std::min(mainRoom, mainMetrics.horizontalAdvance(out.mainText)), mainMetrics.height());
    }
    // Text and mark are both centred on the taller one: a text 20 high beside a mark of 26 starts
    // 3 pixels down.
    const int lineHeight = std::max(mainSize.height(), mark.diameter);
    int y = 0;
    out.main = QRect(QPoint(x, y + (lineHeight - mainSize.height()) / 2), mainSize);
    // A QRect's right edge is its last pixel, so the free space begins one further.
    int after = out.main.right() + 1;
    if (!suffix.isEmpty()) {
        // Sets the small text on the baseline of the main text's last line, although their heights
        // differ.
        out.suffix = QRect(after + 4, out.main.bottom() - mainMetrics.descent() - smallMetrics.ascent(), suffixWidth - 4,
                           smallMetrics.height());
        after = out.suffix.right() + 1;
    }
    if (mark.diameter > 0)
        out.mark = QRect(after + 8, y + (lineHeight - mark.diameter) / 2, mark.diameter, mark.diameter);
    y += lineHeight;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        y += kLineGap;
        out.lines << QRect(x, y, right - x, smallMetrics.height());
        y += smallMetrics.height();
    }
    // A badge taller than the text sets the height: with a badge of 40 and 34 of text, the text
    // moves down by 3.
    out.height = std::max(y, badge.diameter);
    // The text block beside the badge, centred on it.
    const int shift = (out.height - y) / 2;
    for (QRect* r : {&out.main, &out.suffix, &out.mark})
        if (!r->isNull())
            r->translate(0, shift);
    for (QRect& r : out.lines)
        r.translate(0, shift);
    out.badge.moveTop((out.height - badge.diameter) / 2);
    return out;
}

// Views may ask before a width is known, and then 320 is assumed. The extra lines do not count
// towards the width: they are elided to the column instead of widening it.
QSize LinesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width() > 1 ? option.rect.width() : 320;
    const Layout l = layout(option, index, width);
    int used = l.main.right();
    for (const QRect& r : {l.suffix, l.mark})
        used = std::max(used, r.right());
    return {used + kPadX, l.height + 2 * kPadY};
}

// Returns the main text as laid out for this cell: elided, or complete when the delegate wraps it.
QString LinesDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return layout(option, index, option.rect.width()).mainText;
}

void LinesDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    const Layout l = layout(option, index, option.rect.width());
    // The layout knows nothing of the row's height, so the block is centred in the cell here.
    const QPoint origin(option.rect.left(), option.rect.top() + (option.rect.height() - l.height) / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(origin);
    const CellBadge badge = badgeOf(index, BadgeRole);
    if (badge.diameter > 0)
        paintBadge(painter, l.badge, badge, option.font);
    const QVariant ink = index.data(Qt::ForegroundRole);
    // The model's text colour applies to the main text; the suffix and extra lines stay muted.
    painter->setPen(ink.canConvert<QColor>() ? ink.value<QColor>() : option.palette.color(QPalette::Text));
    painter->setFont(mainFont(option.font));
    painter->drawText(l.main, (m_main == MainLine::Wrap ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop, l.mainText);
    painter->setFont(smallFont(option.font));
    painter->setPen(kMuted);
    if (!l.suffix.isNull())
        painter->drawText(l.suffix, Qt::AlignLeft | Qt::AlignTop, index.data(SuffixRole).toString());
    const QStringList lines = index.data(LinesRole).toStringList();
    for (qsizetype i = 0; i < lines.size() && i < l.lines.size(); ++i)
        painter->drawText(l.lines.at(i), Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(painter->font()).elidedText(lines.at(i), Qt::ElideRight, l.lines.at(i).width()));
    const CellBadge mark = badgeOf(index, MarkRole);
    if (mark.diameter > 0)
        paintBadge(painter, l.mark, mark, option.font);
    painter->restore();
}

// ---- Rich text -------------------------------------------------------------------------------

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTextDocument doc;
    const int width = option.rect.width() > 1 ? option.rect.width() : 320;
    prepareDocument(doc, option, index, width);
    // The height is rounded up so that a fraction of a pixel does not cut the last line.
    return {width, int(std::ceil(doc.size().height())) + 2 * kPadY};
}

void RichTextDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    QTextDocument doc;
    prepareDocument(doc, option, index, option.rect.width());
    const int h = int(std::ceil(doc.size().height()));
    painter->save();
    // Short text is centred, but text too tall for its row starts below the padding instead of
    // above the cell: in a row of 60, a text of 20 starts at 20 and one of 50 at 10.
    painter->translate(option.rect.left() + kPadX, option.rect.top() + qMax(kPadY, (option.rect.height() - h) / 2));
    doc.drawContents(painter, QRectF(0, 0, doc.textWidth(), h));
    painter->restore();
}

// ---- Pill ------------------------------------------------------------------------------------

namespace {
constexpr int kPillPadX = 10;
constexpr int kPillHeight = 24;
constexpr int kPillDot = 6;
constexpr int kPillDotGap = 6;

// Handles both ways of sizing a font: 10 points become 9.2, and 13 pixels become 12. The pixel
// size is kept at 1 or more because Qt rejects zero.
QFont pillFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    if (font.pointSizeF() > 0) // the style sheet may size fonts in pixels instead
        font.setPointSizeF(font.pointSizeF() * 0.92);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.92)));
    return font;
}
} // namespace

PillDelegate::PillDelegate(ToneOf tone, QObject* parent)
    : RecordDelegate(parent)
    , m_colors([tone = std::move(tone)](const QJsonObject& record) {
        // Turns the tone into a pair of colours, so that painting has one path for both
        // constructors. The number returned by the callback is cast unchecked and must be one of
        // Pill's tones.
        const auto t = Pill::Tone(tone(record));
        return std::pair(Pill::background(t), Pill::foreground(t));
    })
{
}

PillDelegate::PillDelegate(ColorsOf colors, QObject* parent)
    : RecordDelegate(parent)
    , m_colors(std::move(colors))
{
}

// Adds the pill's padding and the cell's padding to the text: a text of 50 asks for 94, or 106
// with a dot, and the height is 44.
QSize PillDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(pillFont(option.font));
    const bool dot = m_dot && m_dot(index.data(RecordTableModel::RecordRole).toJsonObject());
    return {fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kPillPadX + 2 * kPadX + (dot ? kPillDot + kPillDotGap : 0),
            kPillHeight + 2 * kPadY};
}

void PillDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    const QString text = index.data(Qt::DisplayRole).toString();
    // No text means no pill, not even an empty one. Leaving here is fine for the painter, whose
    // state has not been saved yet.
    if (text.isEmpty())
        return;
    const QJsonObject record = index.data(RecordTableModel::RecordRole).toJsonObject();
    const auto [ground, ink] = m_colors(record);
    const bool dot = m_dot && m_dot(record);
    const int dotRoom = dot ? kPillDot + kPillDotGap : 0;
    const QFont font = pillFont(option.font);
    const QFontMetrics fm(font);
    // Takes what the text needs unless the cell is narrower: a text of 50 gets 72 in a wide
    // column, but 70 in one of the hinted width.
    const int width = std::min(fm.horizontalAdvance(text) + 2 * kPillPadX + 2 + dotRoom, option.rect.width() - 2 * kPadX);
    // QRect's centre rounds down for even heights, which the added 1 makes up for: in a cell 44
    // high the centre is 21, so the pill starts at 10 and has 10 pixels free above and below.
    const QRect pill(option.rect.left() + kPadX, option.rect.center().y() - kPillHeight / 2 + 1, width, kPillHeight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    QRect textRect = pill;
    if (dot) {
        painter->setBrush(ink);
        painter->drawEllipse(QRectF(pill.left() + kPillPadX, pill.center().y() - kPillDot / 2.0 + 0.5, kPillDot, kPillDot));
        // The text is centred in the part the dot leaves over, so the two cannot overlap.
        textRect.setLeft(pill.left() + dotRoom);
    }
    painter->setPen(ink);
    painter->setFont(font);
    // The 2 extra pixels are slack: a pill of 70 allows 52 for a text of 50, which therefore shows
    // in full.
    painter->drawText(textRect, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, textRect.width() - 2 * kPillPadX + 2));
    painter->restore();
}

// ---- Image -----------------------------------------------------------------------------------

ImageDelegate::ImageDelegate(QSize box, QObject* parent)
    : RecordDelegate(parent)
    , m_box(box)
{
}

// The size depends on the box alone, so rows keep their height whether or not a picture decodes.
QSize ImageDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_box + QSize(2 * kMargin, 2 * kMargin);
}

// Decoding on every repaint would be slow, so results are cached under the complete data URL. An
// image that comes out null is stored as well and is not decoded again while it stays cached.
QImage ImageDelegate::image(const QString& dataUrl) const
{
    if (QImage* cached = m_images.object(dataUrl))
        return *cached;
    QImage decoded = ImageChooser::imageFromDataUrl(dataUrl);
    // The cache owns this copy and may drop it, even straight away if it is over the limit, so the
    // local image is the one returned.
    m_images.insert(dataUrl, new QImage(decoded));
    return decoded;
}

void ImageDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    const QRect cell = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The box shrinks in a cell too small for it, and stays at the left, centred in height.
    const QSize size(qMin(m_box.width(), cell.width()), qMin(m_box.height(), cell.height()));
    const QRect box(QPoint(cell.left(), cell.top() + (cell.height() - size.height()) / 2), size);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(box, Qt::white);
    painter->setPen(QColor(0xe3, 0xe8, 0xf0));
    // A one pixel outline covers one pixel more than its rectangle's size, so the rectangle is
    // reduced to keep it within the box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    const QImage img = image(index.data(RecordTableModel::RawValueRole).toString());
    if (!img.isNull()) {
        // Leaves 4 pixels on each side and keeps the proportions: in a box of 60 by 60, a picture
        // of 200 by 100 is drawn at 52 by 26. Smaller pictures are enlarged. A null image leaves
        // the framed box empty.
        const QSize fitted = img.size().scaled(box.size() - QSize(8, 8), Qt::KeepAspectRatio);
        painter->drawImage(QRect(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), img);
    }
    painter->restore();
}

// ---- Choice ----------------------------------------------------------------------------------

ChoiceDelegate::ChoiceDelegate(const QString& key, QObject* parent)
    : RecordDelegate(parent)
    , m_key(key)
{
}

// Shared by painting and the click test, which keeps the target where the circle is seen.
QRect ChoiceDelegate::indicatorRect(const QRect& cell)
{
    const int d = 18;
    return {cell.center().x() - d / 2, cell.center().y() - d / 2, d, d};
}

QSize ChoiceDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {40, 18 + 2 * kPadY};
}

void ChoiceDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    const bool checked = index.data(RecordTableModel::RawValueRole).toBool();
    const QRectF r = QRectF(indicatorRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(checked ? QColor(0x4f, 0x46, 0xe5) : QColor(0x94, 0xa3, 0xb8), 1.5));
    painter->setBrush(Qt::white);
    painter->drawEllipse(r);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x4f, 0x46, 0xe5));
        painter->drawEllipse(r.center(), 5, 5);
    }
    painter->restore();
}

// Reacts to a left release on a circle that is not yet chosen; a click on the chosen one does
// nothing, as with a radio button. The model is not changed here: the receiver of the signal has
// to do that, after which the circle paints as checked.
bool ChoiceDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Six more pixels on each side turn the circle of 18 into a target of 30.
    const bool hit = indicatorRect(option.rect).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint());
    if (mouse->button() != Qt::LeftButton || !hit || index.data(RecordTableModel::RawValueRole).toBool())
        return false;
    Q_EMIT triggered(m_key, index);
    return true;
}

// ---- Actions ---------------------------------------------------------------------------------

ActionsDelegate::ActionsDelegate(const QList<RowAction>& actions, QObject* parent)
    : RecordDelegate(parent)
    , m_actions(actions)
{
}

// Side by side; stacked when the cell is too narrow for them in a row, so that none is cut off. A
// "menu" button stands at the cell's end, the others before it.
QList<ActionsDelegate::Button> ActionsDelegate::buttons(const QRect& cell, const QModelIndex& index, const QFont& font) const
{
    // Text, state and place are worked out afresh from the record on each call. Painting,
    // hovering, clicking and measuring all come here, so they agree as long as they pass the same
    // cell and font.
    const QFontMetrics fm(buttonFont(font));
    const QJsonObject record = index.data(RecordTableModel::RecordRole).toJsonObject();
    const int h = fm.height() + 14;
    const int top = cell.top() + (cell.height() - h) / 2;
    QList<Button> out;
    std::optional<Button> menu;
    for (const RowAction& a : m_actions) {
        // The callback may rename a button for this record, and an empty text leaves the button
        // out.
        const QString own = m_textOf ? m_textOf(record, a) : a.text;
        if (own.isEmpty())
            continue;
        // An action without a busy text is not asked about and so does not turn busy this way.
        const bool busy = m_busy && !a.busyText.isEmpty() && m_busy(record, a.key);
        const QString text = busy ? a.busyText : own;
        const bool isMenu = a.variant == QLatin1String("menu");
        // Row buttons of the "secondary" kind are the compact ones of a list row.
        const int padding = a.variant == QLatin1String("secondary") ? 20 : 30;
        // A text 40 wide gives a button of 60 for "secondary" and 70 for other kinds; a menu is at
        // least 52 wide.
        const int w = isMenu ? std::max(kMenuWidth, fm.horizontalAdvance(text) + 20) : fm.horizontalAdvance(text) + padding;
        // The busy member also stands for disabled, so it means that the button is grey and
        // ignores clicks; only a running action changes the text. The pointer leads into
        // m_actions, so a Button must not outlive a change to that list.
        const Button b{&a, text, busy || (m_disabled && m_disabled(record, a.key)), QRect(0, top, w, h)};
        if (isMenu)
            menu = b;
        else
            out.append(b);
    }
    int limit = cell.right(); // the last pixel the buttons before the menu may take
    if (menu) {
        menu->rect.moveRight(cell.right() - kPadX);
        // In a cell ending at pixel 299, a menu of 52 covers 236 to 287, and the other buttons may
        // reach 227, which leaves a gap of 8.
        limit = menu->rect.left() - kButtonGap - 1;
    }
    const bool atEnd = (m_align & Qt::AlignRight) || menu;
    const int end = menu ? limit : cell.right() - kPadX;
    int total = 0;
    for (const Button& b : out)
        total += b.rect.width();
    total += std::max(0, int(out.size()) - 1) * kButtonGap;
    // A single button is not stacked, as that would gain nothing. Edges are inclusive pixels,
    // hence the 1s: two buttons of 100 with their gap take 208, so from 12 they would end at 219
    // and are stacked in a cell ending at 199.
    if (out.size() > 1 && (atEnd ? end - total + 1 < cell.left() + kPadX : cell.left() + kPadX + total - 1 > limit)) {
        int widest = 0;
        for (const Button& b : out)
            widest = std::max(widest, b.rect.width());
        const int stacked = int(out.size()) * h + int(out.size() - 1) * kStackGap;
        int y = cell.top() + (cell.height() - stacked) / 2;
        for (Button& b : out) {
            // Stacked buttons keep their own widths and share a left edge; at the cell's end, the
            // widest one sets that edge.
            b.rect.moveTo(atEnd ? end - widest + 1 : cell.left() + kPadX, y);
            y += h + kStackGap;
        }
    } else {
        int x = atEnd ? end - total + 1 : cell.left() + kPadX;
        for (Button& b : out) {
            b.rect.moveLeft(x);
            x += b.rect.width() + kButtonGap;
        }
    }
    // The menu is added last and stays centred in height even when the others are stacked.
    if (menu)
        out.append(*menu);
    return out;
}

// Gives a null rectangle if the key is unknown or its button is left out for this record.
QRect ActionsDelegate::buttonRect(const QRect& cell, const QModelIndex& index, const QString& key, const QFont& font) const
{
    for (const Button& b : buttons(cell, index, font))
        if (b.action->key == key)
            return b.rect;
    return {};
}

// The state does not depend on the place, so a made-up cell and font will do. A button that is
// left out counts as not enabled.
bool ActionsDelegate::isEnabled(const QModelIndex& index, const QString& key) const
{
    for (const Button& b : buttons(QRect(0, 0, 1000, 100), index, QFont()))
        if (b.action->key == key)
            return !b.busy;
    return false;
}

// The width is taken from one unstacked row, using a cell wide enough for it; the height follows
// from how the buttons fall in the column's present width.
QSize ActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QList<Button> wide = buttons(QRect(0, 0, 10000, 100), index, option.font);
    int width = 0;
    for (const Button& b : wide)
        width += b.rect.width() + kButtonGap;
    width = wide.isEmpty() ? 0 : width - kButtonGap + 2 * kPadX - 1;
    // In the column's own width the buttons may stack.
    const QList<Button> fitted = option.rect.width() > 0 ? buttons(QRect(0, 0, option.rect.width(), 100), index, option.font) : wide;
    // A row without buttons keeps the height of one button.
    int span = QFontMetrics(buttonFont(option.font)).height() + 14;
    if (!fitted.isEmpty()) {
        int top = fitted.first().rect.top();
        int bottom = fitted.first().rect.bottom();
        // The cell of 100 is only a frame, and a tall stack may reach above its top, so the span
        // runs from the highest edge to the lowest. Two stacked buttons of 30 span 66, and the
        // hint is 86.
        for (const Button& b : fitted) {
            top = std::min(top, b.rect.top());
            bottom = std::max(bottom, b.rect.bottom());
        }
        span = bottom - top + 1;
    }
    return {width, span + 2 * kPadY};
}

void ActionsDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(buttonFont(option.font));
    for (const Button& b : buttons(option.rect, index, option.font)) {
        const bool danger = b.action->variant == QLatin1String("danger");
        const bool secondary = b.action->variant == QLatin1String("secondary");
        // The index is compared as well as the key, since the same key occurs in other rows.
        const bool hover = !b.busy && m_hoverIndex == index && m_hoverKey == b.action->key;
        QColor fill = hover ? (danger ? QColor(0xfe, 0xf2, 0xf2) : QColor(0xf3, 0xf4, 0xff)) : QColor(Qt::white);
        QColor edge = danger ? QColor(0xfc, 0xa5, 0xa5) : (hover ? QColor(0xa5, 0xb4, 0xfc) : QColor(0xd1, 0xd9, 0xe6));
        QColor ink = danger ? QColor(0xdc, 0x26, 0x26) : QColor(0x11, 0x18, 0x27);
        // Later choices overrule earlier ones: "secondary" replaces the common colours, and the
        // grey of a busy or disabled button comes last so that it replaces both.
        if (secondary) {
            fill = hover ? QColor(0xe0, 0xe7, 0xff) : QColor(0xee, 0xf2, 0xff);
            edge = QColor(0xc7, 0xd2, 0xfe);
            ink = QColor(0x43, 0x38, 0xca);
        }
        if (b.busy) {
            fill = QColor(0xf3, 0xf4, 0xf6);
            edge = QColor(0xe5, 0xe7, 0xeb);
            ink = QColor(0x9c, 0xa3, 0xaf);
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        painter->fillPath(path, fill);
        painter->setPen(QPen(edge, 1));
        painter->drawPath(path);
        painter->setPen(ink);
        painter->drawText(b.rect, Qt::AlignCenter, b.text);
    }
    painter->restore();
}

void ActionsDelegate::setHover(const QModelIndex& index, const QString& key)
{
    // Mouse moves within one button end here and cause no repaint.
    if (m_hoverIndex == index && m_hoverKey == key)
        return;
    m_hoverIndex = index;
    m_hoverKey = key;
    repaintView(parent());
}

void ActionsDelegate::hoverAt(const QModelIndex& index, const QRect& cell, const QPoint& pos, const QFont& font)
{
    QString key;
    if (index.isValid())
        for (const Button& b : buttons(cell, index, font))
            if (b.rect.contains(pos) && !b.busy)
                key = b.action->key;
    // Over a gap or a greyed button the key stays empty, and the index is cleared with it, so the
    // previous highlight goes away.
    setHover(key.isEmpty() ? QModelIndex() : index, key);
}

// Finds the button under a left release in the layout used for painting. A release on a gap or a
// greyed button returns false and so counts as unhandled.
bool ActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    for (const Button& b : buttons(option.rect, index, option.font)) {
        if (b.rect.contains(mouse->position().toPoint()) && !b.busy) {
            Q_EMIT triggered(b.action->key, index);
            return true;
        }
    }
    return false;
}

} // namespace qv
