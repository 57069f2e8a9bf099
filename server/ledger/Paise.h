#pragma once
#include "db/Database.h"

#include <QString>
#include <QVariant>

// Money figures over many rows. Each stored amount is bounded, but their sums are not: these
// saturate at the ends of the 64-bit range instead of wrapping round (or, in SQLite's SUM, failing).
namespace qv::server::ledger {

qint64 addPaise(qint64 a, qint64 b);
qint64 subtractPaise(qint64 a, qint64 b);
// Paise computed in floating point (quantity × price), rounded; not finite gives 0.
qint64 paiseOf(double paise);

// The SQL sum of an integer paise column (an expression; 0 for no rows) that cannot overflow:
// TOTAL() on SQLite (exact below 2^53 paise), SUM() on PostgreSQL (NUMERIC). Read it with sumPaise.
QString sumSql(db::Dialect dialect, const QString& column);
qint64 sumPaise(const QVariant& value);

// A running total of paise that saturates.
class PaiseSum {
public:
    PaiseSum& operator+=(qint64 paise)
    {
        m_value = addPaise(m_value, paise);
        return *this;
    }
    qint64 value() const { return m_value; }

private:
    qint64 m_value = 0;
};

} // namespace qv::server::ledger
