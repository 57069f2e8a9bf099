/*
 * Builds the requests for payments, for the bills they can settle, and for the reports and
 * reminders on outstanding dues. A direction runs through most of them: it filters the list,
 * selects the open bills and decides which due report is asked for. Each function returns the raw
 * JSON answer as a future.
 */
#include "service/PaymentsApi.h"

#include "service/Request.h"

namespace qv::payments {

namespace {
const QString kPath = QStringLiteral("/api/payments");
} // namespace

const QStringList& bodyFields()
{
    // createPayment picks its body by this list, so a new payment field must be named here to be
    // sent.
    static const QStringList fields{QStringLiteral("direction"), QStringLiteral("date"),      QStringLiteral("amount"),
                                    QStringLiteral("tdsAmount"), QStringLiteral("mode"),      QStringLiteral("reference"),
                                    QStringLiteral("notes"),     QStringLiteral("partyId"),   QStringLiteral("partyName"),
                                    QStringLiteral("allocations")};
    return fields;
}

QFuture<QJsonObject> listPayments(const ListQuery& query)
{
    QList<QPair<QString, QString>> keys{{QStringLiteral("page"), QString::number(query.page)},
                                        {QStringLiteral("pageSize"), QString::number(query.pageSize)},
                                        {QStringLiteral("q"), query.search}};
    // No direction means payments of both directions, so the key is left out instead of being sent
    // empty.
    if (!query.direction.isEmpty())
        keys.append({QStringLiteral("direction"), query.direction});
    return api::call(kPath + QLatin1Char('?') + formQuery(keys));
}

QFuture<QJsonObject> createPayment(const QJsonObject& body)
{
    return api::call(kPath, api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> deletePayment(qint64 id)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::method(QStringLiteral("DELETE")));
}

QFuture<QJsonObject> openBills(const QString& direction, std::optional<qint64> partyId, const QString& partyName)
{
    QList<QPair<QString, QString>> keys{{QStringLiteral("direction"), direction}};
    // The id wins whenever there is one, and the name is then not sent even if given. The name
    // serves parties that have no id.
    if (partyId)
        keys.append({QStringLiteral("partyId"), QString::number(*partyId)});
    else
        keys.append({QStringLiteral("partyName"), partyName});
    return api::call(kPath + QStringLiteral("/open-bills?") + formQuery(keys));
}

QFuture<QJsonObject> dueReport(const QString& direction, const QString& asOf, int page, int pageSize)
{
    // Only the exact text "out" selects payables; anything else, an empty string included, gives
    // receivables.
    const QString report = direction == QLatin1String("out") ? QStringLiteral("payables") : QStringLiteral("receivables");
    QList<QPair<QString, QString>> keys{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("pageSize"), QString::number(pageSize)}};
    // Placed first, as in "asOf=2025-03-31&page=1&pageSize=50". Without a date the key is omitted
    // and the choice of day is left to the service.
    if (!asOf.isEmpty())
        keys.prepend({QStringLiteral("asOf"), asOf});
    return api::call(QStringLiteral("/api/reports/") + report + QLatin1Char('?') + formQuery(keys));
}

QFuture<QJsonObject> duesSummary() { return api::call(QStringLiteral("/api/reports/dues")); }

QFuture<QJsonObject> sendReminders(const QList<qint64>& partyIds)
{
    // The ids go out in the given order with duplicates kept; an empty list is still sent, as an
    // empty array.
    QJsonArray ids;
    for (qint64 id : partyIds)
        ids.append(id);
    return api::call(QStringLiteral("/api/receivables/reminders"), api::JsonBody().add(QStringLiteral("partyIds"), ids).request(QStringLiteral("POST")));
}

// Sends the wanted state itself and not a toggle, so repeating a call is harmless and false lifts
// an earlier true.
QFuture<QJsonObject> setDoNotRemind(qint64 partyId, bool doNotRemind)
{
    return api::call(QStringLiteral("/api/receivables/reminders/") + QString::number(partyId),
                     api::JsonBody().add(QStringLiteral("doNotRemind"), doNotRemind).request(QStringLiteral("PUT")));
}

} // namespace qv::payments
