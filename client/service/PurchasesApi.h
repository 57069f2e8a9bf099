#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QStringList>

// Bills received from suppliers: "/api/purchases".
namespace qv::purchases {

// The fields of a create body, in the order they are sent.
const QStringList& bodyFields();

// GET /api/purchases → { purchases: [{ id, createdAt, supplierId, supplierName, total, amountPaid, notes, status, payload: { items } }] }
QFuture<QJsonObject> listPurchases();
// POST /api/purchases { supplierId, supplierName, amountPaid, notes, status, items: [{ productId, productName, quantity, purchasePrice }] }
QFuture<QJsonObject> createPurchase(const QJsonObject& body);
// PUT /api/purchases/{id}, the same body: the stock moves by the difference from the purchase as saved.
QFuture<QJsonObject> updatePurchase(qint64 id, const QJsonObject& body);
// DELETE /api/purchases/{id}: the stock it brought is taken back.
QFuture<QJsonObject> deletePurchase(qint64 id);

} // namespace qv::purchases
