#include "rules/Totals.h"

#include "rules/Lines.h"
#include "rules/Numbering.h"
#include "format/Format.h"

#include <QJsonArray>
#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>

namespace qv::billing {

namespace {

__extension__ typedef __int128 Wide;

constexpr int kInputDecimals = 6;  // numbers read from the document
constexpr int kAmountDecimals = 8; // line amounts and discount shares, in rupees

Wide pow10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a / b rounded half away from zero; b > 0.
Wide roundDiv(Wide a, Wide b)
{
    const Wide q = a / b;
    const Wide r = a % b;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

double number(const QJsonValue& value)
{
    return qv::toNumber(value);
}

// The shortest decimal form of a double, scaled by 10^kInputDecimals and rounded half away from zero.
// Empty when it does not fit comfortably.
std::optional<Wide> scaled(double v)
{
    const QString text = QString::number(v, 'e', QLocale::FloatingPointShortest); // "-1.2345e+03"
    Wide mantissa = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    bool negative = false;
    int exponent = 0;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            inFraction = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            mantissa = mantissa * 10 + (c.unicode() - '0');
            if (inFraction)
                ++fractionDigits;
        } else if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
            exponent = text.mid(i + 1).toInt();
            break;
        }
    }
    const int shift = exponent - fractionDigits + kInputDecimals;
    Wide result;
    if (shift >= 0) {
        if (shift > 18)
            return std::nullopt; // above 10^12 with 17 digits: not a real amount
        result = mantissa * pow10(shift);
    } else {
        result = -shift > 36 ? 0 : roundDiv(mantissa, pow10(-shift));
    }
    return negative ? -result : result;
}

std::optional<Wide> scaled(const QJsonValue& value)
{
    return scaled(number(value));
}

bool mul(Wide a, Wide b, Wide& out)
{
    return !__builtin_mul_overflow(a, b, &out);
}

bool add(Wide& acc, Wide v)
{
    return !__builtin_add_overflow(acc, v, &acc);
}

qint64 toPaise(Wide v)
{
    constexpr Wide limit = Wide(1) << 62;
    return qint64(v > limit ? limit : v < -limit ? -limit : v);
}

struct Line {
    QJsonValue quantity;
    QJsonValue rate;
    QJsonValue taxRate; // after the fallbacks
};

std::optional<DocumentTotals> exactTotals(const QList<Line>& lines, const QJsonValue& discount, bool taxed)
{
    QList<Wide> amounts; // rupees × 10^8
    Wide subtotal = 0;
    Wide units = 0;
    for (const Line& line : lines) {
        const auto q = scaled(line.quantity);
        const auto r = scaled(line.rate);
        if (!q || !r)
            return std::nullopt;
        Wide product;
        if (!mul(*q, *r, product))
            return std::nullopt;
        const Wide amount = roundDiv(product, pow10(2 * kInputDecimals - kAmountDecimals));
        amounts.append(amount);
        if (!add(subtotal, amount) || !add(units, *q))
            return std::nullopt;
    }

    const auto discount6 = scaled(discount);
    if (!discount6)
        return std::nullopt;
    const Wide discount8 = *discount6 * pow10(kAmountDecimals - kInputDecimals);

    Wide tax = 0; // rupees × 10^(8 + 6 + 2): taxable (10^8) × rate in percent (10^6)
    if (taxed) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            Wide share = 0;
            if (subtotal != 0) {
                Wide numerator;
                if (!mul(discount8, amounts[i], numerator))
                    return std::nullopt;
                share = subtotal < 0 ? roundDiv(-numerator, -subtotal) : roundDiv(numerator, subtotal);
            }
            Wide taxable = amounts[i] - share;
            if (taxable < 0)
                taxable = 0;
            const auto rate = scaled(lines[i].taxRate);
            Wide lineTax;
            if (!rate || !mul(taxable, *rate, lineTax) || !add(tax, lineTax))
                return std::nullopt;
        }
    }

    DocumentTotals t;
    t.subtotalPaise = toPaise(roundDiv(subtotal, pow10(kAmountDecimals - 2)));
    t.discountPaise = toPaise(roundDiv(*discount6, pow10(kInputDecimals - 2)));
    t.taxPaise = toPaise(roundDiv(tax, pow10(kAmountDecimals + kInputDecimals)));
    t.totalPaise = std::max<qint64>(0, t.subtotalPaise - t.discountPaise + t.taxPaise);
    t.totalUnits = double(units) / double(pow10(kInputDecimals));
    return t;
}

qint64 paiseOf(long double rupees)
{
    const long double p = std::round(rupees * 100.0L);
    constexpr long double limit = 4.6e18L;
    return qint64(p > limit ? limit : p < -limit ? -limit : p);
}

DocumentTotals approximateTotals(const QList<Line>& lines, const QJsonValue& discountValue, bool taxed)
{
    long double subtotal = 0;
    long double units = 0;
    for (const Line& line : lines) {
        subtotal += (long double)number(line.quantity) * number(line.rate);
        units += number(line.quantity);
    }
    const long double discount = number(discountValue);
    long double tax = 0;
    if (taxed) {
        for (const Line& line : lines) {
            const long double amount = (long double)number(line.quantity) * number(line.rate);
            const long double share = subtotal == 0 ? 0 : discount * amount / subtotal;
            tax += std::max(0.0L, amount - share) * number(line.taxRate) / 100;
        }
    }
    DocumentTotals t;
    t.subtotalPaise = paiseOf(subtotal);
    t.discountPaise = paiseOf(discount);
    t.taxPaise = paiseOf(tax);
    t.totalPaise = std::max<qint64>(0, t.subtotalPaise - t.discountPaise + t.taxPaise);
    t.totalUnits = double(units);
    return t;
}

} // namespace

DocumentTotals computeTotals(const QJsonObject& document)
{
    const QJsonObject payment = document.value(QLatin1String("payment")).toObject();
    const bool taxed = !isUntaxedKind(document.value(QLatin1String("documentType")).toString());

    QList<Line> lines;
    for (const QJsonValue& v : document.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        if (!lineCounts(item))
            continue;
        lines.append({item.value(QLatin1String("quantity")), item.value(QLatin1String("rate")),
                      lineTaxRate(item, payment)});
    }

    const QJsonValue discount = payment.value(QLatin1String("discount"));
    if (auto exact = exactTotals(lines, discount, taxed))
        return *exact;
    return approximateTotals(lines, discount, taxed);
}

} // namespace qv::billing
