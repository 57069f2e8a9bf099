/*
 * Paints the cells of a record table and turns clicks on what they draw into triggered(). paint()
 * lays down the row's ground and then calls the subclass's paintContent(), which draws the item
 * panel without text and its own content over it. The delegates read the display text, the raw
 * value or the whole record through the model's roles and hold no row data of their own. Nothing
 * in a cell is a real widget, so painting, measuring and hit tests work out the same rectangles
 * again each time from the cell and the font.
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

namespace qv {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kStackGap = 6; // between row buttons stacked in a narrow cell

QFont buttonFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// Takes the delegate's parent for the view to repaint; with a parent of another kind it does
// nothing.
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
    // The widget's own style is preferred because it carries the style sheet; the application
    // style serves when the option names no widget.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

void prepareDocument(QTextDocument& doc, const QStyleOptionViewItem& option, const QModelIndex& index, int width)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(0);
    doc.setHtml(index.data(Qt::DisplayRole).toString());
    // Measuring and painting both wrap here, so the measured height fits the drawn lines. The text
    // width never falls under 40: a 50 px column leaves 50 - 24 = 26 and still gets 40.
    doc.setTextWidth(qMax(40, width - 2 * kPadX));
}

} // namespace

void RecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The ground has to come first, since the content is drawn over it.
    paintGround(painter, option, index);
    paintContent(painter, option, index);
}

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

// ---- Rich text -------------------------------------------------------------------------------

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTextDocument doc;
    // Without a usable column width the text is measured as if the column were 320 px wide.
    const int width = option.rect.width() > 1 ? option.rect.width() : 320;
    prepareDocument(doc, option, index, width);
    return {width, int(std::ceil(doc.size().height())) + 2 * kPadY};
}

void RichTextDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    QTextDocument doc;
    prepareDocument(doc, option, index, option.rect.width());
    const int h = int(std::ceil(doc.size().height()));
    painter->save();
    // Centres the text in height but keeps at least the top padding: in a 60 px cell a 30 px text
    // starts 15 px down, a 50 px text 10 px down rather than 5.
    painter->translate(option.rect.left() + kPadX, option.rect.top() + qMax(kPadY, (option.rect.height() - h) / 2));
    doc.drawContents(painter, QRectF(0, 0, doc.textWidth(), h));
    painter->restore();
}

// ---- Pill ------------------------------------------------------------------------------------

namespace {
constexpr int kPillPadX = 10;
constexpr int kPillHeight = 24;

QFont pillFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    // A font sized in pixels reports a point size of -1, and scaling that would be refused, so
    // each unit is scaled on its own.
    if (font.pointSizeF() > 0) // the style sheet may size fonts in pixels instead
        font.setPointSizeF(font.pointSizeF() * 0.92);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.92)));
    return font;
}
} // namespace

// Wraps the tone function into a colour function, so that painting has a single path for both
// constructors. The int is cast to Pill::Tone without a check; a number outside the enum ends up
// with the neutral colours.
PillDelegate::PillDelegate(ToneOf tone, QObject* parent)
    : RecordDelegate(parent)
    , m_colors([tone = std::move(tone)](const QJsonObject& record) {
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

QSize PillDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(pillFont(option.font));
    return {fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kPillPadX + 2 * kPadX, kPillHeight + 2 * kPadY};
}

void PillDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A row without text shows just the panel, and the colour function isn't called for it.
    if (text.isEmpty())
        return;
    const auto [ground, ink] = m_colors(index.data(RecordTableModel::RecordRole).toJsonObject());
    const QFont font = pillFont(option.font);
    const QFontMetrics fm(font);
    // The pill is as wide as its text needs, up to the cell less its padding. A 100 px text wants
    // 122 px; in a 120 px cell the pill gets 96 and the text is elided to 96 - 20 + 2 = 78.
    const int width = std::min(fm.horizontalAdvance(text) + 2 * kPillPadX + 2, option.rect.width() - 2 * kPadX);
    // QRect::center() rounds down for an even height, which the + 1 makes up for: in a 44 px cell
    // starting at 0 the centre is 21, so the pill starts at 21 - 12 + 1 = 10 and leaves 10 px on
    // both sides.
    const QRect pill(option.rect.left() + kPadX, option.rect.center().y() - kPillHeight / 2 + 1, width, kPillHeight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    painter->setPen(ink);
    painter->setFont(font);
    painter->drawText(pill, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, pill.width() - 2 * kPillPadX + 2));
    painter->restore();
}

// ---- Image -----------------------------------------------------------------------------------

ImageDelegate::ImageDelegate(QSize box, QObject* parent)
    : RecordDelegate(parent)
    , m_box(box)
{
}

QSize ImageDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_box + QSize(2 * kMargin, 2 * kMargin);
}

QImage ImageDelegate::image(const QString& dataUrl) const
{
    // The whole data URL is the key, so rows with the same image share one entry. The cache owns
    // its images and may drop them at a later insert, hence the return by value; QImage shares its
    // pixels, so that is cheap.
    if (QImage* cached = m_images.object(dataUrl))
        return *cached;
    QImage decoded = ImageChooser::imageFromDataUrl(dataUrl);
    // A failed decode is stored too, as a null image, so that a bad URL isn't decoded again at
    // each repaint while its entry lasts.
    m_images.insert(dataUrl, new QImage(decoded));
    return decoded;
}

void ImageDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    const QRect cell = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QSize size(qMin(m_box.width(), cell.width()), qMin(m_box.height(), cell.height()));
    // The box stays at the left of the cell and is centred in height only.
    const QRect box(QPoint(cell.left(), cell.top() + (cell.height() - size.height()) / 2), size);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(box, Qt::white);
    painter->setPen(QColor(0xe3, 0xe8, 0xf0));
    // A one pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // shrunk by one to keep the frame within the box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    const QImage img = image(index.data(RecordTableModel::RawValueRole).toString());
    if (!img.isNull()) {
        // Leaves 4 px free on each side and keeps the proportions: a 200 x 100 image in an 88 x 48
        // box has 80 x 40 to fill and is drawn at that size. Smaller images are enlarged as well.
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

// Shared by painting and the click test, so the circle and the place that reacts move together.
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

bool ChoiceDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The clickable square reaches 6 px beyond the 18 px circle on each side, 30 px in all.
    const bool hit = indicatorRect(option.rect).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint());
    if (mouse->button() != Qt::LeftButton || !hit || index.data(RecordTableModel::RawValueRole).toBool())
        return false;
    // The model isn't changed here. The circle fills only when the raw value becomes true, which
    // is up to whoever handles the signal.
    Q_EMIT triggered(m_key, index);
    return true;
}

// ---- Actions ---------------------------------------------------------------------------------

ActionsDelegate::ActionsDelegate(const QList<RowAction>& actions, QObject* parent)
    : RecordDelegate(parent)
    , m_actions(actions)
{
}

// Side by side; stacked when the cell is too narrow for them in a row, so that none is cut off.
QList<ActionsDelegate::Button> ActionsDelegate::buttons(const QRect& cell, const QModelIndex& index, const QFont& font) const
{
    // The one source of the button layout: painting, hover, clicks and sizeHint() all go through
    // it. Callers have to pass the font the cell is painted with, or the rectangles won't match
    // what is on screen.
    const QFontMetrics fm(buttonFont(font));
    const QJsonObject record = index.data(RecordTableModel::RecordRole).toJsonObject();
    const int h = fm.height() + 14;
    int x = cell.left() + kPadX;
    QList<Button> out;
    for (const RowAction& a : m_actions) {
        const QString own = m_textOf ? m_textOf(record, a) : a.text;
        // A button left out takes no room; the next one moves into its place.
        if (own.isEmpty())
            continue;
        // An action without a busy text never counts as busy, whatever the test would say.
        const bool busy = m_busy && !a.busyText.isEmpty() && m_busy(record, a.key);
        const QString text = busy ? a.busyText : own;
        const int w = fm.horizontalAdvance(text) + 30;
        // Disabled and busy share one flag, which greys the button and stops hover and clicks;
        // only the text tells them apart. The pointer leads into m_actions, so a Button must not
        // outlive the delegate.
        out.append({&a, text, busy || (m_disabled && m_disabled(record, a.key)), QRect(x, cell.top() + (cell.height() - h) / 2, w, h)});
        x += w + 8;
    }
    if (out.size() > 1 && out.last().rect.right() > cell.right()) {
        // With 30 px buttons, two of them take 2 * 30 + 6 = 66 px; in an 86 px cell the first
        // starts 10 px down. A single button that is too wide stays where it is.
        const int stacked = int(out.size()) * h + int(out.size() - 1) * kStackGap;
        int y = cell.top() + (cell.height() - stacked) / 2;
        for (Button& b : out) {
            b.rect.moveTo(cell.left() + kPadX, y);
            y += h + kStackGap;
        }
    }
    return out;
}

QRect ActionsDelegate::buttonRect(const QRect& cell, const QModelIndex& index, const QString& key, const QFont& font) const
{
    for (const Button& b : buttons(cell, index, font))
        if (b.action->key == key)
            return b.rect;
    return {};
}

QSize ActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A trial cell 1000 px wide lays the buttons out in a row, so the right edge of the last one
    // gives the wanted width.
    const QList<Button> wide = buttons(QRect(0, 0, 1000, 100), index, option.font);
    const int width = wide.isEmpty() ? 0 : wide.last().rect.right() + kPadX;
    const int buttonHeight = QFontMetrics(buttonFont(option.font)).height() + 14;
    // In the column's own width the buttons may stack.
    const QList<Button> fitted = option.rect.width() > 0 ? buttons(QRect(0, 0, option.rect.width(), 100), index, option.font) : wide;
    // Stacked buttons share their left edge while those in a row don't, so comparing the first
    // with the last tells which layout was used. No buttons still count as one row, which keeps
    // the height from dropping to nothing.
    const int rows = fitted.size() > 1 && fitted.first().rect.left() == fitted.last().rect.left() ? int(fitted.size()) : 1;
    return {width, rows * buttonHeight + (rows - 1) * kStackGap + 2 * kPadY};
}

void ActionsDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintPanel(painter, option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(buttonFont(option.font));
    for (const Button& b : buttons(option.rect, index, option.font)) {
        const bool danger = b.action->variant == QLatin1String("danger");
        const bool hover = !b.busy && m_hoverIndex == index && m_hoverKey == b.action->key;
        QColor fill = hover ? (danger ? QColor(0xfe, 0xf2, 0xf2) : QColor(0xf3, 0xf4, 0xff)) : QColor(Qt::white);
        QColor edge = danger ? QColor(0xfc, 0xa5, 0xa5) : (hover ? QColor(0xa5, 0xb4, 0xfc) : QColor(0xd1, 0xd9, 0xe6));
        QColor ink = danger ? QColor(0xdc, 0x26, 0x26) : QColor(0x11, 0x18, 0x27);
        // The busy colours replace the danger ones too, so a greyed button looks the same for each
        // variant.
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
    // Mouse moves come in quick succession; the view is repainted only when another button, or
    // none, is under the pointer.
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
    // Index and key are cleared together, so an empty key alone means that nothing is hovered,
    // which is what isHovering() tests.
    setHover(key.isEmpty() ? QModelIndex() : index, key);
}

bool ActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    for (const Button& b : buttons(option.rect, index, option.font)) {
        // A release on a busy or disabled button, or between buttons, raises nothing and is left
        // to the view.
        if (b.rect.contains(mouse->position().toPoint()) && !b.busy) {
            Q_EMIT triggered(b.action->key, index);
            return true;
        }
    }
    return false;
}

} // namespace qv
