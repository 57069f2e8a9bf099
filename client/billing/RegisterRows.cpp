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

DocumentTexts textsFor(const QString& documentType)
{
    const billing::DocumentKind& k = billing::documentKind(documentType);
    return {k.key, k.label, k.listTitle, k.plural, k.numberColumn, k.ewayEligible};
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
    QString status = text(record, "status");
    if (status.isEmpty()) {
        const QJsonObject payload = record.value(QLatin1String("payload")).toObject();
        status = either(text(payload.value(QLatin1String("invoice")).toObject(), "status"), QStringLiteral("draft"));
    }
    status = status.toLower();
    if (status == QLatin1String("sent") || status == QLatin1String("overdue"))
        return QStringLiteral("pending");
    return status;
}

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

QString rowMode(const QJsonObject& record)
{
    const QJsonObject payment = record.value(QLatin1String("payload")).toObject().value(QLatin1String("payment")).toObject();
    if (!text(payment, "upiId").isEmpty())
        return QStringLiteral("upi");
    if (!text(payment, "bankName").isEmpty())
        return QStringLiteral("bank");
    return QStringLiteral("online");
}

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

QString rowAdjustment(const QJsonObject& record)
{
    const QString notes = text(record, "adjustedBy");
    if (!notes.isEmpty())
        return QStringLiteral("Adjusted by ") + notes;
    const QString original = text(record.value(QLatin1String("payload")).toObject().value(QLatin1String("invoice")).toObject(), "originalNumber");
    return original.isEmpty() ? QString() : QStringLiteral("Against ") + original;
}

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

void RegisterList::setRecords(const QJsonArray& records, const QString& business)
{
    m_records = records;
    m_business = business;
    m_status.clear();
    m_amount.clear();
    m_search.clear();
    m_status.reserve(records.size());
    m_amount.reserve(records.size());
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        m_status.append(rowStatus(record));
        const QString kind = record.value(QLatin1String("payload")).toObject().value(QLatin1String("documentType")).toString();
        const double sign = billing::documentKind(kind).saleSign < 0 ? -1 : 1;
        m_amount.append(sign * toNumber(record.value(QLatin1String("total"))));
    }
}

int RegisterList::indexOf(const QString& billNumber) const
{
    for (int i = 0; i < size(); ++i)
        if (text(record(i), "invoiceNumber") == billNumber)
            return i;
    return -1;
}

QList<int> RegisterList::filter(const QString& filter, const QString& search) const
{
    const QString needle = search.trimmed().toLower();
    if (!needle.isEmpty() && m_search.isEmpty()) {
        m_search.reserve(size());
        for (int i = 0; i < size(); ++i) {
            const QJsonObject r = record(i);
            m_search.append(QStringList{text(r, "invoiceNumber"), rowCustomer(r), rowPhone(r), m_business}
                                .join(QLatin1Char(' ')).toLower());
        }
    }
    const bool all = filter == QLatin1String("all");
    QList<int> shown;
    shown.reserve(size());
    for (int i = 0; i < size(); ++i)
        if ((all || m_status.at(i) == filter) && (needle.isEmpty() || m_search.at(i).contains(needle)))
            shown.append(i);
    return shown;
}

int RegisterList::count(const QString& filter) const
{
    return filter == QLatin1String("all") ? size() : int(m_status.count(filter));
}

QString RegisterList::pageText(const QString& filter) const
{
    const int n = count(filter);
    return n == 0 ? QStringLiteral("0 / 0") : QStringLiteral("1 / %1").arg(n);
}

Sums RegisterList::sum(const QList<int>& rows) const
{
    Sums sums;
    for (const int i : rows) {
        sums.total += m_amount.at(i);
        if (m_status.at(i) == QLatin1String("paid"))
            sums.paid += m_amount.at(i);
        else if (m_status.at(i) == QLatin1String("cancelled"))
            sums.cancelled += m_amount.at(i);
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

} // namespace qv::registers
