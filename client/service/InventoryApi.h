#pragma once
#include <QFuture>
#include <QJsonObject>

// Read-only stock figures computed by the service.
namespace qv::inventory {

// GET /api/inventory/dashboard → { totalProducts, stockValue, lowStockItems, outOfStock, todaySales,
// todayProfit, todayPurchases, topSelling, deadStock, deadStockDays }
QFuture<QJsonObject> getInventoryDashboard();
// GET /api/stock/movements?limit= → { movements: [{ id, createdAt, productName, barcode, reason, reference, change }],
// total, reasons }
QFuture<QJsonObject> listStockMovements(int limit = 200);
// What a page of the stock movements asks for: `limit` of them after `offset`, newest first, of one
// reason (empty: any) whose product name, barcode or reference holds `search`.
struct MovementQuery {
    int limit = 200;
    int offset = 0;
    QString reason;
    QString search;
};
// GET /api/stock/movements?limit=&offset=&reason=&q= → as above; `total` counts every match and
// `reasons` names every reason the account has, the most recently used first.
QFuture<QJsonObject> listStockMovements(const MovementQuery& query);
// GET /api/inventory/reports?days= → { valuation, lowStock, outOfStock, purchases, sales, profit, fastMoving, slowMoving, deadStock }
QFuture<QJsonObject> getInventoryReports(int days = 30);
// GET /api/analytics/barcode?days= → { summary, mostSold, topByOrders, peakHours, slowMoving }
QFuture<QJsonObject> getBarcodeAnalytics(int days = 30);

} // namespace qv::inventory
