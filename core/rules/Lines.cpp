#include "rules/Lines.h"

#include "format/Format.h"

#include <QRandomGenerator>

namespace qv::billing {

bool lineCounts(const QJsonObject& item)
{
    for (const char* key : {"productName", "description", "hsnSac"}) {
        if (!toText(item.value(QLatin1String(key))).trimmed().isEmpty())
            return true;
    }
    return false;
}

QJsonValue lineTaxRate(const QJsonObject& item, const QJsonObject& payment)
{
    for (const QJsonValue& rate : {item.value(QLatin1String("taxRate")), payment.value(QLatin1String("taxRate"))}) {
        if (!rate.isNull() && !rate.isUndefined())
            return rate;
    }
    return QJsonValue::Null;
}

QString newLineId()
{
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id(8, Qt::Uninitialized);
    for (QChar& c : id)
        c = QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(36)]);
    return id;
}

QJsonObject blankLineItem()
{
    return QJsonObject{
        {QStringLiteral("id"), newLineId()},
        {QStringLiteral("productName"), QString()},
        {QStringLiteral("description"), QString()},
        {QStringLiteral("hsnSac"), QString()},
        {QStringLiteral("unit"), QStringLiteral("PCS")},
        {QStringLiteral("taxRate"), QJsonValue::Null},
        {QStringLiteral("quantity"), 1},
        {QStringLiteral("rate"), 150},
    };
}

} // namespace qv::billing
