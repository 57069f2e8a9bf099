/*
 * Works out what a billing document prints and how wide and high its parts are, without drawing
 * anything. prepareDocument runs the GST engine once, pairs its figures with the counting items
 * and converts them from paise to rupees; prepareLines and documentTotals each repeat that whole
 * run, so a caller needing both should use prepareDocument. The prepared lines then decide the
 * table: customColumns and hasLineDiscount supply the arguments of itemColumns. The height
 * functions take line counts that the caller has already wrapped. No state is kept between calls.
 */
#include "pdf/DocumentLayout.h"

#include "format/Format.h"
#include "format/Money.h"
#include "gst/States.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qv::pdf {

namespace {

QString text(const QJsonObject& o, const char* key)
{
    return toText(o.value(QLatin1String(key)));
}

double number(const QJsonObject& o, const char* key)
{
    return toNumber(o.value(QLatin1String(key)));
}

// Ceiling that ignores binary noise: 18 + 4.4 * 5 + 3.8 * 5 + 8 is 67, not 68.
double ceilMm(double value)
{
    return std::ceil(value - 1e-9);
}

// The product name as title and the description's non-blank lines as details; without a name the
// first description line is the title.
void setTitle(PreparedLine& line, const QString& productName, const QString& description)
{
    QStringList details;
    for (const QString& part : QString(description).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            details << t;
    }
    if (!productName.isEmpty()) {
        line.title = productName;
        line.detailLines = details;
    } else if (!details.isEmpty()) {
        // The line is taken out of the details so that it is not printed twice. With neither a
        // name nor a description the title stays empty.
        line.title = details.takeFirst();
        line.detailLines = details;
    }
}

// Labelled values with both label and value non-blank; a later value for the same label (in any case)
// replaces the earlier one in its place.
QList<CustomValue> customValues(const QJsonArray& fields)
{
    QList<CustomValue> custom;
    for (const QJsonValue& f : fields) {
        const QJsonObject field = f.toObject();
        const QString label = text(field, "label").trimmed();
        const QString value = text(field, "value").trimmed();
        // A later entry with a blank value is skipped here, so it does not erase an earlier value
        // of the same label.
        if (label.isEmpty() || value.isEmpty())
            continue;
        // The lower-cased label is the identity, while the first spelling stays as the label:
        // "Size" = M followed by "SIZE" = L leaves one entry "Size" with the value L.
        const QString key = label.toLower();
        auto it = std::find_if(custom.begin(), custom.end(), [&](const CustomValue& c) { return c.key == key; });
        if (it != custom.end())
            it->value = value;
        else
            custom.append({key, label, value});
    }
    return custom;
}

} // namespace

namespace {

// The last comma- or line-separated part of an address, "-" when it is empty.
QString addressPlace(const QString& address)
{
    static const QRegularExpression separators(QStringLiteral("[,\\n\\r]"));
    const QStringList parts = address.split(separators, Qt::SkipEmptyParts);
    // Walks back from the end, because parts holding only spaces survive the split: "12 MG Road,
    // Bengaluru, " gives "Bengaluru".
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return it->trimmed();
    }
    return QStringLiteral("-");
}

} // namespace

QString placeOfSupplyText(const QJsonObject& payload)
{
    const QString code = gst::placeOfSupply(payload);
    if (!code.isEmpty())
        return gst::stateLabel(code);
    return addressPlace(toText(payload.value(QLatin1String("client")).toObject().value(QLatin1String("address"))));
}

DocumentTexts documentTexts(const QString& documentType, const QString& clientAddress)
{
    const QString place = addressPlace(clientAddress);
    const billing::DocumentKind& kind = billing::documentKind(documentType);
    const billing::PdfTexts& t = kind.pdf;
    // The values are matched to the fields of DocumentTexts by position. Most are strings, so a
    // field added or moved there without the same change here would shift the texts with no
    // compile error. A fixed lower value of the document kind takes precedence over the place from
    // the address.
    return {kind.layout == billing::PdfLayout::Tax,
            t.title,
            t.caption,
            t.numberLabel,
            t.dateLabel,
            t.lowerLabel,
            t.lowerValue.isEmpty() ? place : t.lowerValue,
            t.untaxedTitle,
            kind.refersToOriginal};
}

// The key must already be lower-cased, as in CustomColumn. A line that lacks the field gives an
// empty string, which leaves its cell blank.
QString PreparedLine::customValue(const QString& key) const
{
    for (const auto& c : custom) {
        if (c.key == key)
            return c.value;
    }
    return {};
}

namespace {

double rupees(qint64 paise)
{
    return rupeesFromPaise(paise);
}

// Copies the engine's figures and converts each one separately. Sums and differences are taken in
// whole paise before the conversion, so no floating-point error builds up in the printed totals.
DocumentTotals printedTotals(const gst::DocumentFigures& f)
{
    DocumentTotals t;
    t.head = f.head;
    t.billOfSupply = f.billOfSupply;
    t.reverseCharge = f.reverseCharge;
    t.exportSupply = f.exportSupply;
    t.lineTotal = rupees(f.lineTotal);
    t.discount = rupees(f.discount);
    t.grossTaxable = rupees(f.listTaxable);
    t.discountOnTaxable = rupees(f.discountOnTaxable());
    t.totalQuantity = f.units;
    t.savings = rupees(f.savings);
    QList<double> rates;
    for (const gst::TaxGroup& g : f.groups) {
        // Under IGST the two half rates are zero; otherwise the rate is split evenly, so 18
        // becomes 9 and 9.
        const bool igst = f.head == gst::Head::Igst;
        t.groups.append({g.hsnSac.isEmpty() ? QStringLiteral("-") : g.hsnSac, rupees(g.taxable), g.taxRate,
            igst ? 0 : g.taxRate / 2, igst ? 0 : g.taxRate / 2, rupees(g.cgst), rupees(g.sgst), rupees(g.igst), rupees(g.tax)});
        // Collects distinct rates, not groups: two HSN codes both taxed at 18 still count as one
        // rate for the captions below.
        if (!rates.contains(g.taxRate))
            rates.append(g.taxRate);
    }
    t.taxableAmount = rupees(f.taxable);
    t.cgstTotal = rupees(f.cgst);
    t.sgstTotal = rupees(f.sgst);
    t.igstTotal = rupees(f.igst);
    t.taxTotal = rupees(f.tax);
    // The round-off is signed: a payable of 10000 paise with a round-off of -40 gives an exact
    // total of 10040, printed as 100.40.
    t.exactTotal = rupees(f.payable - f.roundOff);
    t.total = rupees(f.payable);
    t.roundOff = f.roundOff == 0 ? 0.0 : rupees(f.roundOff);
    // A single rate of 18 gives the caption "9%", or "18%" under IGST. Mixed rates, or no groups
    // at all, give "Total".
    if (rates.size() == 1) {
        const double shown = f.head == gst::Head::Igst ? rates.first() : rates.first() / 2;
        t.cgstCaption = t.sgstCaption = percentText(shown);
    } else {
        t.cgstCaption = t.sgstCaption = QStringLiteral("Total");
    }
    return t;
}

} // namespace

PreparedDocument prepareDocument(const QJsonObject& payload)
{
    PreparedDocument doc;
    const gst::DocumentFigures figures = gst::compute(payload);
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        // Skipped before anything is appended, so an item that does not count takes no position in
        // the pairing with the engine's lines.
        if (!billing::lineCounts(item))
            continue;
        const QString productName = text(item, "productName").trimmed();
        const QString description = text(item, "description");

        PreparedLine line;
        line.quantity = number(item, "quantity");
        line.rate = number(item, "rate");
        line.mrp = number(item, "mrp");
        line.discount = number(item, "discount");
        line.discountType = text(item, "discountType");
        line.taxInclusive = item.value(QLatin1String("taxInclusive")).toBool();
        // The number of lines appended so far is the index of the current one. The pairing is by
        // position alone, so the engine must list the same counting items in the same order. A
        // line without an engine entry keeps zero figures.
        if (doc.lines.size() < figures.lines.size()) {
            const gst::LineFigures& f = figures.lines[doc.lines.size()];
            line.taxRate = f.taxRate;
            line.taxableValue = rupees(f.taxable);
            line.taxAmount = rupees(f.tax);
            line.gross = rupees(f.gross);
            // Untaxed layouts print quantity × rate and take the discount in the totals.
            line.amount = figures.head == gst::Head::None || figures.billOfSupply ? rupees(f.gross) : rupees(f.amount);
        }

        setTitle(line, productName, description);
        line.custom = customValues(item.value(QLatin1String("customFields")).toArray());
        line.hsnSac = text(item, "hsnSac").trimmed();
        line.unit = text(item, "unit").trimmed();
        if (line.unit.isEmpty())
            line.unit = QStringLiteral("PCS");
        doc.lines.append(line);
    }
    doc.totals = printedTotals(figures);
    return doc;
}

QList<PreparedLine> prepareLines(const QJsonObject& payload)
{
    return prepareDocument(payload).lines;
}

DocumentTotals documentTotals(const QJsonObject& payload)
{
    return prepareDocument(payload).totals;
}

QString percentText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // The fixed six decimals guarantee a decimal point, at which the removal of zeros stops: 100
    // becomes "100.000000", then "100." and "100", while 2.5 ends as "2.5".
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative value rounds to "-0.000000" and would otherwise print as "-0%".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s + QLatin1Char('%');
}

QList<CustomColumn> customColumns(const QList<PreparedLine>& lines)
{
    QList<CustomColumn> columns;
    for (const auto& line : lines) {
        for (const auto& c : line.custom) {
            // The heading is the spelling used by the first line that has the label; later
            // spellings share its key and add no column.
            if (std::none_of(columns.begin(), columns.end(), [&](const CustomColumn& col) { return col.key == c.key; }))
                columns.append({c.key, c.label});
        }
    }
    return columns;
}

bool hasLineDiscount(const QList<PreparedLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const PreparedLine& l) { return l.discount > 0; });
}

// The item column takes the width that the fixed columns leave, and custom columns are cut from
// it. The widths add up to page::contentWidth, so the last column ends at 202 mm.
QList<ItemColumn> itemColumns(bool taxLayout, const QList<CustomColumn>& custom, bool discountColumn)
{
    const double dsc = discountColumn ? 14 : 0;
    const auto k = static_cast<double>(custom.size());
    double itemWidth = 0;
    double customWidth = 0;
    if (taxLayout) {
        // 118 is the sum of the fixed widths added below (8 + 14 + 22 + 14 + 20 + 22 + 18) and
        // must change with them. Two custom columns without a discount leave 76, split into 50 for
        // the item and 13 each; five push the item to its minimum of 24 and get 10.4 each.
        const double f = page::contentWidth - (118 + dsc);
        itemWidth = std::max(24.0, f - 13 * k);
        customWidth = k > 0 ? (f - itemWidth) / k : 0;
    } else {
        // Here the fixed widths are 10 + 28 + 20 + 34 = 92.
        const double f = page::contentWidth - (92 + dsc);
        itemWidth = std::max(30.0, f - 14 * k);
        customWidth = k > 0 ? (f - itemWidth) / k : 0;
    }

    QList<ItemColumn> cols;
    double x = page::left;
    // Each column starts where the one before ended, so the order of these calls is the printed
    // order from left to right.
    const auto add = [&](ColumnKind kind, const QString& heading, double width, const QString& key = {}) {
        cols.append({kind, heading, key, x, width});
        x += width;
    };
    add(ColumnKind::Index, QStringLiteral("#"), taxLayout ? 8 : 10);
    add(ColumnKind::Item, QStringLiteral("Item"), itemWidth);
    if (taxLayout)
        add(ColumnKind::HsnSac, QStringLiteral("HSN/SAC"), 14);
    for (const auto& c : custom)
        add(ColumnKind::Custom, c.heading, customWidth, c.key);
    add(ColumnKind::Rate, QStringLiteral("Rate / Item"), taxLayout ? 22 : 28);
    if (discountColumn)
        add(ColumnKind::Discount, QStringLiteral("Disc."), 14);
    add(ColumnKind::Quantity, QStringLiteral("Qty"), taxLayout ? 14 : 20);
    if (taxLayout) {
        add(ColumnKind::TaxableValue, QStringLiteral("Taxable Value"), 20);
        add(ColumnKind::TaxAmount, QStringLiteral("Tax Amount"), 22);
        add(ColumnKind::Amount, QStringLiteral("Amount"), 18);
    } else {
        add(ColumnKind::Amount, QStringLiteral("Amount"), 34);
    }
    return cols;
}

double companyBandHeight(int nameLines, int addressLines, bool gstinShown, bool compact)
{
    const double g = gstinShown ? 4 : 0;
    // One name line, two address lines and no GSTIN need 31.3, rounded up to 32: the compact band
    // is 32 high, the normal one its minimum of 34.
    return std::max(compact ? 28.0 : 34.0, ceilMm(10.5 + 4.6 * nameLines + g + 3.6 * addressLines + 9));
}

double customerBandHeight(int nameLines, int addressLines, bool compact)
{
    // One name line and one address line already need 34.2, so 35 in both layouts; the compact
    // minimum matters only for a band with less text.
    return std::max(compact ? 28.0 : 34.0, ceilMm(18 + 4.4 * nameLines + 3.8 * addressLines + 8));
}

double itemRowHeight(int detailLines, bool compact)
{
    // A row without details is one line of text high.
    if (detailLines == 0)
        return compact ? 7.0 : 9.0;
    // The compact setting has no effect once there are details: one detail line gives 11.1 and two
    // give 14.2 either way.
    return std::max(9.0, 8 + 3.1 * detailLines);
}

} // namespace qv::pdf
