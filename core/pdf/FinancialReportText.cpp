/*
 * Picks the texts a financial report prints out of its JSON objects. Most functions read trimmed
 * fields through text and let firstOf choose the first non-empty one or a fixed fallback, so
 * missing fields need no checks by the caller.
 */
#include "pdf/FinancialReportText.h"

#include "format/Format.h"

#include <QStringList>

namespace qv::reports {

namespace {

QString text(const QJsonObject& o, const char* key) { return toText(o.value(QLatin1String(key))).trimmed(); }

// The order of the values is their priority.
QString firstOf(std::initializer_list<QString> values, const QString& fallback)
{
    for (const QString& v : values)
        if (!v.isEmpty())
            return v;
    return fallback;
}

} // namespace

QString entriesText(const QJsonObject& summary)
{
    // The cast drops any fraction.
    const auto count = [&summary](const char* key) { return QString::number(qint64(toNumber(summary.value(QLatin1String(key))))); };
    return QStringLiteral("%1 sales / %2 expenses").arg(count("invoiceCount"), count("expenseCount"));
}

// Blank values give an empty text and never reach formatDateIN.
QString dateText(const QJsonValue& value)
{
    return toText(value).trimmed().isEmpty() ? QString() : formatDateIN(value);
}

QString invoiceDate(const QJsonObject& invoice)
{
    // A missing level yields an empty object, so the chain needs no checks and ends in createdAt.
    const QJsonValue issue = invoice.value(QLatin1String("payload")).toObject().value(QLatin1String("invoice")).toObject().value(QLatin1String("issueDate"));
    return dateText(toText(issue).trimmed().isEmpty() ? invoice.value(QLatin1String("createdAt")) : issue);
}

QString invoiceCustomer(const QJsonObject& invoice)
{
    const QJsonObject client = invoice.value(QLatin1String("payload")).toObject().value(QLatin1String("client")).toObject();
    // The invoice's own clientName wins over the name in its payload.
    return firstOf({text(invoice, "clientName"), text(client, "name")}, QStringLiteral("Walk-in customer"));
}

QString invoiceStatus(const QJsonObject& invoice)
{
    return firstOf({text(invoice, "status")}, QStringLiteral("draft"));
}

QString expenseVendor(const QJsonObject& expense)
{
    return firstOf({text(expense, "vendorName"), text(expense, "notes")}, QStringLiteral("General expense"));
}

QString expenseMode(const QJsonObject& expense)
{
    return firstOf({text(expense, "paymentMode")}, QStringLiteral("cash"));
}

QString companyContact(const QJsonObject& company)
{
    QStringList parts;
    // Skipping empty parts avoids a stray " / ".
    for (const char* key : {"email", "phone"})
        if (const QString v = text(company, key); !v.isEmpty())
            parts << v;
    return parts.join(QStringLiteral(" / "));
}

} // namespace qv::reports
