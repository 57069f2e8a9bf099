#include "catalogue/ProductText.h"

#include "format/Format.h"
#include "format/Money.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>


namespace qv::catalogue {

QString taxCaption(const QJsonValue& rate, bool inclusive)
{
    return toText(rate) + QStringLiteral("% ") + (inclusive ? QStringLiteral("incl.") : QStringLiteral("excl."))
           + QStringLiteral(" tax");
}

bool includesTax(const QJsonValue& mode) { return mode.toString() == QLatin1String("with_tax"); }

QStringList customFieldPreview(const QJsonObject& item)
{
    QStringList lines;
    for (const QJsonValue& entry : item.value(QLatin1String("customFields")).toArray()) {
        const QString label = entry.toObject().value(QLatin1String("label")).toString();
        const QString value = entry.toObject().value(QLatin1String("value")).toString();
        if (label.isEmpty() && value.isEmpty())
            continue;
        lines << label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("-") : value);
        if (lines.size() == 4)
            break;
    }
    return lines;
}

QString itemInitials(const QJsonObject& item)
{
    QString name = item.value(QLatin1String("productName")).toString();
    if (name.isEmpty())
        name = item.value(QLatin1String("sku")).toString();
    const QStringList words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        result += words.at(i).at(0);
    result = result.toUpper();
    return result.isEmpty() ? QStringLiteral("IN") : result;
}

QString lastUpdatedText(const QJsonObject& item)
{
    QJsonValue when = item.value(QLatin1String("updatedAt"));
    if (when.toString().isEmpty())
        when = item.value(QLatin1String("createdAt"));
    const QDateTime time = parseIsoDateTime(when.toString());
    if (!time.isValid())
        return QString();
    return QLocale(QLocale::English, QLocale::India).toString(time.toLocalTime(), QStringLiteral("ddd h:mm ap"));
}

double quantityOf(const QJsonObject& item) { return toNumber(item.value(QLatin1String("openingQuantity"))); }

bool isService(const QJsonObject& item)
{
    return item.value(QLatin1String("itemType")).toString().trimmed().compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0;
}

QJsonArray stockRows(const QJsonArray& rows)
{
    QJsonArray out;
    for (const QJsonValue& row : rows)
        if (!isService(row.toObject()))
            out.append(row);
    return out;
}

StockSummary stockSummary(const QJsonArray& rows)
{
    StockSummary s;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        if (isService(row))
            continue;
        const double quantity = quantityOf(row);
        if (quantity <= 0) {
            ++s.lowCount;
            s.lowQuantity += quantity;
        } else {
            ++s.positiveCount;
            s.positiveQuantity += quantity;
        }
        s.saleValue += quantity * toNumber(row.value(QLatin1String("sellingPrice")));
        s.purchaseValue += quantity * toNumber(row.value(QLatin1String("purchasePrice")));
    }
    return s;
}

QString countFigure(int count, double quantity)
{
    return QStringLiteral("%1 Items (%2 Qty)").arg(count).arg(toText(QJsonValue(quantity)));
}

QStringList categoryChoices(const QJsonArray& rows)
{
    QStringList choices;
    for (const QJsonValue& row : rows) {
        const QString category = row.toObject().value(QLatin1String("category")).toString();
        if (!category.isEmpty() && !choices.contains(category))
            choices << category;
    }
    return choices;
}

QJsonArray rowsInCategory(const QJsonArray& rows, const QString& category)
{
    if (category.isEmpty())
        return rows;
    QJsonArray out;
    for (const QJsonValue& row : rows)
        if (row.toObject().value(QLatin1String("category")).toString() == category)
            out.append(row);
    return out;
}

std::optional<double> readStockQuantity(const QString& answer)
{
    const std::optional<double> value = readQuantity(answer);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace qv::catalogue
