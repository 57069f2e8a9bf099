/*
 * Turns item records into the text and stock figures of the products screen. The functions keep no
 * state between calls and leave their input unchanged, so they can be called in any order. Missing
 * values are handled here with fallbacks or empty results.
 */
#include "catalogue/ProductText.h"

#include "format/Format.h"
#include "format/Money.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>


namespace qv::catalogue {

QString taxCaption(std::optional<double> rate, bool inclusive)
{
    return (rate ? toText(QJsonValue(*rate)) : QString()) + QStringLiteral("% ") + (inclusive ? QStringLiteral("incl.") : QStringLiteral("excl."))
           + QStringLiteral(" tax");
}

bool includesTax(const QString& mode) { return mode == QLatin1String("with_tax"); }

QStringList customFieldPreview(const Item& item)
{
    QStringList lines;
    for (const items::CustomField& entry : item.customFields) {
        if (entry.label.isEmpty() && entry.value.isEmpty())
            continue;
        lines << entry.label + QStringLiteral(": ") + (entry.value.isEmpty() ? QStringLiteral("-") : entry.value);
        // The limit counts lines kept, so blank fields skipped above do not use up a place.
        if (lines.size() == 4)
            break;
    }
    return lines;
}

QString itemInitials(const Item& item)
{
    const QString name = item.productName.isEmpty() ? item.sku : item.productName;
    // Skipping empty parts guarantees each word a first character for at(0) below. "steel bolt m8"
    // gives "SB"; a name of blanks gives no words and ends as "IN", without trying the SKU.
    const QStringList words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        result += words.at(i).at(0);
    result = result.toUpper();
    return result.isEmpty() ? QStringLiteral("IN") : result;
}

QString lastUpdatedText(const Item& item)
{
    const QString when = item.updatedAt.isEmpty() ? item.createdAt : item.updatedAt;
    const QDateTime time = parseIsoDateTime(when);
    // A missing or unreadable time gives an empty text.
    if (!time.isValid())
        return QString();
    return QLocale(QLocale::English, QLocale::India).toString(time.toLocalTime(), QStringLiteral("ddd h:mm ap"));
}

QList<Item> stockRows(const QList<Item>& rows)
{
    QList<Item> out;
    for (const Item& row : rows)
        if (!row.isService())
            out.append(row);
    return out;
}

// Quantities 5, 0 and -2, each at a sale price of 10, give 1 positive item with 5, 2 low items
// with -2, and a sale value of 50 + 0 - 20 = 30.
StockSummary stockSummary(const QList<Item>& rows)
{
    StockSummary s;
    for (const Item& row : rows) {
        if (row.isService())
            continue;
        const double quantity = row.stock();
        if (quantity <= 0) {
            ++s.lowCount;
            s.lowQuantity += quantity;
        } else {
            ++s.positiveCount;
            s.positiveQuantity += quantity;
        }
        // Negative stock lowers the totals, and an item without a price adds nothing.
        s.saleValue += quantity * row.sellingPrice.value_or(0);
        s.purchaseValue += quantity * row.purchasePrice.value_or(0);
    }
    return s;
}

QString countFigure(int count, double quantity)
{
    return QStringLiteral("%1 Items (%2 Qty)").arg(count).arg(toText(QJsonValue(quantity)));
}

QStringList categoryChoices(const QList<Item>& rows)
{
    QStringList choices;
    for (const Item& row : rows)
        if (!row.category.isEmpty() && !choices.contains(row.category))
            choices << row.category;
    return choices;
}

QList<Item> rowsInCategory(const QList<Item>& rows, const QString& category)
{
    if (category.isEmpty())
        return rows;
    QList<Item> out;
    for (const Item& row : rows)
        if (row.category == category)
            out.append(row);
    return out;
}

std::optional<double> readStockQuantity(const QString& answer)
{
    const std::optional<double> value = readQuantity(answer);
    // The null check must come first, as reading an empty optional is undefined.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace qv::catalogue
