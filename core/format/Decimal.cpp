/*
 * Reads decimal text into scaled 128-bit integers and turns them back into doubles. split
 * separates a number into sign, digits and a power of ten; parse shifts that by the wanted places,
 * rounds, and builds the integer digit by digit. fromDouble prints its value and goes through
 * parse, so both kinds of input round alike.
 */
#include "format/Decimal.h"

#include <QLocale>

#include <cmath>

namespace qv::decimal {

namespace {

// A signed 128-bit integer reaches about 1.7 × 10^38, so 36 digits fit with room to spare.
constexpr int kMaxDigits = 36;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits of the text with the decimal point removed, and the power of ten they are scaled by.
struct Digits {
    bool negative = false;
    QString digits;
    int exponent = 0;
};

// "-12.50e1" gives negative, digits "1250" and exponent -1: two places after the point, then the
// written power added.
std::optional<Digits> split(QStringView text)
{
    text = text.trimmed();
    Digits d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        d.negative = text[i++] == QLatin1Char('-');
    bool seenDigit = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            seenDigit = true;
            d.digits += c;
            if (inFraction)
                --d.exponent;
        } else if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E'))
            return std::nullopt;
        bool ok = false;
        const QStringView power = text.mid(i + 1);
        const int e = power.toInt(&ok);
        // toInt skips leading white space, so the first character is checked as well and "1e 3" is
        // refused.
        if (!ok || power.isEmpty() || !(isDigit(power[0]) || power[0] == QLatin1Char('-') || power[0] == QLatin1Char('+')))
            return std::nullopt;
        if (e > 1000 || e < -1000)
            return e < 0 ? std::optional<Digits>(Digits{d.negative, QStringLiteral("0"), 0}) : std::nullopt;
        d.exponent += e;
    }
    // Leading zeros carry nothing and would only use up the digit budget.
    qsizetype lead = 0;
    // Stops before the last digit, so "000" keeps one zero.
    while (lead + 1 < d.digits.size() && d.digits[lead] == QLatin1Char('0'))
        ++lead;
    d.digits.remove(0, lead);
    return d;
}

} // namespace

// Gives 1 for n of zero or less; n above 38 would overflow Wide.
Wide pow10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Wide roundDiv(Wide a, Wide b)
{
    const Wide q = a / b;
    const Wide r = a % b;
    // Division truncates towards zero and the remainder has the sign of a, so its size is
    // compared. For -7 / 2, q is -3 and r is -1; twice 1 reaches 2, giving -4.
    if ((r < 0 ? -r : r) * 2 >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

Wide floorDiv(Wide a, Wide b)
{
    const Wide q = a / b;
    // Truncation already rounds positive quotients down; an inexact negative one needs one less,
    // so -7 / 2 gives -4.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::optional<Wide> parse(QStringView text, int decimals)
{
    const auto d = split(text);
    if (!d)
        return std::nullopt;
    // "10.005" at 2 places has digits "10005" and exponent -3, so shift is -1. Four digits are
    // kept as 1000, and the dropped 5 raises it to 1001.
    const int shift = d->exponent + decimals;
    const qsizetype digits = d->digits.size();
    if (shift >= 0 && digits + shift > kMaxDigits)
        return std::nullopt;
    if (shift < 0 && digits > kMaxDigits - 1 + (-shift))
        return std::nullopt;
    // Keep the digits that survive the shift plus one for rounding.
    const qsizetype kept = shift >= 0 ? digits : digits + shift;
    Wide value = 0;
    for (qsizetype i = 0; i < std::max<qsizetype>(kept, 0); ++i)
        value = value * 10 + (d->digits[i].unicode() - '0');
    if (shift >= 0) {
        value *= pow10(shift);
    } else if (kept >= 0 && kept < digits && d->digits[kept] >= QLatin1Char('5')) {
        ++value; // the first dropped digit decides; halves go away from zero
    }
    return d->negative ? -value : value;
}

std::optional<Wide> fromDouble(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return parse(QString::number(value, 'e', QLocale::FloatingPointShortest), decimals);
}

double toDouble(Wide value, int decimals)
{
    const bool negative = value < 0;
    QString digits;
    // Builds the digits by hand from the lowest up, working on the magnitude; zero leaves the text
    // empty.
    for (Wide v = negative ? -value : value; v > 0; v /= 10)
        digits.prepend(QChar(u'0' + int(v % 10)));
    if (digits.isEmpty())
        return 0;
    // Parsing the full decimal text rounds once, where converting and then dividing could round
    // twice. decimals must not be negative, or the exponent would be malformed.
    const QString text = (negative ? QStringLiteral("-") : QString()) + digits + QStringLiteral("e-") + QString::number(decimals);
    return text.toDouble();
}

} // namespace qv::decimal
