#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QJsonObject>
#include <QStringList>

// Bills received from suppliers: "/api/purchases".
namespace qv::purchases {

// One line of a purchase: the item (by id when picked from the list, else matched by barcode or
// name), how many and at what cost each, and its GST rate (none: the line carries no tax data)
// with whether the cost includes it.
struct PurchaseLine : api::Record<PurchaseLine> {
    std::optional<qint64> productId;
    QString productName;
    QString barcode;
    double quantity = 0;
    double purchasePrice = 0;
    std::optional<double> taxRate;
    bool taxInclusive = false;

    static const QList<api::Field<PurchaseLine>>& fields();
    static PurchaseLine fromJson(const QJsonObject& json);
    // taxRate and taxInclusive only on a line with a rate.
    QJsonObject toJson() const;
    bool operator==(const PurchaseLine&) const = default;
};

// One purchase as the service stores it. Its lines and what it carries for input tax credit sit in
// its `payload`; a body sends them at the top (the details only when they hold something).
struct Purchase : api::Record<Purchase> {
    qint64 id = 0; // 0 for one not stored yet
    std::optional<qint64> supplierId;
    QString supplierName;
    double total = 0; // worked out by the service
    double amountPaid = 0;
    QString notes;
    QString status; // "received"
    QString createdAt;
    QList<PurchaseLine> lines;
    QString supplierGstin;
    QString supplierState;
    QString billNumber;
    QString billDate; // YYYY-MM-DD
    bool reverseCharge = false;

    static const QList<api::Field<Purchase>>& fields();
    static Purchase fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const Purchase&) const = default;
    // The create or update body: the body fields and the lines as `items`, in the order sent.
    QJsonObject body() const;
};

// The fields of a create body, in the order they are sent.
const QStringList& bodyFields();

// GET /api/purchases → { purchases: [{ id, createdAt, supplierId, supplierName, total, amountPaid, notes, status, payload: { items } }] }
QFuture<QJsonObject> listPurchases();
QList<Purchase> readList(const QJsonObject& answer);
// POST /api/purchases { supplierId, supplierName, amountPaid, notes, status, items: [{ productId, productName, quantity, purchasePrice }] }
QFuture<QJsonObject> createPurchase(const Purchase& purchase);
// PUT /api/purchases/{id}, the same body: the stock moves by the difference from the purchase as saved.
QFuture<QJsonObject> updatePurchase(qint64 id, const Purchase& purchase);
// DELETE /api/purchases/{id}: the stock it brought is taken back.
QFuture<QJsonObject> deletePurchase(qint64 id);

} // namespace qv::purchases
