#include "rules/Totals.h"

#include "format/Decimal.h"
#include "format/Format.h"
#include "rules/Lines.h"
#include "rules/Numbering.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace qv::billing {

namespace {

using decimal::Wide;

constexpr int kInput = 6;          // numbers read from the document
constexpr int kAmount = 8;         // line amounts and discount shares, in rupees
constexpr int kTax = kAmount + 8;  // amount (10^8) × rate in percent (10^6) is rupees × 10^16

// Every figure stays within ±2^120, so a sum of two never overflows; figures beyond it saturate.
constexpr Wide kLimit = Wide(1) << 120;

Wide saturate(Wide v)
{
    return v > kLimit ? kLimit : v < -kLimit ? -kLimit : v;
}

Wide approximate(long double v)
{
    if (std::isnan(v))
        return 0;
    return v >= (long double)kLimit ? kLimit : v <= -(long double)kLimit ? -kLimit : Wide(std::roundl(v));
}

// a × b / c rounded half away from zero (c > 0); approximated when the product overflows.
Wide mulDiv(Wide a, Wide b, Wide c)
{
    Wide product;
    if (!__builtin_mul_overflow(a, b, &product))
        return saturate(decimal::roundDiv(product, c));
    return approximate((long double)a * (long double)b / (long double)c);
}

Wide input(double v)
{
    if (const auto exact = decimal::fromDouble(v, kInput))
        return saturate(*exact);
    return approximate((long double)v * 1e6L);
}

double out(Wide v, int decimals)
{
    return decimal::toDouble(v, decimals);
}

qint64 paise(Wide v, int decimals)
{
    constexpr Wide limit = Wide(1) << 62;
    const Wide p = decimal::roundDiv(v, decimal::pow10(decimals - 2));
    return qint64(p > limit ? limit : p < -limit ? -limit : p);
}

struct ExactLine {
    Wide amount = 0; // 10^kAmount
    Wide rate = 0;   // 10^kInput
};

ExactLine exactLine(const LineInput& line)
{
    return {mulDiv(input(line.quantity), input(line.rate), decimal::pow10(2 * kInput - kAmount)), input(line.taxRate)};
}

struct GroupSums {
    double rate = 0;
    qsizetype firstLine = 0;
    Wide taxable = 0; // 10^kAmount
    Wide tax = 0;     // 10^kTax
};

// Groups by rate of each line's amount less its discount share; returns the total taxable amount.
Wide shareDiscount(const QList<LineInput>& lines, const QList<ExactLine>& exact, Wide subtotal, Wide discount,
    QList<GroupSums>& groups)
{
    Wide taxable = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Wide share = subtotal > 0 ? mulDiv(discount, exact[i].amount, subtotal) : 0;
        const Wide net = std::max<Wide>(0, saturate(exact[i].amount - share));
        auto g = std::find_if(groups.begin(), groups.end(), [&](const GroupSums& s) { return s.rate == lines[i].taxRate; });
        if (g == groups.end()) {
            groups.append({lines[i].taxRate, i, 0, 0});
            g = groups.end() - 1;
        }
        g->taxable = saturate(g->taxable + net);
        g->tax = saturate(g->tax + mulDiv(net, exact[i].rate, 1));
        taxable = saturate(taxable + net);
    }
    return taxable;
}

void fillGroups(DocumentBreakdown& b, const QList<GroupSums>& groups)
{
    for (const GroupSums& s : groups) {
        TaxGroup g;
        g.taxRate = s.rate;
        g.firstLine = s.firstLine;
        g.taxable = out(s.taxable, kAmount);
        g.tax = out(s.tax, kTax);
        g.cgst = g.sgst = g.tax / 2; // halving a double is exact
        b.groups.append(g);
    }
}

// The exact total to the paisa (halves upward), then to whole rupees (halves upward).
void roundPayable(DocumentBreakdown& b, Wide exactTotal)
{
    const Wide paise = decimal::floorDiv(exactTotal + decimal::pow10(kTax - 2) / 2, decimal::pow10(kTax - 2));
    const Wide rupees = decimal::floorDiv(paise + 50, 100);
    constexpr Wide limit = Wide(1) << 62;
    b.payableRupees = qint64(std::clamp(rupees, -limit, limit));
    b.roundOffPaise = qint64(std::clamp(rupees * 100 - paise, -limit, limit));
}

} // namespace

LineFigures lineFigures(const LineInput& line, bool taxed)
{
    const ExactLine e = exactLine(line);
    const Wide tax = taxed ? mulDiv(e.amount, e.rate, 1) : 0;
    const Wide total = saturate(mulDiv(e.amount, decimal::pow10(kTax - kAmount), 1) + tax);
    return {out(e.amount, kAmount), out(tax, kTax), out(total, kTax)};
}

DocumentTotals computeTotals(const QList<LineInput>& lines, double discount, bool taxed)
{
    DocumentTotals t;
    DocumentBreakdown& b = t.breakdown;
    QList<ExactLine> exact;
    Wide subtotal = 0, units = 0, savings = 0;
    for (const LineInput& line : lines) {
        exact.append(exactLine(line));
        subtotal = saturate(subtotal + exact.last().amount);
        units = saturate(units + input(line.quantity));
        if (line.mrp > line.rate)
            savings = saturate(savings + mulDiv(input(line.mrp) - input(line.rate), input(line.quantity), decimal::pow10(2 * kInput - kAmount)));
        b.lines.append(lineFigures(line, taxed));
    }
    const Wide discount6 = input(discount);
    const Wide discount8 = mulDiv(discount6, decimal::pow10(kAmount - kInput), 1);

    Wide taxable = 0, tax = 0;
    if (taxed) {
        QList<GroupSums> groups;
        taxable = shareDiscount(lines, exact, subtotal, discount8, groups);
        for (const GroupSums& g : groups)
            tax = saturate(tax + g.tax);
        fillGroups(b, groups);
    } else {
        taxable = std::max<Wide>(0, saturate(subtotal - discount8));
    }
    const Wide exactTotal = saturate(mulDiv(taxable, decimal::pow10(kTax - kAmount), 1) + tax);

    b.subtotal = out(subtotal, kAmount);
    b.taxable = out(taxable, kAmount);
    b.tax = out(tax, kTax);
    b.cgst = b.sgst = b.tax / 2;
    b.exactTotal = out(exactTotal, kTax);
    b.savings = out(savings, kAmount);
    roundPayable(b, exactTotal);

    t.subtotalPaise = paise(subtotal, kAmount);
    t.discountPaise = paise(discount6, kInput);
    t.taxPaise = paise(tax, kTax);
    t.totalPaise = std::max<qint64>(0, t.subtotalPaise - t.discountPaise + t.taxPaise);
    t.totalUnits = out(units, kInput);
    return t;
}

DocumentTotals computeTotals(const QJsonObject& document)
{
    const QJsonObject payment = document.value(QLatin1String("payment")).toObject();
    const bool taxed = !isUntaxedKind(document.value(QLatin1String("documentType")).toString());
    QList<LineInput> lines;
    for (const QJsonValue& v : document.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        if (!lineCounts(item))
            continue;
        lines.append({toNumber(item.value(QLatin1String("quantity"))), toNumber(item.value(QLatin1String("rate"))),
            toNumber(lineTaxRate(item, payment)), toNumber(item.value(QLatin1String("mrp")))});
    }
    return computeTotals(lines, toNumber(payment.value(QLatin1String("discount"))), taxed);
}

} // namespace qv::billing
