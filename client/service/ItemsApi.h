#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Products and services: "/api/items". List rows carry no picture (only `hasImage`); one item read by
// id is whole. An update changes only the fields its body carries.
namespace qv::items {

// A custom field of an item ("SPH": "-1.25").
struct CustomField : api::Record<CustomField> {
    QString label;
    QString value;

    static const QList<api::Field<CustomField>>& fields();
    bool operator==(const CustomField&) const = default;
};

// One product or service. Prices are rupees; none where the service holds none.
struct Item : api::Record<Item> {
    qint64 id = 0; // 0 for one not stored yet
    QString itemType; // "Product" or "Service"
    QString productName;
    QString sku;
    std::optional<double> sellingPrice;
    QString sellingPriceTaxMode; // "with_tax" or "without_tax"
    std::optional<double> taxRate;
    QString primaryUnit;
    QString hsnSac;
    std::optional<double> purchasePrice;
    QString purchasePriceTaxMode;
    QString barcode;
    QString category;
    QString description;
    std::optional<double> openingQuantity; // the stock
    std::optional<double> openingPurchasePrice;
    std::optional<double> openingStockValue;
    QString cess;
    bool showOnlineDiscount = false;
    bool inventoryTracking = false;
    bool lowStockAlert = false;
    std::optional<double> discount;
    QString discountType; // "percent" or "amount"
    QString brand;
    std::optional<double> wholesalePrice;
    std::optional<double> reorderLevel;
    std::optional<double> maximumStock;
    QString imageUrl; // a data URL; list rows carry none
    QString status; // "active" or "inactive"
    QList<CustomField> customFields;
    bool hasImage = false;
    QString createdAt;
    QString updatedAt;

    static const QList<api::Field<Item>>& fields();
    bool operator==(const Item&) const = default;

    double stock() const { return openingQuantity.value_or(0); }
    // Of type "Service" (any letter case): holds no stock.
    bool isService() const;
};
using Page = api::Page<Item>;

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
QJsonObject storedBody(const Item& record);

// GET /api/items?page=&pageSize=&q= → { items, pagination: { total, totalPages } }
QFuture<QJsonObject> listItems(const ListQuery& query);
Page readPage(const QJsonObject& answer);
// The item of a `{ item }` answer.
Item readItem(const QJsonObject& answer);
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
