#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Products and services: "/api/items". List rows carry no picture (only `hasImage`); one item read by
// id is whole. An update changes only the fields its body carries.
namespace qv::items {

// What a list request asks for.
struct ListQuery {
    int page = 1;
    int pageSize = 4;
    QString search;
};

// The 29 fields of a create or update body, in the order they are sent.
const QStringList& bodyFields();
// The body of an update built from a stored record (a list row, say): its 29 fields without the
// picture, so that the stored picture stays as it is.
QJsonObject storedBody(const QJsonObject& record);

// GET /api/items?page=&pageSize=&q= → { items, pagination: { total, totalPages } }
QFuture<QJsonObject> listItems(const ListQuery& query);
// GET /api/items/{id} → { item }
QFuture<QJsonObject> getItem(qint64 id);
// GET /api/items/barcode/{code} → { item }; a failure means none has that code
QFuture<QJsonObject> itemByBarcode(const QString& code);
// Creates and updates send the body fields and `stockNote` when the body has it: what made the
// change of stock ("Stock in", "Edit", "Import" …), which the stock ledger shows as the reference.
// POST /api/items → { item }
// One of many creates in a row (an import) asks the service not to flush it to disk on its own; the
// last create of the run is sent without it and makes the whole run durable.
enum class CreateRun { Single, MoreFollow };
QFuture<QJsonObject> createItem(const QJsonObject& body, CreateRun run = CreateRun::Single);
// PUT /api/items/{id}
QFuture<QJsonObject> updateItem(qint64 id, const QJsonObject& body);
// POST /api/items/{id}/stock { stockChange } → { item }: stock in (positive) or out (negative),
// added to the stored quantity by the service, so that sales and purchases meanwhile are kept;
// `note` (with it, { stockChange, stockNote }) names the change in the stock ledger ("Stock in").
QFuture<QJsonObject> changeStock(qint64 id, double change, const QString& note = {});
// DELETE /api/items/{id}
QFuture<QJsonObject> deleteItem(qint64 id);

} // namespace qv::items
