/*
 * Each function puts its numbers into a fixed path and passes it to api::call with default
 * options, so it is a bodyless GET.
 */
#include "service/InventoryApi.h"

#include "service/Request.h"

namespace qv::inventory {

QFuture<QJsonObject> getInventoryDashboard() { return api::call(QStringLiteral("/api/inventory/dashboard")); }

QFuture<QJsonObject> listStockMovements(int limit)
{
    // QString::number writes only digits and perhaps a minus sign, so the value needs no escaping.
    return api::call(QStringLiteral("/api/stock/movements?limit=") + QString::number(limit));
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
