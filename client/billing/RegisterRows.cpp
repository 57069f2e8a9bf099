/*
 * Turns the service's invoice records into the texts, status keys, colours and flat rows a
 * register shows, and keeps the list of rows loaded so far. The text helpers look in the record
 * first, then in its payload, and end in a fixed text where a cell should not stay empty.
 * RegisterList holds rows, raw records and status keys in parallel lists with an index by invoice
 * number; add() is the one place that extends them, which keeps their positions equal.
 */
#include "billing/RegisterRows.h"

#include "common/Pill.h"
#include "format/Format.h"
#include "rules/DocumentKinds.h"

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

// The values are matched by position, so their order here must follow the order of the fields in
// DocumentTexts.
DocumentTexts textsFor(const QString& documentType)
{
    const billing::DocumentKind& k = billing::documentKind(documentType);
    return {k.key, k.label, k.listTitle, k.plural, k.numberColumn, k.ewayEligible};
}

// Takes the first name that is not empty, the company's before the brand's and the person's, and a
// fixed name when the user has none.
QString businessName(const QJsonObject& user)
{
    for (const char* key : {"companyName", "tradeBrandName", "fullName"}) {
        const QString name = text(user, key);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("ZEROZAD TRADERS");
}

namespace {

// The record's status wins, then the one in the payload's invoice, then "draft". Lower-casing
// comes before the comparison, so "Sent" and "OVERDUE" both become "pending", while "Paid" becomes
// "paid" and an unknown status passes through in lower case.
QString statusKey(QString status, const QJsonObject& payload)
{
    if (status.isEmpty())
        status = either(text(payload.value(QLatin1String("invoice")).toObject(), "status"), QStringLiteral("draft"));
    status = status.toLower();
    if (status == QLatin1String("sent") || status == QLatin1String("overdue"))
        return QStringLiteral("pending");
    return status;
}

} // namespace

// Both overloads go through statusKey(), so a raw record and a typed row of the same bill get the
// same key.
QString rowStatus(const QJsonObject& record) { return statusKey(text(record, "status"), record.value(QLatin1String("payload")).toObject()); }

QString rowStatus(const invoices::RegisterRow& row) { return statusKey(row.status, row.payload); }

QString rowCustomer(const QJsonObject& record)
{
    const QJsonObject client = record.value(QLatin1String("payload")).toObject().value(QLatin1String("client")).toObject();
    return either(either(text(record, "clientName"), text(client, "name")), QStringLiteral("Walk-in customer"));
}

QString rowPhone(const QJsonObject& record)
{
    const QJsonObject client = record.value(QLatin1String("payload")).toObject().value(QLatin1String("client")).toObject();
    return either(text(client, "phone"), QStringLiteral("+91 90000 00000"));
}

// Judged from the payment details that are filled in: a UPI id wins over a bank name, so a bill
// with both is "upi", and one with neither is "online".
QString rowMode(const QJsonObject& record)
{
    const QJsonObject payment = record.value(QLatin1String("payload")).toObject().value(QLatin1String("payment")).toObject();
    if (!text(payment, "upiId").isEmpty())
        return QStringLiteral("upi");
    if (!text(payment, "bankName").isEmpty())
        return QStringLiteral("bank");
    return QStringLiteral("online");
}

// The payload and both timestamps are carried along because rowDate(), rowAge() and rowTime() read
// them from the finished row.
QJsonObject registerRow(const QJsonObject& record, const QString& business)
{
    const QJsonObject payload = record.value(QLatin1String("payload")).toObject();
    const QString number = text(record, "invoiceNumber");
    QJsonObject row;
    row.insert(QLatin1String("id"), number);
    row.insert(QLatin1String("billNumber"), number);
    row.insert(QLatin1String("payload"), payload);
    row.insert(QLatin1String("amount"), toNumber(record.value(QLatin1String("total"))));
    row.insert(QLatin1String("status"), rowStatus(record));
    row.insert(QLatin1String("mode"), rowMode(record));
    row.insert(QLatin1String("business"), business);
    row.insert(QLatin1String("customer"), rowCustomer(record));
    row.insert(QLatin1String("email"), text(payload.value(QLatin1String("client")).toObject(), "email"));
    row.insert(QLatin1String("phone"), rowPhone(record));
    row.insert(QLatin1String("createdAt"), record.value(QLatin1String("createdAt")));
    row.insert(QLatin1String("updatedAt"), record.value(QLatin1String("updatedAt")));
    return row;
}

// A document that has been adjusted shows its notes even if it also refers to an original; with
// neither, the text is empty.
QString rowAdjustment(const QJsonObject& record)
{
    const QString notes = text(record, "adjustedBy");
    if (!notes.isEmpty())
        return QStringLiteral("Adjusted by ") + notes;
    const QString original = text(record.value(QLatin1String("payload")).toObject().value(QLatin1String("invoice")).toObject(), "originalNumber");
    return original.isEmpty() ? QString() : QStringLiteral("Against ") + original;
}

// The issue date is shown as stored; only the fallback, the creation time, is formatted.
QString rowDate(const QJsonObject& row)
{
    const QJsonObject invoice = row.value(QLatin1String("payload")).toObject().value(QLatin1String("invoice")).toObject();
    return either(text(invoice, "issueDate"), formatDateIN(QJsonValue(text(row, "createdAt"))));
}

QString rowAge(const QJsonObject& row)
{
    const QString updatedAt = text(row, "updatedAt");
    return updatedAt.isEmpty() ? QStringLiteral("recently updated") : QStringLiteral("updated ") + formatDateIN(QJsonValue(updatedAt));
}

QString rowTime(const QJsonObject& row)
{
    const QString updatedAt = text(row, "updatedAt");
    return updatedAt.isEmpty() ? QStringLiteral("Just now") : formatDateTimeIN(QJsonValue(updatedAt));
}

// The page is fixed at the first one: a count of 7 gives "1 / 7", and zero or less gives "0 / 0".
QString pageText(qint64 count) { return count <= 0 ? QStringLiteral("0 / 0") : QStringLiteral("1 / %1").arg(count); }

void RegisterList::setRecords(const QJsonArray& records, const QString& business) { setRows(api::readRecords<invoices::RegisterRow>(records), business); }

// Replaces the whole list. All four containers are emptied together, since a leftover in one would
// shift it against the others.
void RegisterList::setRows(const QList<invoices::RegisterRow>& rows, const QString& business)
{
    m_business = business;
    m_rows.clear();
    m_records = QJsonArray();
    m_status.clear();
    m_index.clear();
    m_rows.reserve(rows.size());
    for (const invoices::RegisterRow& row : rows)
        add(row);
}

// Returns the raw records of the rows really added. add() indexes each row at once, so repeats
// within the batch are skipped too: with 1 and 2 listed, appending 2, 3, 3 adds 3 once.
QJsonArray RegisterList::appendRows(const QList<invoices::RegisterRow>& rows)
{
    QJsonArray added;
    for (const invoices::RegisterRow& row : rows) {
        if (m_index.contains(row.invoiceNumber))
            continue;
        add(row);
        added.append(row.asRead);
    }
    return added;
}

// The index entry must come before the append, while m_rows.size() is still the position the new
// row will take.
void RegisterList::add(const invoices::RegisterRow& row)
{
    m_index.insert(row.invoiceNumber, int(m_rows.size()));
    m_rows.append(row);
    m_records.append(row.asRead);
    m_status.append(rowStatus(row));
}

QPoint menuPosition(const QRect& button, const QSize& window, int menuHeight)
{
    // QRect::bottom() is the last row inside the button, so 1 is added to reach its edge, then a
    // gap of 8. The menu starts no lower than 12 above the window's end.
    int top = std::min(button.bottom() + 1 + 8, window.height() - 12);
    // A menu that would run past the lower margin opens above the button. In a window 800 high, a
    // button from 700 to 729 puts the top at 738; a menu of 200 would end at 938, beyond 788, so
    // it moves to 700 - 8 - 200 = 492. With a height of 0 or less it stays below.
    if (menuHeight > 0 && top + menuHeight > window.height() - 12)
        top = std::max(12, std::min(button.top() - 8 - menuHeight, window.height() - 12 - menuHeight));
    // Lines up the right edges of menu and button, kept 12 from the window's sides. In a window
    // too narrow for both margins the left one wins, because the maximum is applied last.
    const int left = std::max(12, std::min(button.right() + 1 - kMenuWidth, window.width() - kMenuWidth - 12));
    return {left, top};
}

// Expects the lower-case keys of rowStatus(), where "sent" and "overdue" have already become
// "pending". Any other key gets the neutral tone.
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

} // namespace qv::registers
