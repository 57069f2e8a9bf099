/*
 * Draws a label as a rounded tag filled with one colour and written in another. A tone is only a
 * way to look up such a pair: setTone() passes it on to setColors(), which stores it and repaints.
 * Painting measures itself with sizeHint(), so the layout and the drawn shape rest on the same
 * paddings.
 */
#include "common/Pill.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {
constexpr int kPadX = 10;
constexpr int kPadY = 3;
constexpr int kDot = 6;
} // namespace

Pill::Pill(const QString& text, Tone tone, QWidget* parent)
    : QLabel(text, parent)
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setTone(tone);
}

QColor Pill::background(Tone tone)
{
    switch (tone) {
    case Tone::Warning: return QColor(0xff, 0xf1, 0xbf);
    case Tone::Success: return QColor(0xe1, 0xf7, 0xec);
    case Tone::Danger: return QColor(0xff, 0xf1, 0xf1);
    case Tone::Info: return QColor(0xdb, 0xea, 0xfe);
    case Tone::Neutral: break;
    }
    return QColor(0xee, 0xf2, 0xf7);
}

QColor Pill::foreground(Tone tone)
{
    switch (tone) {
    case Tone::Warning: return QColor(0x7c, 0x57, 0x00);
    case Tone::Success: return QColor(0x0a, 0x7a, 0x48);
    case Tone::Danger: return QColor(0xb9, 0x3b, 0x3b);
    case Tone::Info: return QColor(0x1e, 0x40, 0xaf);
    case Tone::Neutral: break;
    }
    return QColor(0x47, 0x55, 0x69);
}

void Pill::setTone(Tone tone)
{
    setColors(background(tone), foreground(tone));
}

void Pill::setColors(const QColor& bg, const QColor& fg)
{
    m_bg = bg;
    m_fg = fg;
    update();
}

void Pill::setDot(bool dot)
{
    m_dot = dot;
    // The dot widens the hint, so the layout has to measure again; a repaint alone would leave the
    // old width.
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetrics fm(font());
    // A text 40 px wide takes 40 + 20 = 60 px, or 72 with the dot and its 6 px gap.
    const int w = fm.horizontalAdvance(text()) + 2 * kPadX + (m_dot ? kDot + 6 : 0);
    return {w, fm.height() + 2 * kPadY};
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // The tag keeps its hinted size at the left, centred in height, when the widget is larger; a
    // narrower widget cuts its width.
    const QRectF box(0, (height() - hint.height()) / 2.0, qMin(width(), hint.width()), hint.height());
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(path, m_bg);
    qreal x = box.left() + kPadX;
    if (m_dot) {
        p.setBrush(m_fg);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(x, box.center().y() - kDot / 2.0, kDot, kDot));
        x += kDot + 6;
    }
    p.setPen(m_fg);
    p.setFont(font());
    p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace qv
