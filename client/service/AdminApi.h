#pragma once
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The administrator's operations: "/api/admin/…".
namespace qv::admin {

// GET /api/admin/summary → { summary, revenueTrend, userTrend }
QFuture<QJsonObject> getAdminSummary();
// GET /api/admin/users?page=&pageSize=&q= → { users, pagination }
QFuture<QJsonObject> listAdminUsers(int page, int pageSize, const QString& search);
// PATCH /api/admin/users/{id}/status { isActive }
QFuture<QJsonObject> setUserStatus(qint64 id, bool active);
// PATCH /api/admin/users/{id}/menu-permissions { menuPermissions } → { user: { menuPermissions } }
QFuture<QJsonObject> setUserMenuPermissions(qint64 id, const QStringList& keys);
// DELETE /api/admin/users/{id}
QFuture<QJsonObject> deleteUser(qint64 id);
// GET /api/admin/customers?page=&pageSize=&q= → { customers, pagination }
QFuture<QJsonObject> listAdminCustomers(int page, int pageSize, const QString& search);
// POST /api/admin/sales-members { fullName, email, phone } → { message }
QFuture<QJsonObject> createSalesMember(const QString& fullName, const QString& email, const QString& phone);
// DELETE /api/admin/sales-members/{id}
QFuture<QJsonObject> deleteSalesMember(qint64 id);
// GET /api/admin/sales-rewards?page=&pageSize=&q= → { rewards, salesTeam, summary, pagination }
QFuture<QJsonObject> listSalesRewards(int page, int pageSize, const QString& search);
// POST /api/admin/sales-rewards { salesUserId, rewardDate, amount, paymentMode, referenceNo, rewardType, notes } → { message }
QFuture<QJsonObject> paySalesReward(const QJsonObject& form);
// POST /api/admin/whatsapp/broadcast { message, recipients: [{ row, name, phone, message }] } → { message, results }
QFuture<QJsonObject> sendWhatsAppBroadcast(const QString& message, const QJsonArray& recipients);

} // namespace qv::admin
