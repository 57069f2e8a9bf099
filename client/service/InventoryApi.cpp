#include "service/InventoryApi.h"

#include "service/Request.h"

namespace qv::inventory {

QFuture<QJsonObject> getInventoryDashboard() { return api::call(QStringLiteral("/api/inventory/dashboard")); }

QFuture<QJsonObject> listStockMovements(int limit)
{
    // QString::number writes only digits and perhaps a minus sign, so the value needs no escaping.
    return api::call(QStringLiteral("/api/stock/movements?limit=") + QString::number(limit));
}

QFuture<QJsonObject> listStockMovements(const MovementQuery& query)
{
    QList<QPair<QString, QString>> keys{{QStringLiteral("limit"), QString::number(query.limit)}};
    if (query.offset > 0)
        keys.append({QStringLiteral("offset"), QString::number(query.offset)});
    if (!query.reason.isEmpty())
        keys.append({QStringLiteral("reason"), query.reason});
    if (!query.search.trimmed().isEmpty())
        keys.append({QStringLiteral("q"), query.search.trimmed()});
    return api::call(QStringLiteral("/api/stock/movements?") + formQuery(keys));
}

QFuture<QJsonObject> getInventoryReports(int days)
{
    return api::call(QStringLiteral("/api/inventory/reports?days=") + QString::number(days));
}

QFuture<QJsonObject> getBarcodeAnalytics(int days)
{
    return api::call(QStringLiteral("/api/analytics/barcode?days=") + QString::number(days));
}

} // namespace qv::inventory
