/*
 * Scales rupees to two decimals with the decimal helpers and passes both kinds of input through
 * one range check.
 */
#include "format/Money.h"

#include "format/Decimal.h"

#include <limits>

namespace qv {

namespace {

std::optional<qint64> toPaise(std::optional<decimal::Wide> paise)
{
    constexpr decimal::Wide limit = std::numeric_limits<qint64>::max();
    // The comparison comes before the narrowing cast, and the symmetric limit shuts out the lowest
    // qint64, so a result can be negated without overflow.
    if (!paise || *paise > limit || *paise < -limit)
        return std::nullopt;
    return qint64(*paise);
}

} // namespace

std::optional<qint64> paiseFromRupees(double rupees)
{
    return toPaise(decimal::fromDouble(rupees, 2));
}

std::optional<qint64> paiseFromRupees(const QString& rupees)
{
    return toPaise(decimal::parse(rupees, 2));
}

double rupeesFromPaise(qint64 paise)
{
    return double(paise) / 100.0;
}

} // namespace qv
