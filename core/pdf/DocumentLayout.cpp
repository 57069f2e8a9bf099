#include "pdf/DocumentLayout.h"

#include "format/Format.h"

#include <QJsonArray>
#include <QJsonValue>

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

bool isSet(const QJsonValue& v)
{
    return !(v.isUndefined() || v.isNull());
}

// Whole paise of an amount, half up; the nudge absorbs binary noise such as 1180.4999999999998.
long long toPaise(double amount)
{
    return static_cast<long long>(std::floor(amount * 100 + 0.5 + 1e-7));
}

// Ceiling that ignores binary noise: 18 + 4.4 * 5 + 3.8 * 5 + 8 is 67, not 68.
double ceilMm(double value)
{
    return std::ceil(value - 1e-9);
}

} // namespace

DocumentTexts documentTexts(const QString& documentType, const QString& clientAddress)
{
    QString place = clientAddress.trimmed().isEmpty() ? QStringLiteral("-") : clientAddress.split(QLatin1Char(',')).last().trimmed();
    if (documentType == QLatin1String("quotation"))
        return {true, "QUOTATION", "VALID FOR CUSTOMER REVIEW", "Quotation #:", "Quotation Date:", "Place of Supply:", place};
    if (documentType == QLatin1String("kacha"))
        return {false, "KACHAA BILL", "ESTIMATE / KACHAA BILL", "Bill #:", "Bill Date:", "Bill Type:", "Kachaa Bill"};
    if (documentType == QLatin1String("receipt"))
        return {false, "RECEIPT", "PAYMENT RECEIPT", "Receipt #:", "Receipt Date:", "Payment For:", "Receipt"};
    return {true, "TAX INVOICE", "ORIGINAL FOR RECIPIENT", "Invoice #:", "Invoice Date:", "Place of Supply:", place};
}

QString PreparedLine::customValue(const QString& key) const
{
    for (const auto& c : custom) {
        if (c.key == key)
            return c.value;
    }
    return {};
}

QList<PreparedLine> prepareLines(const QJsonObject& payload)
{
    const QJsonValue defaultRate = payload.value(QLatin1String("payment")).toObject().value(QLatin1String("taxRate"));
    QList<PreparedLine> lines;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        const QString productName = text(item, "productName").trimmed();
        const QString description = text(item, "description");
        const QString hsnSac = text(item, "hsnSac").trimmed();
        if (productName.isEmpty() && description.trimmed().isEmpty() && hsnSac.isEmpty())
            continue;

        PreparedLine line;
        line.quantity = number(item, "quantity");
        line.rate = number(item, "rate");
        line.mrp = number(item, "mrp");
        line.discount = number(item, "discount");
        line.discountType = text(item, "discountType");
        line.taxableValue = line.quantity * line.rate;
        const QJsonValue itemRate = item.value(QLatin1String("taxRate"));
        line.taxRate = isSet(itemRate) ? toNumber(itemRate) : isSet(defaultRate) ? toNumber(defaultRate) : 0;
        line.taxAmount = line.taxableValue * line.taxRate / 100;
        line.amount = line.taxableValue + line.taxAmount;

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
            line.title = details.takeFirst();
            line.detailLines = details;
        }

        for (const QJsonValue& f : item.value(QLatin1String("customFields")).toArray()) {
            const QJsonObject field = f.toObject();
            const QString label = text(field, "label").trimmed();
            const QString value = text(field, "value").trimmed();
            if (label.isEmpty() || value.isEmpty())
                continue;
            const QString key = label.toLower();
            auto it = std::find_if(line.custom.begin(), line.custom.end(), [&](const CustomValue& c) { return c.key == key; });
            if (it != line.custom.end())
                it->value = value;
            else
                line.custom.append({key, label, value});
        }
        line.hsnSac = hsnSac;
        line.unit = text(item, "unit").trimmed();
        if (line.unit.isEmpty())
            line.unit = QStringLiteral("PCS");
        lines.append(line);
    }
    return lines;
}

DocumentTotals computeTotals(const QList<PreparedLine>& lines, double documentDiscount, bool taxLayout)
{
    DocumentTotals t;
    t.discount = documentDiscount;
    for (const auto& line : lines) {
        t.lineTotal += line.taxableValue;
        t.totalQuantity += line.quantity;
        if (line.mrp > line.rate)
            t.savings += (line.mrp - line.rate) * line.quantity;
    }
    if (taxLayout) {
        for (const auto& line : lines) {
            const double share = t.lineTotal > 0 ? documentDiscount * line.taxableValue / t.lineTotal : 0;
            const double net = std::max(line.taxableValue - share, 0.0);
            auto group = std::find_if(t.groups.begin(), t.groups.end(), [&](const TaxGroup& g) { return g.taxRate == line.taxRate; });
            if (group == t.groups.end()) {
                TaxGroup g;
                g.hsnSac = line.hsnSac.isEmpty() ? QStringLiteral("-") : line.hsnSac;
                g.taxRate = line.taxRate;
                g.cgstRate = g.sgstRate = line.taxRate / 2;
                t.groups.append(g);
                group = t.groups.end() - 1;
            }
            group->taxableValue += net;
            group->cgstAmount += net * (line.taxRate / 2) / 100;
            group->sgstAmount += net * (line.taxRate / 2) / 100;
            group->taxAmount = group->cgstAmount + group->sgstAmount;
        }
        for (const auto& g : t.groups) {
            t.taxableAmount += g.taxableValue;
            t.cgstTotal += g.cgstAmount;
            t.sgstTotal += g.sgstAmount;
        }
    } else {
        t.taxableAmount = std::max(t.lineTotal - documentDiscount, 0.0);
    }
    t.taxTotal = t.cgstTotal + t.sgstTotal;
    t.exactTotal = t.taxableAmount + t.taxTotal;

    const long long exactPaise = toPaise(t.exactTotal);
    const long long totalRupees = static_cast<long long>(std::floor((static_cast<double>(exactPaise) + 50) / 100));
    t.total = static_cast<double>(totalRupees);
    const long long roundOffPaise = totalRupees * 100 - exactPaise;
    t.roundOff = roundOffPaise == 0 ? 0.0 : static_cast<double>(roundOffPaise) / 100;

    if (t.groups.size() == 1) {
        t.cgstCaption = percentText(t.groups.first().cgstRate);
        t.sgstCaption = percentText(t.groups.first().sgstRate);
    } else {
        t.cgstCaption = t.sgstCaption = QStringLiteral("Total");
    }
    return t;
}

QString percentText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s + QLatin1Char('%');
}

QList<CustomColumn> customColumns(const QList<PreparedLine>& lines)
{
    QList<CustomColumn> columns;
    for (const auto& line : lines) {
        for (const auto& c : line.custom) {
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

QList<ItemColumn> itemColumns(bool taxLayout, const QList<CustomColumn>& custom, bool discountColumn)
{
    const double dsc = discountColumn ? 14 : 0;
    const auto k = static_cast<double>(custom.size());
    double itemWidth = 0;
    double customWidth = 0;
    if (taxLayout) {
        const double f = page::contentWidth - (118 + dsc);
        itemWidth = std::max(24.0, f - 13 * k);
        customWidth = k > 0 ? (f - itemWidth) / k : 0;
    } else {
        const double f = page::contentWidth - (92 + dsc);
        itemWidth = std::max(30.0, f - 14 * k);
        customWidth = k > 0 ? (f - itemWidth) / k : 0;
    }

    QList<ItemColumn> cols;
    double x = page::left;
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

double companyBandHeight(int nameLines, int addressLines, bool gstinShown)
{
    const double g = gstinShown ? 4 : 0;
    return std::max(34.0, ceilMm(10.5 + 4.6 * nameLines + g + 3.6 * addressLines + 9));
}

double customerBandHeight(int nameLines, int addressLines)
{
    return std::max(34.0, ceilMm(18 + 4.4 * nameLines + 3.8 * addressLines + 8));
}

double itemRowHeight(int detailLines)
{
    return std::max(14.0, 8 + 3.1 * detailLines);
}

} // namespace qv::pdf
