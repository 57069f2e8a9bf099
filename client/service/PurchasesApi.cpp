/*
 * Converts purchases between the service's JSON and typed records, and makes the list, create,
 * update and delete calls. Plain fields go through the shared record code, while lines and tax
 * details are handled by hand because they are read from the nested `payload` but sent at the top
 * of a body. Reading keeps the original JSON, and toJson() compares against it so that unchanged
 * values go back as they came. Create and update both build body() and pick the keys in
 * bodyFields() from it.
 */
#include "service/PurchasesApi.h"

#include "service/Request.h"

namespace qv::purchases {

namespace {
const QString kPath = QStringLiteral("/api/purchases");
const QString kPayload = QStringLiteral("payload");
const QString kItems = QStringLiteral("items");
const QString kTaxRate = QStringLiteral("taxRate");
const QString kTaxInclusive = QStringLiteral("taxInclusive");

// What a purchase carries for input tax credit, in its payload and at the top of a body.
struct TaxDetail {
    // Exactly one of `text` and `flag` is set in each entry, and the methods choose by whether
    // `text` is null. A new entry in kTaxDetails is picked up by reading, writing and the body
    // alike.
    const char* key;
    QString Purchase::*text = nullptr;
    bool Purchase::*flag = nullptr;
    QJsonValue value(const Purchase& p) const { return text ? QJsonValue(p.*text) : QJsonValue(p.*flag); }
    // An empty text or a false flag counts as nothing, and body() then leaves the key out.
    bool holdsSomething(const Purchase& p) const { return text ? !(p.*text).isEmpty() : p.*flag; }
    void read(Purchase& p, const QJsonObject& payload) const
    {
        const QJsonValue v = payload.value(QLatin1String(key));
        if (text)
            api::readValue(v, p.*text);
        else
            api::readValue(v, p.*flag);
    }
};
const TaxDetail kTaxDetails[] = {{"supplierGstin", &Purchase::supplierGstin}, {"supplierState", &Purchase::supplierState},
                                 {"billNumber", &Purchase::billNumber},       {"billDate", &Purchase::billDate},
                                 {"reverseCharge", nullptr, &Purchase::reverseCharge}};
} // namespace

const QList<api::Field<PurchaseLine>>& PurchaseLine::fields()
{
    using api::field;
    // The tax rate and its flag are not listed here: writeRecord() would give a new line a null
    // rate, while toJson() must leave both out.
    static const QList<api::Field<PurchaseLine>> list{
        field("productId", &PurchaseLine::productId),
        field("productName", &PurchaseLine::productName),
        field("barcode", &PurchaseLine::barcode),
        field("quantity", &PurchaseLine::quantity),
        field("purchasePrice", &PurchaseLine::purchasePrice),
    };
    return list;
}

PurchaseLine PurchaseLine::fromJson(const QJsonObject& json)
{
    // asRead keeps the two tax values as well, which toJson() needs for its comparison.
    PurchaseLine line = api::readRecord<PurchaseLine>(json);
    api::readValue(json.value(kTaxRate), line.taxRate);
    api::readValue(json.value(kTaxInclusive), line.taxInclusive);
    return line;
}

QJsonObject PurchaseLine::toJson() const
{
    QJsonObject out = api::writeRecord(*this);
    // Reads the original values again by the same rules as fromJson(), so that only a real change
    // counts. A rate that came as the text "18" reads as 18 and goes back as "18" while untouched.
    const PurchaseLine read = [this] {
        PurchaseLine r;
        api::readValue(asRead.value(kTaxRate), r.taxRate);
        api::readValue(asRead.value(kTaxInclusive), r.taxInclusive);
        return r;
    }();
    if (read.taxRate == taxRate && read.taxInclusive == taxInclusive)
        return out; // as it came
    // The two keys travel together: changing 18 to 12 writes both, and clearing the rate removes
    // both.
    if (taxRate) {
        out.insert(kTaxRate, *taxRate);
        out.insert(kTaxInclusive, taxInclusive);
    } else {
        out.remove(kTaxRate);
        out.remove(kTaxInclusive);
    }
    return out;
}

const QList<api::Field<Purchase>>& Purchase::fields()
{
    using api::field;
    using api::Sent;
    // Sent::No keeps a field out of bodyOrder(), though it is still read and written back. The
    // order of the others is the order they are sent in.
    static const QList<api::Field<Purchase>> list{
        field("id", &Purchase::id, Sent::No),
        field("supplierId", &Purchase::supplierId),
        field("supplierName", &Purchase::supplierName),
        field("total", &Purchase::total, Sent::No),
        field("amountPaid", &Purchase::amountPaid),
        field("notes", &Purchase::notes),
        field("status", &Purchase::status),
        field("createdAt", &Purchase::createdAt, Sent::No),
    };
    return list;
}

Purchase Purchase::fromJson(const QJsonObject& json)
{
    Purchase p = api::readRecord<Purchase>(json);
    const QJsonObject payload = json.value(kPayload).toObject();
    api::readValue(payload.value(kItems), p.lines);
    for (const TaxDetail& d : kTaxDetails)
        d.read(p, payload);
    return p;
}

QJsonObject Purchase::toJson() const
{
    // writeRecord() starts from the object as read, so `payload` is still in it with any keys this
    // type does not know.
    QJsonObject out = api::writeRecord(*this);
    const QJsonObject was = out.value(kPayload).toObject();
    QJsonObject payload = was;
    // Untouched lines write back their original JSON, so `items` then compares equal and stays. A
    // new purchase has no payload, so it gains `items` even without lines.
    const QJsonValue lineValues = api::writeValue(lines);
    if (payload.value(kItems) != lineValues)
        payload.insert(kItems, lineValues);
    // `read` collects what the old payload held. Comparing read values, not raw JSON, keeps a
    // value in its original form until its meaning changes.
    Purchase read;
    for (const TaxDetail& d : kTaxDetails) {
        d.read(read, was);
        if (d.value(read) != d.value(*this))
            payload.insert(QLatin1String(d.key), d.value(*this));
    }
    if (payload != was)
        out.insert(kPayload, payload);
    return out;
}

QJsonObject Purchase::body() const
{
    // The result still holds `payload` and the read-only fields; bodyFields() names none of them.
    QJsonObject body = toJson();
    body.insert(kItems, api::writeValue(lines));
    for (const TaxDetail& d : kTaxDetails)
        if (d.holdsSomething(*this))
            body.insert(QLatin1String(d.key), d.value(*this));
    return body;
}

const QStringList& bodyFields()
{
    // Built once, on the first call: supplierId, supplierName, amountPaid, notes, status, items,
    // then the tax details in table order.
    static const QStringList fields = [] {
        QStringList keys = api::bodyOrder<Purchase>() << kItems;
        for (const TaxDetail& d : kTaxDetails)
            keys << QLatin1String(d.key);
        return keys;
    }();
    return fields;
}

QFuture<QJsonObject> listPurchases() { return api::call(kPath); }

// An answer without a "purchases" array gives an empty list.
QList<Purchase> readList(const QJsonObject& answer) { return api::readRecords<Purchase>(answer.value(QLatin1String("purchases")).toArray()); }

QFuture<QJsonObject> createPurchase(const Purchase& purchase)
{
    return api::call(kPath, api::JsonBody::pick(purchase.body(), bodyFields()).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> updatePurchase(qint64 id, const Purchase& purchase)
{
    // The path takes the `id` argument; purchase.id is not consulted.
    return api::call(kPath + QLatin1Char('/') + QString::number(id),
                     api::JsonBody::pick(purchase.body(), bodyFields()).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> deletePurchase(qint64 id)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::method(QStringLiteral("DELETE")));
}

} // namespace qv::purchases
