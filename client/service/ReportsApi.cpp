/*
 * Builds the query strings of the two report reads and sends each through api::call, so an answer
 * without JSON arrives as an empty object.
 */
#include "service/ReportsApi.h"

#include "service/Request.h"

namespace qv::reports {

QFuture<QJsonObject> financialReport(const QString& startDate, const QString& endDate, qint64 offset, int limit)
{
    QList<QPair<QString, QString>> fields{{QStringLiteral("startDate"), startDate}, {QStringLiteral("endDate"), endDate}};
    // An offset or limit of zero or less is left out, so the default arguments send just the two
    // dates, while offset 50 with limit 25 adds "&offset=50&limit=25".
    if (offset > 0)
        fields.append({QStringLiteral("offset"), QString::number(offset)});
    if (limit > 0)
        fields.append({QStringLiteral("limit"), QString::number(limit)});
    const QString q = formQuery(fields);
    return api::call(QStringLiteral("/api/reports/financial?") + q);
}

QFuture<QJsonObject> ledgerReport(const QString& customerId, const QString& startDate, const QString& endDate)
{
    const QString q = formQuery({{QStringLiteral("customerId"), customerId},
                                 {QStringLiteral("startDate"), startDate},
                                 {QStringLiteral("endDate"), endDate}});
    return api::call(QStringLiteral("/api/reports/ledger?") + q);
}

} // namespace qv::reports
