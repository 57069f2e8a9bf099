#include "service/PurchasesApi.h"

#include "service/Request.h"

namespace qv::purchases {

namespace {
const QString kPath = QStringLiteral("/api/purchases");
} // namespace

const QStringList& bodyFields()
{
    static const QStringList fields{QStringLiteral("supplierId"), QStringLiteral("supplierName"), QStringLiteral("amountPaid"),
                                    QStringLiteral("notes"),      QStringLiteral("status"),       QStringLiteral("items")};
    return fields;
}

QFuture<QJsonObject> listPurchases() { return api::call(kPath); }

QFuture<QJsonObject> createPurchase(const QJsonObject& body)
{
    return api::call(kPath, api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> updatePurchase(qint64 id, const QJsonObject& body)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> deletePurchase(qint64 id)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::method(QStringLiteral("DELETE")));
}

} // namespace qv::purchases
