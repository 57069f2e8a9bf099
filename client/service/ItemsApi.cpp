#include "service/ItemsApi.h"

#include "service/Request.h"

namespace qv::items {

namespace {
const QString kPath = QStringLiteral("/api/items");
QString itemPath(qint64 id) { return kPath + QLatin1Char('/') + QString::number(id); }

// The body fields and, last, what made a change of stock.
const QStringList& sentFields()
{
    static const QStringList fields = bodyFields() + QStringList{QStringLiteral("stockNote")};
    return fields;
}
} // namespace

const QStringList& bodyFields()
{
    static const QStringList fields{
        QStringLiteral("itemType"),          QStringLiteral("productName"),          QStringLiteral("sku"),
        QStringLiteral("sellingPrice"),      QStringLiteral("sellingPriceTaxMode"),  QStringLiteral("taxRate"),
        QStringLiteral("primaryUnit"),       QStringLiteral("hsnSac"),               QStringLiteral("purchasePrice"),
        QStringLiteral("purchasePriceTaxMode"), QStringLiteral("barcode"),           QStringLiteral("category"),
        QStringLiteral("description"),       QStringLiteral("openingQuantity"),      QStringLiteral("openingPurchasePrice"),
        QStringLiteral("openingStockValue"), QStringLiteral("cess"),                 QStringLiteral("showOnlineDiscount"),
        QStringLiteral("inventoryTracking"), QStringLiteral("lowStockAlert"),        QStringLiteral("discount"),
        QStringLiteral("discountType"),      QStringLiteral("brand"),                QStringLiteral("wholesalePrice"),
        QStringLiteral("reorderLevel"),      QStringLiteral("maximumStock"),         QStringLiteral("imageUrl"),
        QStringLiteral("status"),            QStringLiteral("customFields")};
    return fields;
}

QJsonObject storedBody(const QJsonObject& record)
{
    QJsonObject body;
    for (const QString& field : bodyFields())
        if (field != QLatin1String("imageUrl") && record.contains(field))
            body.insert(field, record.value(field));
    return body;
}

QFuture<QJsonObject> listItems(const ListQuery& query)
{
    const QString q = formQuery({{QStringLiteral("page"), QString::number(query.page)},
                                 {QStringLiteral("pageSize"), QString::number(query.pageSize)},
                                 {QStringLiteral("q"), query.search}});
    return api::call(kPath + QLatin1Char('?') + q);
}

QFuture<QJsonObject> getItem(qint64 id) { return api::call(itemPath(id)); }

QFuture<QJsonObject> itemByBarcode(const QString& code)
{
    return api::call(kPath + QStringLiteral("/barcode/") + encodeComponent(code));
}

QFuture<QJsonObject> createItem(const QJsonObject& body, CreateRun run)
{
    RequestOptions options = api::JsonBody::pick(body, sentFields()).request(QStringLiteral("POST"));
    if (run == CreateRun::MoreFollow) {
        options.headers.insert("X-Quorvix-Flush", "deferred");
        options.pipelined = true;
    }
    return api::call(kPath, options);
}

QFuture<QJsonObject> updateItem(qint64 id, const QJsonObject& body)
{
    return api::call(itemPath(id), api::JsonBody::pick(body, sentFields()).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> changeStock(qint64 id, double change, const QString& note)
{
    api::JsonBody body;
    body.add(QStringLiteral("stockChange"), change);
    if (!note.isEmpty())
        body.add(QStringLiteral("stockNote"), note);
    return api::call(itemPath(id) + QStringLiteral("/stock"), body.request(QStringLiteral("POST")));
}

QFuture<QJsonObject> deleteItem(qint64 id) { return api::call(itemPath(id), api::method(QStringLiteral("DELETE"))); }

} // namespace qv::items
