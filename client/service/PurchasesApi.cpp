/*
 * Lists purchases and creates them over one path; bodyFields() decides which fields of a new
 * purchase are sent.
 */
#include "service/PurchasesApi.h"

#include "service/Request.h"

namespace qv::purchases {

namespace {
const QString kPath = QStringLiteral("/api/purchases");
} // namespace

const QStringList& bodyFields()
{
    // Only top-level keys are filtered and ordered by this list; the objects inside "items" are
    // written as QJsonDocument writes them.
    static const QStringList fields{QStringLiteral("supplierId"), QStringLiteral("supplierName"), QStringLiteral("amountPaid"),
                                    QStringLiteral("notes"),      QStringLiteral("status"),       QStringLiteral("items")};
    return fields;
}

QFuture<QJsonObject> listPurchases() { return api::call(kPath); }

QFuture<QJsonObject> createPurchase(const QJsonObject& body)
{
    return api::call(kPath, api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("POST")));
}

} // namespace qv::purchases
