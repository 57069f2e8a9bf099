/*
 * Maps products and services to JSON and builds the requests of the item catalogue. The table in
 * Item::fields() is the source of the body's field list: bodyFields() derives from it,
 * sentFields() adds the stock note, and creates and updates pick their body by that list. To
 * change a stored item, storedBody() turns a record into a body that updateItem() can send.
 * Answers come back raw and are read with readPage() or readItem().
 */
#include "service/ItemsApi.h"

#include "service/Request.h"

namespace qv::items {

namespace {
const QString kPath = QStringLiteral("/api/items");
QString itemPath(qint64 id) { return kPath + QLatin1Char('/') + QString::number(id); }

// The body fields and, last, what made a change of stock.
const QStringList& sentFields()
{
    // stockNote describes a change and is no member of Item, so it is added here and not in the
    // table. This makes 30 names: the 29 body fields and the note.
    static const QStringList fields = bodyFields() + QStringList{QStringLiteral("stockNote")};
    return fields;
}
} // namespace

const QList<api::Field<CustomField>>& CustomField::fields()
{
    static const QList<api::Field<CustomField>> list{api::field("label", &CustomField::label), api::field("value", &CustomField::value)};
    return list;
}

const QList<api::Field<Item>>& Item::fields()
{
    using api::field;
    using api::Sent;
    // The order of the entries is the order of the body. The four marked Sent::No (id, hasImage,
    // createdAt, updatedAt) are read only, which leaves 29 of the 33 to send. A new entry without
    // that mark joins the bodies of creates and updates by itself.
    static const QList<api::Field<Item>> list{
        field("id", &Item::id, Sent::No),
        field("itemType", &Item::itemType),
        field("productName", &Item::productName),
        field("sku", &Item::sku),
        field("sellingPrice", &Item::sellingPrice),
        field("sellingPriceTaxMode", &Item::sellingPriceTaxMode),
        field("taxRate", &Item::taxRate),
        field("primaryUnit", &Item::primaryUnit),
        field("hsnSac", &Item::hsnSac),
        field("purchasePrice", &Item::purchasePrice),
        field("purchasePriceTaxMode", &Item::purchasePriceTaxMode),
        field("barcode", &Item::barcode),
        field("category", &Item::category),
        field("description", &Item::description),
        field("openingQuantity", &Item::openingQuantity),
        field("openingPurchasePrice", &Item::openingPurchasePrice),
        field("openingStockValue", &Item::openingStockValue),
        field("cess", &Item::cess),
        field("showOnlineDiscount", &Item::showOnlineDiscount),
        field("inventoryTracking", &Item::inventoryTracking),
        field("lowStockAlert", &Item::lowStockAlert),
        field("discount", &Item::discount),
        field("discountType", &Item::discountType),
        field("brand", &Item::brand),
        field("wholesalePrice", &Item::wholesalePrice),
        field("reorderLevel", &Item::reorderLevel),
        field("maximumStock", &Item::maximumStock),
        field("imageUrl", &Item::imageUrl),
        field("status", &Item::status),
        field("customFields", &Item::customFields),
        field("hasImage", &Item::hasImage, Sent::No),
        field("createdAt", &Item::createdAt, Sent::No),
        field("updatedAt", &Item::updatedAt, Sent::No),
    };
    return list;
}

// Surrounding blanks and letter case are ignored, so " service " counts; an empty type does not.
bool Item::isService() const { return itemType.trimmed().compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0; }

const QStringList& bodyFields()
{
    static const QStringList fields = api::bodyOrder<Item>();
    return fields;
}

QJsonObject storedBody(const Item& record)
{
    const QJsonObject json = record.toJson();
    QJsonObject body;
    // Going by bodyFields() drops the id and the other read-only keys. The picture is left out
    // because a list row has none, and sending its empty value would replace the stored one. That
    // leaves at most 28 fields.
    for (const QString& field : bodyFields())
        if (field != QLatin1String("imageUrl") && json.contains(field))
            body.insert(field, json.value(field));
    return body;
}

Page readPage(const QJsonObject& answer) { return Page::read(answer, QStringLiteral("items")); }

// An answer without an "item" object is read as an empty object, not reported as an error.
Item readItem(const QJsonObject& answer) { return Item::fromJson(answer.value(QLatin1String("item")).toObject()); }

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
    // An import of three items passes MoreFollow for the first two and Single for the last. If a
    // run stops early, no create has gone out without the deferral, so nothing has yet asked for
    // the flush.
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

// Sends a difference, not a new quantity. With 10 in stock, a sale of 2 elsewhere and then a
// change of 5 gives 13; an update carrying an openingQuantity of 15, worked out from the older 10,
// would lose the sale.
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
