#pragma once
#include <QFuture>
#include <QJsonObject>

// Read-only stock figures computed by the service.
namespace qv::inventory {

// GET /api/inventory/dashboard → { totalProducts, stockValue, lowStockItems, outOfStock, todaySales,
// todayProfit, todayPurchases, topSelling, deadStock, deadStockDays }
QFuture<QJsonObject> getInventoryDashboard();
// GET /api/stock/movements?limit= → { movements: [{ id, createdAt, productName, barcode, reason, reference, change }] }
QFuture<QJsonObject> listStockMovements(int limit = 200);
// GET /api/inventory/reports?days= → { valuation, lowStock, outOfStock, purchases, sales, profit, fastMoving, slowMoving, deadStock }
QFuture<QJsonObject> getInventoryReports(int days = 30);
// GET /api/analytics/barcode?days= → { summary, mostSold, topByOrders, peakHours, slowMoving }
QFuture<QJsonObject> getBarcodeAnalytics(int days = 30);

} // namespace qv::inventory
