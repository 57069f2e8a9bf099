#pragma once
#include "service/Request.h"

#include <QJsonObject>
#include <QWidget>

namespace qv {

class MetricCard;

// "To collect" and "To pay": what customers owe the business and what it owes its suppliers today,
// with the part more than 30 days past due under each. A click on either asks for the payments
// screen.
class DuesCards : public QWidget {
    Q_OBJECT
public:
    explicit DuesCards(QWidget* parent = nullptr);

    MetricCard* collectCard() const { return m_collect; }
    MetricCard* payCard() const { return m_pay; }
    const QJsonObject& answer() const { return m_answer; }

public Q_SLOTS:
    void load();

Q_SIGNALS:
    void openRequested();
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(MetricCard* card, const QJsonObject& side);

    MetricCard* m_collect = nullptr;
    MetricCard* m_pay = nullptr;
    QJsonObject m_answer;
    api::LatestAnswer m_latest;
};

} // namespace qv
