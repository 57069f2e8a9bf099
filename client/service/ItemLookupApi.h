#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// What the document editor asks of the catalogue: "/api/items".
namespace qv::itemLookup {

// GET /api/items?page=1&pageSize=N&q=… → { items }
QFuture<QJsonObject> searchItems(const QString& text, int pageSize = 8);
// GET /api/items/barcode/{code} → { item }; 404 when no item carries the code.
QFuture<QJsonObject> itemByBarcode(const QString& code);
// POST /api/items { itemType, productName, sellingPrice, barcode, category, primaryUnit, taxRate } → { item }
QFuture<QJsonObject> createQuickItem(const QJsonObject& body);

} // namespace qv::itemLookup
