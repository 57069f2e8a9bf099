#include "billing/RegisterRows.h"

#include "common/Pill.h"
#include "format/Format.h"

#include <algorithm>

namespace qv::registers {

namespace {

QString text(const QJsonObject& object, const char* key) { return toText(object.value(QLatin1String(key))); }

// The first non-empty of two texts.
QString either(const QString& first, const QString& second) { return first.isEmpty() ? second : first; }

} // namespace

QString DocumentTexts::drawerTitle() const
{
    return type == QLatin1String("invoice") ? QStringLiteral("New Sales Entry") : QStringLiteral("New ") + label;
}

QString DocumentTexts::searchPlaceholder() const
{
    if (type == QLatin1String("invoice"))
        return QStringLiteral("Search by transaction, customers, invoice etc...");
    return QStringLiteral("Search by %1, customer, phone...").arg(label.toLower());
}

QString DocumentTexts::cancelQuestion(const QString& billNumber) const
{
    return QStringLiteral("Cancel %1 %2?").arg(label.toLower(), billNumber);
}

bool DocumentTexts::offersEwayBill() const
{
    return type != QLatin1String("quotation") && type != QLatin1String("receipt") && type != QLatin1String("kacha");
}

DocumentTexts textsFor(const QString& documentType)
{
    static const DocumentTexts table[] = {
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), QStringLiteral("Sales"), QStringLiteral("invoices"), QStringLiteral("Bill #")},
        {QStringLiteral("quotation"), QStringLiteral("Quotation"), QStringLiteral("Quotations"), QStringLiteral("quotations"), QStringLiteral("Quote #")},
        {QStringLiteral("receipt"), QStringLiteral("Receipt"), QStringLiteral("Receipts"), QStringLiteral("receipts"), QStringLiteral("Receipt #")},
        {QStringLiteral("kacha"), QStringLiteral("Kachaa Bill"), QStringLiteral("Kachaa Bills"), QStringLiteral("kachaa bills"), QStringLiteral("Bill #")},
        {QStringLiteral("barcode"), QStringLiteral("Barcode Invoice"), QStringLiteral("Barcode Invoices"), QStringLiteral("barcode invoices"), QStringLiteral("Bill #")},
    };
    for (const DocumentTexts& t : table)
        if (t.type == documentType)
            return t;
    return table[0];
}

QString businessName(const QJsonObject& user)
{
    for (const char* key : {"companyName", "tradeBrandName", "fullName"}) {
        const QString name = text(user, key);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("ZEROZAD TRADERS");
}

QString rowStatus(const QJsonObject& record)
{
    const QJsonObject invoice = record.value(QLatin1String("payload")).toObject().value(QLatin1String("invoice")).toObject();
    const QString status = either(either(text(record, "status"), text(invoice, "status")), QStringLiteral("draft")).toLower();
    if (status == QLatin1String("sent") || status == QLatin1String("overdue"))
        return QStringLiteral("pending");
    return status;
}

QJsonObject registerRow(const QJsonObject& record, const QString& business)
{
    const QJsonObject payload = record.value(QLatin1String("payload")).toObject();
    const QJsonObject client = payload.value(QLatin1String("client")).toObject();
    const QJsonObject invoice = payload.value(QLatin1String("invoice")).toObject();
    const QJsonObject payment = payload.value(QLatin1String("payment")).toObject();
    const QString number = text(record, "invoiceNumber");
    const QString updatedAt = text(record, "updatedAt");
    const QString createdAt = text(record, "createdAt");

    QString mode = QStringLiteral("online");
    if (!text(payment, "upiId").isEmpty())
        mode = QStringLiteral("upi");
    else if (!text(payment, "bankName").isEmpty())
        mode = QStringLiteral("bank");
    const QString customer = either(either(text(record, "clientName"), text(client, "name")), QStringLiteral("Walk-in customer"));
    const QString phone = either(text(client, "phone"), QStringLiteral("+91 90000 00000"));

    QJsonObject row;
    row.insert(QLatin1String("id"), number);
    row.insert(QLatin1String("billNumber"), number);
    row.insert(QLatin1String("payload"), payload);
    row.insert(QLatin1String("amount"), toNumber(record.value(QLatin1String("total"))));
    row.insert(QLatin1String("status"), rowStatus(record));
    row.insert(QLatin1String("age"), updatedAt.isEmpty() ? QStringLiteral("recently updated")
                                                         : QStringLiteral("updated ") + formatDateIN(QJsonValue(updatedAt)));
    row.insert(QLatin1String("mode"), mode);
    row.insert(QLatin1String("business"), business);
    row.insert(QLatin1String("customer"), customer);
    row.insert(QLatin1String("email"), text(client, "email"));
    row.insert(QLatin1String("phone"), phone);
    row.insert(QLatin1String("date"), either(text(invoice, "issueDate"), formatDateIN(QJsonValue(createdAt))));
    row.insert(QLatin1String("time"), updatedAt.isEmpty() ? QStringLiteral("Just now") : formatDateTimeIN(QJsonValue(updatedAt)));
    row.insert(QLatin1String("search"), QStringList{number, customer, phone, business}.join(QLatin1Char(' ')).toLower());
    return row;
}

QJsonArray registerRows(const QJsonArray& records, const QString& business)
{
    QJsonArray rows;
    for (const QJsonValue& record : records)
        rows.append(registerRow(record.toObject(), business));
    return rows;
}

bool rowMatches(const QJsonObject& row, const QString& filter, const QString& search)
{
    if (filter != QLatin1String("all") && row.value(QLatin1String("status")).toString() != filter)
        return false;
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || row.value(QLatin1String("search")).toString().contains(needle);
}

QJsonArray filterRows(const QJsonArray& rows, const QString& filter, const QString& search)
{
    if (filter == QLatin1String("all") && search.trimmed().isEmpty())
        return rows;
    QJsonArray shown;
    for (const QJsonValue& row : rows)
        if (rowMatches(row.toObject(), filter, search))
            shown.append(row);
    return shown;
}

int countRows(const QJsonArray& rows, const QString& filter)
{
    if (filter == QLatin1String("all"))
        return int(rows.size());
    return int(std::count_if(rows.begin(), rows.end(), [&](const QJsonValue& row) {
        return row.toObject().value(QLatin1String("status")).toString() == filter;
    }));
}

QString pageText(const QJsonArray& rows, const QString& filter)
{
    const int count = countRows(rows, filter);
    return count == 0 ? QStringLiteral("0 / 0") : QStringLiteral("1 / %1").arg(count);
}

Sums sumRows(const QJsonArray& shownRows)
{
    Sums sums;
    for (const QJsonValue& value : shownRows) {
        const QJsonObject row = value.toObject();
        const double amount = toNumber(row.value(QLatin1String("amount")));
        sums.total += amount;
        if (row.value(QLatin1String("status")).toString() == QLatin1String("paid"))
            sums.paid += amount;
    }
    return sums;
}

QPoint menuPosition(const QRect& button, const QSize& window, int menuHeight)
{
    int top = std::min(button.bottom() + 1 + 8, window.height() - 12);
    if (menuHeight > 0 && top + menuHeight > window.height() - 12)
        top = std::max(12, std::min(button.top() - 8 - menuHeight, window.height() - 12 - menuHeight));
    const int left = std::max(12, std::min(button.right() + 1 - kMenuWidth, window.width() - kMenuWidth - 12));
    return {left, top};
}

PillColors statusColors(const QString& status)
{
    Pill::Tone tone = Pill::Tone::Neutral;
    if (status == QLatin1String("pending") || status == QLatin1String("draft"))
        tone = Pill::Tone::Warning;
    else if (status == QLatin1String("paid"))
        tone = Pill::Tone::Success;
    else if (status == QLatin1String("cancelled"))
        tone = Pill::Tone::Danger;
    return {Pill::background(tone), Pill::foreground(tone)};
}

QJsonObject findRow(const QJsonArray& rows, const QString& billNumber)
{
    for (const QJsonValue& row : rows)
        if (row.toObject().value(QLatin1String("billNumber")).toString() == billNumber)
            return row.toObject();
    return {};
}

} // namespace qv::registers
