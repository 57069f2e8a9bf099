/*
 * Turns a billing document into its tax figures in whole paise. documentInput() reads the stored
 * JSON, settling the two States, the registration and the export type, and compute() works from
 * that plain struct. There the tax head is fixed first, then gross amounts and discount shares are
 * found over all the lines, and only then is each line taxed and added to the document and its HSN
 * group. Prices and rates are scaled to integers by 10^6, and line figures are rounded before they
 * are added, so the sums match the printed lines.
 */
#include "gst/Engine.h"

#include "format/Decimal.h"
#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "rules/Lines.h"
#include "rules/Numbering.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace qv::gst {

namespace {

using decimal::Wide;

constexpr int kInput = 6; // quantities, rates and tax rates are read to six decimals

// Paise figures stay within ±2^60, so sums of many never overflow a qint64.
constexpr qint64 kLimit = qint64(1) << 60;

qint64 clampPaise(Wide v)
{
    return qint64(std::clamp<Wide>(v, -kLimit, kLimit));
}

qint64 add(qint64 a, qint64 b)
{
    return std::clamp<qint64>(a + b, -kLimit, kLimit); // both within ±2^60: no overflow
}

Wide input(double v)
{
    if (const auto exact = decimal::fromDouble(v, kInput))
        return *exact;
    return 0; // not finite or beyond 10^30: the service refuses such numbers
}

// a × b / c rounded half away from zero (c > 0); approximated when the product overflows.
Wide mulDiv(Wide a, Wide b, Wide c)
{
    Wide product;
    if (!__builtin_mul_overflow(a, b, &product))
        return decimal::roundDiv(product, c);
    // The product no longer fits, so the result is only near; it is held to ±2^60, which keeps the
    // conversion back to an integer in range.
    const long double v = (long double)a * (long double)b / (long double)c;
    return v >= (long double)kLimit ? kLimit : v <= -(long double)kLimit ? -kLimit : Wide(std::roundl(v));
}

// quantity × price in paise.
qint64 times(double quantity, double price)
{
    // Both factors carry 10^6, so the product carries 10^12; dividing by 10^10 leaves hundredths,
    // that is paise. 2.5 × 19.99 gives 49975000000000, then 4997.5, which rounds to 4998.
    return clampPaise(mulDiv(input(quantity), input(price), decimal::pow10(2 * kInput - 2)));
}

// Shares of `discount` over non-negative weights, in proportion, adding up to it exactly: each share
// rounded down, then the paise left over go to the largest remainders (earlier lines first on ties).
QList<qint64> shareOut(qint64 discount, const QList<qint64>& weights)
{
    QList<qint64> shares(weights.size(), 0);
    Wide total = 0;
    for (const qint64 w : weights)
        total += std::max<qint64>(0, w);
    if (total <= 0 || discount <= 0)
        return shares;
    // A discount above the total is cut to it, so no share exceeds its line's weight.
    discount = qint64(std::min<Wide>(discount, total));
    QList<std::pair<Wide, qsizetype>> remainders;
    qint64 given = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        // Widened before multiplying, since the product of two paise figures can pass 64 bits. 100
        // paise over weights 100, 100 and 100 gives 10000 / 300 = 33 each with remainder 100.
        const Wide product = Wide(discount) * std::max<qint64>(0, weights[i]);
        shares[i] = qint64(product / total);
        given += shares[i];
        remainders.append({product % total, i});
    }
    // Stable, so equal remainders keep line order: with 99 of those 100 paise given, the last one
    // goes to the first line, making 34, 33 and 33. A line of zero weight has remainder 0, and
    // there are more non-zero remainders than paise left, so it never gets one.
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype k = 0; given < discount && k < remainders.size(); ++k, ++given)
        ++shares[remainders[k].second];
    return shares;
}

// Fills f's taxable value and tax from net, the line's amount in paise. It sets only the tax
// fields of its head, so f must come in with all of them at zero.
void applyTax(LineFigures& f, qint64 net, const LineInput& line, Head head)
{
    const Wide rate = input(line.taxRate); // percent × 10^6
    // A rate below zero is treated like zero; the tax fields keep their starting zeros.
    if (head == Head::None || rate <= 0) {
        f.taxable = net;
        return;
    }
    const Wide hundred = Wide(100) * decimal::pow10(kInput);
    if (head == Head::Igst) {
        if (line.taxInclusive) {
            f.taxable = clampPaise(mulDiv(net, hundred, hundred + rate));
            // Taken by subtraction, so both parts add up to net. 100 paise at 18% gives 84.7,
            // rounded to 85, and leaves 15 of tax.
            f.igst = net - f.taxable;
        } else {
            f.taxable = net;
            f.igst = clampPaise(mulDiv(net, rate, hundred));
        }
    } else {
        // Equal halves, each rounded once; a tax-inclusive amount keeps its total and the taxable value
        // takes what is left.
        Wide half;
        if (line.taxInclusive) {
            // Half the tax inside the total is net × rate / (2 × (100 + rate)). 100 paise at 18%
            // gives 7.6, rounded to 8 for each half, and 84 taxable, a paisa less than under IGST.
            half = mulDiv(net, rate, 2 * (hundred + rate));
            f.taxable = clampPaise(net - 2 * half);
        } else {
            half = mulDiv(net, rate, 2 * hundred);
            f.taxable = net;
        }
        f.cgst = f.sgst = clampPaise(half);
    }
    f.tax = add(add(f.cgst, f.sgst), f.igst);
}

QString text(const QJsonObject& o, const char* group, const char* key)
{
    return toText(o.value(QLatin1String(group)).toObject().value(QLatin1String(key))).trimmed();
}

} // namespace

Head headFor(const QString& sellerState, const QString& placeOfSupply)
{
    const QString seller = normalizeStateCode(sellerState);
    const QString place = normalizeStateCode(placeOfSupply);
    // Tested first, so a known place of supply alone never makes a document inter-State.
    if (seller.isEmpty())
        return Head::CgstSgst;
    if (!place.isEmpty() && place != seller)
        return Head::Igst;
    return isUtWithoutLegislature(seller) ? Head::CgstUtgst : Head::CgstSgst;
}

DocumentFigures compute(const DocumentInput& in)
{
    DocumentFigures d;
    d.sellerState = normalizeStateCode(in.sellerState);
    d.placeOfSupply = normalizeStateCode(in.placeOfSupply);
    if (d.placeOfSupply.isEmpty())
        d.placeOfSupply = d.sellerState;
    // A composition or unregistered seller collects nothing, so the export type and reverse charge
    // of the input are dropped and the head becomes None.
    const bool collects = in.taxed && in.registration == Registration::Regular;
    d.exportSupply = collects ? in.exportSupply : Export::None;
    if (d.exportSupply != Export::None)
        d.placeOfSupply = QLatin1String(kOtherCountries);
    d.head = !collects ? Head::None : d.exportSupply != Export::None ? Head::Igst : headFor(d.sellerState, d.placeOfSupply);
    d.reverseCharge = collects && in.reverseCharge && d.exportSupply == Export::None;
    // all_of is true for an empty list, so a chosen bill of supply also holds for a document
    // without lines.
    d.billOfSupply = in.taxed
        && (!collects || (in.billOfSupplyChosen && std::all_of(in.lines.begin(), in.lines.end(), [](const LineInput& l) { return input(l.taxRate) == 0; })));

    QList<qint64> gross;
    Wide units = 0;
    for (const LineInput& line : in.lines) {
        gross.append(times(line.quantity, line.rate));
        units += input(line.quantity);
        // An mrp of 120, a rate of 100 and a quantity of 3 save 20 × 3 = 60 rupees, 6000 paise.
        if (line.mrp > line.rate)
            d.savings = add(d.savings, clampPaise(mulDiv(input(line.mrp) - input(line.rate), input(line.quantity), decimal::pow10(2 * kInput - 2))));
    }
    d.units = decimal::toDouble(units, kInput);
    const QList<qint64> shares = shareOut(std::max<qint64>(0, in.discount), gross);

    for (qsizetype i = 0; i < in.lines.size(); ++i) {
        const LineInput& line = in.lines[i];
        LineFigures f;
        f.gross = gross[i];
        f.discount = shares[i];
        f.taxRate = d.head == Head::None ? 0 : line.taxRate;
        // Under a bond the price holds no tax whatever the line says; the rate stays for the return.
        LineInput charged = line;
        if (d.exportSupply == Export::UnderBond) {
            charged.taxRate = 0;
            charged.taxInclusive = false;
        }
        // The line is taxed once on its whole gross just to learn the taxable value before the
        // discount; only that field is kept.
        LineFigures list;
        applyTax(list, std::max<qint64>(0, f.gross), charged, d.head);
        f.listTaxable = list.taxable;
        // A negative line enters the gross as it is but is taxed as zero.
        applyTax(f, std::max<qint64>(0, f.gross - f.discount), charged, d.head);
        f.amount = add(f.taxable, f.tax);
        d.lines.append(f);

        d.gross = add(d.gross, f.gross);
        d.discount = add(d.discount, f.discount);
        d.listTaxable = add(d.listTaxable, f.listTaxable);
        d.taxable = add(d.taxable, f.taxable);
        d.cgst = add(d.cgst, f.cgst);
        d.sgst = add(d.sgst, f.sgst);
        d.igst = add(d.igst, f.igst);
        d.tax = add(d.tax, f.tax);

        if (d.head == Head::None)
            continue;
        const QString hsn = line.hsnSac.trimmed();
        // The line's own rate is matched, not the charged one, so lines under a bond still group
        // by their rates.
        auto g = std::find_if(d.groups.begin(), d.groups.end(),
            [&](const TaxGroup& t) { return t.hsnSac == hsn && t.taxRate == line.taxRate; });
        if (g == d.groups.end()) {
            d.groups.append(TaxGroup{hsn, line.taxRate, i});
            // Appending may move the list's storage, so the iterator is taken again.
            g = d.groups.end() - 1;
        }
        g->taxable = add(g->taxable, f.taxable);
        g->cgst = add(g->cgst, f.cgst);
        g->sgst = add(g->sgst, f.sgst);
        g->igst = add(g->igst, f.igst);
        g->tax = add(g->tax, f.tax);
    }
    d.lineTotal = add(d.taxable, d.tax);
    const qint64 base = std::max<qint64>(0, d.reverseCharge ? d.taxable : d.lineTotal);
    // Adding 50 before the floor rounds halves up: 11849 gives 11800 with a round-off of −49,
    // 11850 gives 11900 with +50.
    d.payable = clampPaise(decimal::floorDiv(Wide(base) + 50, 100) * 100);
    d.roundOff = d.payable - base;
    return d;
}

const QStringList& registrationTypes()
{
    static const QStringList types{QStringLiteral("Regular"), QStringLiteral("Composition"), QStringLiteral("Unregistered")};
    return types;
}

const QStringList& exportTypes()
{
    static const QStringList types{QStringLiteral("WPAY"), QStringLiteral("WOPAY")};
    return types;
}

Export exportSupply(const QJsonObject& document)
{
    const QString type = text(document, "invoice", "exportType");
    if (type.compare(QLatin1String("WPAY"), Qt::CaseInsensitive) == 0)
        return Export::WithTax;
    if (type.compare(QLatin1String("WOPAY"), Qt::CaseInsensitive) == 0)
        return Export::UnderBond;
    return Export::None;
}

Registration registration(const QJsonObject& document)
{
    const QString type = text(document, "company", "registrationType");
    if (type.compare(QLatin1String("Composition"), Qt::CaseInsensitive) == 0)
        return Registration::Composition;
    if (type.compare(QLatin1String("Unregistered"), Qt::CaseInsensitive) == 0)
        return Registration::Unregistered;
    return Registration::Regular;
}

QString sellerState(const QJsonObject& document)
{
    const QString code = normalizeStateCode(text(document, "company", "stateCode"));
    return code.isEmpty() ? gstinStateCode(text(document, "company", "gstin")) : code;
}

QString placeOfSupply(const QJsonObject& document)
{
    if (exportSupply(document) != Export::None)
        return QLatin1String(kOtherCountries);
    // Listed in order of precedence; the first that names a State wins.
    for (const QString& candidate : {normalizeStateCode(text(document, "invoice", "placeOfSupply")),
             gstinStateCode(text(document, "client", "gstin")), normalizeStateCode(text(document, "client", "stateCode"))}) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return {};
}

DocumentInput documentInput(const QJsonObject& document)
{
    const QJsonObject payment = document.value(QLatin1String("payment")).toObject();
    DocumentInput in;
    in.taxed = !billing::isUntaxedKind(document.value(QLatin1String("documentType")).toString());
    in.registration = registration(document);
    in.billOfSupplyChosen = document.value(QLatin1String("invoice")).toObject().value(QLatin1String("billOfSupply")).toBool();
    for (const QJsonValue& v : document.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        // Skipped items get no LineInput, so positions in the figures are not positions in the
        // items; code that pairs the two must apply the same test.
        if (!billing::lineCounts(item))
            continue;
        LineInput line;
        line.quantity = toNumber(item.value(QLatin1String("quantity")));
        line.rate = toNumber(item.value(QLatin1String("rate")));
        line.taxRate = toNumber(billing::lineTaxRate(item, payment));
        line.taxInclusive = item.value(QLatin1String("taxInclusive")).toBool();
        line.mrp = toNumber(item.value(QLatin1String("mrp")));
        line.hsnSac = toText(item.value(QLatin1String("hsnSac"))).trimmed();
        in.lines.append(line);
    }
    // A discount that cannot be turned into paise counts as none.
    in.discount = paiseFromRupees(toNumber(payment.value(QLatin1String("discount")))).value_or(0);
    in.sellerState = sellerState(document);
    in.placeOfSupply = placeOfSupply(document);
    in.reverseCharge = document.value(QLatin1String("invoice")).toObject().value(QLatin1String("reverseCharge")).toBool();
    in.exportSupply = exportSupply(document);
    return in;
}

DocumentFigures compute(const QJsonObject& document)
{
    return compute(documentInput(document));
}

QString stateTaxName(Head head)
{
    return head == Head::CgstUtgst ? QStringLiteral("UTGST") : QStringLiteral("SGST");
}

} // namespace qv::gst
