/*
 * Converts between rupees, whole paise and typed text, using the scaled integers of decimal so
 * that halves are judged on the digits as written. Typed text first loses its commas in
 * withoutGrouping and is then parsed. The functions that return an optional give nothing for input
 * they cannot read or hold, while roundRupees and lessPercent fall back to the plain double.
 */
#include "format/Money.h"

#include "format/Decimal.h"

#include <QList>

#include <limits>

namespace qv {

namespace {

std::optional<qint64> toPaise(std::optional<decimal::Wide> paise)
{
    constexpr decimal::Wide limit = std::numeric_limits<qint64>::max();
    // Compared while still 128 bits wide, because the cast below would wrap. The range is
    // symmetric, so the smallest qint64 is refused and every result can be negated.
    if (!paise || *paise > limit || *paise < -limit)
        return std::nullopt;
    return qint64(*paise);
}

// The text with the commas of a digit grouping taken out of its whole part; empty when a comma is
// anywhere else or the groups follow neither the Indian nor the international pattern.
std::optional<QString> withoutGrouping(QStringView text)
{
    const auto digitOrComma = [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(','); };
    text = text.trimmed();
    if (!text.contains(QLatin1Char(',')))
        return text.toString();
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')))
        start = 1;
    qsizetype end = start;
    while (end < text.size() && digitOrComma(text[end]))
        ++end;
    // A comma in the decimals or the exponent is refused.
    if (text.mid(end).contains(QLatin1Char(',')))
        return std::nullopt;
    const QList<QStringView> groups = text.mid(start, end - start).split(QLatin1Char(','));
    // With three or more groups the second one sets the pattern: 34 in 12,34,567 means pairs, 234
    // in 1,234,567 means threes. Two groups count as threes, so 123,456 passes, while 1,5 fails on
    // its last group.
    const qsizetype inner = groups.size() > 2 ? groups[1].size() : 3; // 2: Indian, 3: international
    if ((inner != 2 && inner != 3) || groups.first().isEmpty() || groups.first().size() > inner || groups.last().size() != 3)
        return std::nullopt;
    for (qsizetype i = 1; i + 1 < groups.size(); ++i) {
        if (groups[i].size() != inner)
            return std::nullopt;
    }
    QString plain = text.left(start).toString();
    for (QStringView g : groups)
        plain += g;
    plain += text.mid(end);
    return plain;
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

double roundRupees(double rupees)
{
    const std::optional<qint64> paise = paiseFromRupees(rupees);
    return paise ? rupeesFromPaise(*paise) : rupees;
}

double lessPercent(double rupees, double percent)
{
    constexpr int places = 6;
    constexpr decimal::Wide limit = decimal::Wide(1'000'000'000'000'000'000); // keeps the product below 10^36
    // 100% at the scale of the rate. For 1.15 less 50% the product below is 1150000 × 50000000;
    // divided by 10^12 it is 57.5, which rounds to 58 paise.
    const decimal::Wide hundred = 100 * decimal::pow10(places);
    const auto amount = decimal::fromDouble(rupees, places);
    const auto rate = decimal::fromDouble(percent, places);
    const auto within = [limit](decimal::Wide v) { return v < limit && v > -limit; };
    // Amounts of 10^12 rupees or more, and values that are not finite, are worked out in doubles
    // instead.
    if (!amount || !rate || !within(*amount) || !within(hundred - *rate))
        return roundRupees(rupees - rupees * percent / 100.0);
    // amount × (100 − percent) / 100, both held at 10^places, brought down to paise in one rounding.
    const auto paise = toPaise(decimal::roundDiv(*amount * (hundred - *rate), hundred * decimal::pow10(places - 2)));
    return paise ? rupeesFromPaise(*paise) : roundRupees(rupees - rupees * percent / 100.0);
}

std::optional<double> readNumber(QStringView text, int decimals, ExtraDecimals extra)
{
    const std::optional<QString> plain = withoutGrouping(text);
    if (!plain)
        return std::nullopt;
    const std::optional<decimal::Wide> value = decimal::parse(*plain, decimals);
    if (!value)
        return std::nullopt;
    if (extra == ExtraDecimals::Refuse) {
        // Read with more places: any digit beyond `decimals` shows as a difference.
        constexpr int more = 12;
        // With two places, 1.50 reads as 150 and as 150 × 10^12, which agree; 1.505 reads as 151
        // but as 1505 × 10^11, and is refused. The 10^36 limit applies to the finer value, so
        // numbers beyond 10^22 are refused here too.
        const std::optional<decimal::Wide> finer = decimal::parse(*plain, decimals + more);
        if (!finer || *finer != *value * decimal::pow10(more))
            return std::nullopt;
    }
    return decimal::toDouble(*value, decimals);
}

} // namespace qv
