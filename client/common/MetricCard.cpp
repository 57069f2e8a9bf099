/*
 * Shows one figure as a white rounded card that it paints itself, with child labels for the texts
 * on top. The setters change the labels, which repaint themselves, while the tone is kept in a
 * field that is read on painting. The hint takes up room only while it has text.
 */
#include "common/MetricCard.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace qv {

MetricCard::MetricCard(const QString& label, const QString& value, Tone tone, QWidget* parent)
    : QFrame(parent)
    , m_tone(tone)
{
    setProperty("metric", true);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 16, 18, 16);
    col->setSpacing(6);
    m_label = new QLabel(label, this);
    m_label->setProperty("role", QStringLiteral("metricLabel"));
    m_value = new QLabel(value, this);
    m_value->setProperty("role", QStringLiteral("metricValue"));
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_hint = new QLabel(this);
    m_hint->setProperty("role", QStringLiteral("muted"));
    // Hidden until setHint gets a text; a layout gives a hidden label no space.
    m_hint->hide();
    col->addWidget(m_label);
    col->addWidget(m_value);
    col->addWidget(m_hint);
    // The label and value keep their place when the hint comes or goes; spare height goes below.
    col->addStretch(1);
    setMinimumHeight(96);
}

// Neutral leaves the switch for the shared grey at the end, which also serves a value outside the
// enum.
QColor MetricCard::edgeColor(Tone tone)
{
    switch (tone) {
    case Tone::Blue: return QColor(0x25, 0x63, 0xeb);
    case Tone::Amber: return QColor(0xd9, 0x77, 0x06);
    case Tone::Red: return QColor(0xdc, 0x26, 0x26);
    case Tone::Green: return QColor(0x16, 0xa3, 0x4a);
    case Tone::Neutral: break;
    }
    return QColor(0x94, 0xa3, 0xb8);
}

void MetricCard::setLabel(const QString& label) { m_label->setText(label); }
void MetricCard::setValue(const QString& value) { m_value->setText(value); }
QString MetricCard::value() const { return m_value->text(); }

void MetricCard::setHint(const QString& hint)
{
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

// The tone shows only through paintEvent, so a repaint has to be requested here.
void MetricCard::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void MetricCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one pixel outline on pixel centres: a card 200 wide runs from
    // 0.5 to 199.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(r, 14, 14);
    p.fillPath(card, Qt::white);
    p.setPen(QColor(0xE3, 0xE8, 0xF0));
    p.drawPath(card);
    // Clipping starts after the outline is drawn, as it would cut off the outline's outer half; it
    // rounds the corners of the 5 pixel strip.
    p.setClipPath(card);
    p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), edgeColor(m_tone));
}

} // namespace qv
