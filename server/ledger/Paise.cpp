/*
 * Clamped 64-bit arithmetic on paise, plus the SQL sum expression and the reader for its result.
 * Use sumSql and sumPaise as a pair, since the type a sum arrives in depends on the database.
 */
#include "ledger/Paise.h"

#include <cmath>
#include <limits>

namespace qv::server::ledger {

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

qint64 addPaise(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out))
        return out;
    // Addition overflows only when both operands share a sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? kMax : kMin;
}

qint64 subtractPaise(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_sub_overflow(a, b, &out))
        return out;
    return b < 0 ? kMax : kMin;
}

qint64 paiseOf(double paise)
{
    if (!std::isfinite(paise))
        return 0;
    // 2^63 is exact as a double; anything at or past it saturates.
    if (paise >= 9223372036854775808.0)
        return kMax;
    if (paise <= -9223372036854775808.0)
        return kMin;
    // The range checks above must come first, as llround has no defined result beyond 64 bits.
    // Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
    return static_cast<qint64>(std::llround(paise));
}

QString sumSql(db::Dialect dialect, const QString& column)
{
    if (dialect == db::Dialect::Sqlite)
        return QStringLiteral("TOTAL(%1)").arg(column);
    return QStringLiteral("COALESCE(SUM(%1), 0)").arg(column);
}

qint64 sumPaise(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return paiseOf(value.toDouble());
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    if (ok)
        return whole;
    // A NUMERIC beyond 64 bits arrives as text.
    const double approx = value.toString().toDouble(&ok);
    return ok ? paiseOf(approx) : 0;
}

} // namespace qv::server::ledger
