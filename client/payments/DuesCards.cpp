/*
 * Shows two dues cards side by side, filled from a single summary request. load() starts the
 * request and show() turns each side of the answer into a total and a late-payment hint; a failed
 * request puts dashes back. loaded() is emitted after success and failure alike, so a listener
 * that needs the figures has to look at answer(), which is empty after a failure. Mouse releases
 * on the cards reach this widget through an event filter and become openRequested().
 */
#include "payments/DuesCards.h"

#include "common/MetricCard.h"
#include "format/Format.h"
#include "service/ApiError.h"
#include "service/PaymentsApi.h"

#include <QEvent>
#include <QHBoxLayout>

namespace qv {

DuesCards::DuesCards(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_collect = new MetricCard(QStringLiteral("To collect"), QStringLiteral("–"), MetricCard::Tone::Green, this);
    m_collect->setObjectName(QStringLiteral("toCollectCard"));
    m_pay = new MetricCard(QStringLiteral("To pay"), QStringLiteral("–"), MetricCard::Tone::Red, this);
    m_pay->setObjectName(QStringLiteral("toPayCard"));
    for (MetricCard* card : {m_collect, m_pay}) {
        card->setCursor(Qt::PointingHandCursor);
        card->installEventFilter(this);
        row->addWidget(card, 1);
    }
}

void DuesCards::load()
{
    m_latest.run(
        this, payments::duesSummary(),
        [this](const QJsonObject& answer) {
            m_answer = answer;
            show(m_collect, answer.value(QLatin1String("toCollect")).toObject());
            show(m_pay, answer.value(QLatin1String("toPay")).toObject());
            Q_EMIT loaded();
        },
        [this](const ApiError&) {
            // The figures are unknown, not zero.
            m_answer = {};
            for (MetricCard* card : {m_collect, m_pay}) {
                card->setValue(QStringLiteral("–"));
                card->setHint(QString());
            }
            Q_EMIT loaded();
        });
}

void DuesCards::show(MetricCard* card, const QJsonObject& side)
{
    card->setValue(formatRupees(side.value(QLatin1String("total"))));
    const QJsonObject buckets = side.value(QLatin1String("buckets")).toObject();
    double late = 0;
    // The three late buckets are added up: 100, 50 and 0 give a hint of 150 over 30 days.
    for (const char* key : {"31-60", "61-90", "90+"})
        late += toNumber(buckets.value(QLatin1String(key)));
    card->setHint(late > 0 ? QStringLiteral("%1 over 30 days").arg(formatRupees(late)) : QStringLiteral("Nothing over 30 days"));
}

bool DuesCards::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_collect || watched == m_pay))
        Q_EMIT openRequested();
    // The release is passed on, not swallowed, so the card still handles it.
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
