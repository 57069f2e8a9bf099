#include "service/EWayBillsApi.h"

#include "service/Request.h"

namespace qv::ewaybills {

namespace {
const QString kPath = QStringLiteral("/api/eway-bills");
} // namespace

// The order of this list matters, as the body is sent in it.
const QStringList& generateFields()
{
    static const QStringList fields{
        QStringLiteral("transporterName"), QStringLiteral("transporterId"),    QStringLiteral("vehicleNumber"),
        QStringLiteral("distanceKm"),      QStringLiteral("supplyType"),       QStringLiteral("transportMode"),
        QStringLiteral("subSupplyType"),   QStringLiteral("transactionType"),  QStringLiteral("vehicleType"),
        QStringLiteral("transporterDocNo"), QStringLiteral("transporterDocDate"), QStringLiteral("dispatchFrom"),
        QStringLiteral("shippingTo")};
    return fields;
}

QFuture<QJsonObject> gspStatus() { return api::call(kPath + QStringLiteral("/gsp/status")); }

QFuture<QJsonObject> connectGsp(const QJsonObject& form)
{
    static const QStringList fields{QStringLiteral("provider"), QStringLiteral("baseUrl"),  QStringLiteral("generatePath"),
                                    QStringLiteral("cancelPath"), QStringLiteral("gstin"), QStringLiteral("username"),
                                    QStringLiteral("password")};
    return api::call(kPath + QStringLiteral("/gsp/connect"), api::JsonBody::pick(form, fields).request(QStringLiteral("POST")));
}

// The number is encoded because one such as "INV/7" would otherwise add a path segment of its own.
QFuture<QJsonObject> generateEwayBill(const QString& invoiceNumber, const QJsonObject& details)
{
    return api::call(kPath + QLatin1Char('/') + encodeComponent(invoiceNumber) + QStringLiteral("/generate"),
                     api::JsonBody::pick(details, generateFields()).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> cancelEwayBill(const QString& invoiceNumber, int reasonCode, const QString& remark)
{
    return api::call(kPath + QLatin1Char('/') + encodeComponent(invoiceNumber) + QStringLiteral("/cancel"),
                     api::JsonBody().add(QStringLiteral("reasonCode"), reasonCode).add(QStringLiteral("remark"), remark)
                         .request(QStringLiteral("POST")));
}

} // namespace qv::ewaybills
