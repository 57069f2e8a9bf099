/*
 * Converts between instants and the calendar days and hours of one time zone, held for the
 * object's lifetime. Periods are built from startOf, so their edges are the first instants of
 * local days.
 */
#include "ledger/BusinessClock.h"

#include <QDateTime>

namespace qv::server::ledger {

BusinessClock::BusinessClock(const QString& zoneId)
    : m_zone(zoneId.toUtf8())
{
    if (!m_zone.isValid())
        m_zone = QTimeZone::utc();
}

QDate BusinessClock::today() const { return QDateTime::currentDateTimeUtc().toTimeZone(m_zone).date(); }

QDate BusinessClock::dayOf(qint64 ms) const { return QDateTime::fromMSecsSinceEpoch(ms, m_zone).date(); }

int BusinessClock::hourOf(qint64 ms) const { return QDateTime::fromMSecsSinceEpoch(ms, m_zone).time().hour(); }

qint64 BusinessClock::startOf(QDate day) const { return day.startOfDay(m_zone).toMSecsSinceEpoch(); }

// The end is the start of the day after last, so a 23 or 25 hour day is still covered whole.
Period BusinessClock::period(QDate first, QDate last) const { return {first, last, startOf(first), startOf(last.addDays(1))}; }

Period BusinessClock::lastDays(int days) const
{
    // Today is one of the counted days: 7 gives addDays(-6) up to today, 1 gives today alone.
    const QDate last = today();
    return period(last.addDays(1 - days), last);
}

bool isKnownTimeZone(const QString& zoneId) { return !zoneId.trimmed().isEmpty() && QTimeZone(zoneId.trimmed().toUtf8()).isValid(); }

} // namespace qv::server::ledger
