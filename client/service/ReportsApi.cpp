/*
 * Asks for computed reports by form-encoding the arguments into the query and sending a GET.
 */
#include "service/ReportsApi.h"

#include "service/Request.h"

namespace qv::reports {

QFuture<QJsonObject> financialReport(const QString& startDate, const QString& endDate)
{
    // Dates go out as the caller wrote them, without a format check; an empty one is sent as
    // "startDate=" rather than left out.
    const QString q = formQuery({{QStringLiteral("startDate"), startDate}, {QStringLiteral("endDate"), endDate}});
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
