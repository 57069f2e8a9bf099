#pragma once
#include <QDate>
#include <QString>
#include <QTimeZone>

// Days and hours as the business counts them: in its time zone (Asia/Kolkata unless configured).
namespace qv::server::ledger {

// The days first to last, both included, and the instants they span: [fromMs, toMs).
struct Period {
    QDate first;
    QDate last;
    qint64 fromMs = 0;
    qint64 toMs = 0;

    QString firstText() const { return first.toString(Qt::ISODate); }
    QString lastText() const { return last.toString(Qt::ISODate); }
};

class BusinessClock {
public:
    // An unknown zone id falls back to UTC; the settings refuse one before the service starts.
    explicit BusinessClock(const QString& zoneId);

    QDate today() const;
    QDate dayOf(qint64 ms) const;
    int hourOf(qint64 ms) const;
    qint64 startOf(QDate day) const;
    Period period(QDate first, QDate last) const;
    // The `days` days up to and including today.
    Period lastDays(int days) const;

private:
    QTimeZone m_zone;
};

// Whether the settings' zone id names a time zone this system knows.
bool isKnownTimeZone(const QString& zoneId);

} // namespace qv::server::ledger
