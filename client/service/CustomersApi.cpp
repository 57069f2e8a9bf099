#include "service/CustomersApi.h"

#include "service/Request.h"

namespace qv::customers {

namespace {
const QString kPath = QStringLiteral("/api/customers");
} // namespace

const QStringList& bodyFields()
{
    static const QStringList fields{
        QStringLiteral("fullName"),         QStringLiteral("partyType"),        QStringLiteral("phoneCountryCode"),
        QStringLiteral("phone"),            QStringLiteral("email"),            QStringLiteral("gstin"),            QStringLiteral("stateCode"),
        QStringLiteral("billingAddress"),   QStringLiteral("shippingAddress"),  QStringLiteral("openingBalanceType"),
        QStringLiteral("openingBalanceAmount"), QStringLiteral("tdsEnabled"),   QStringLiteral("notes"),
        QStringLiteral("tags"),             QStringLiteral("discount"),         QStringLiteral("ccEmails"),
        QStringLiteral("pricelist"),        QStringLiteral("creditLimit")};
    return fields;
}

QFuture<QJsonObject> listCustomers(const ListQuery& query)
{
    const QString q = formQuery({{QStringLiteral("page"), QString::number(query.page)},
                                 {QStringLiteral("pageSize"), QString::number(query.pageSize)},
                                 {QStringLiteral("q"), query.search},
                                 {QStringLiteral("type"), query.type}});
    return api::call(kPath + QLatin1Char('?') + q);
}

QFuture<QJsonObject> getCustomer(qint64 id) { return api::call(kPath + QLatin1Char('/') + QString::number(id)); }

QFuture<QJsonObject> createCustomer(const QJsonObject& body)
{
    return api::call(kPath, api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> updateCustomer(qint64 id, const QJsonObject& body)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id),
                     api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> deleteCustomer(qint64 id)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::method(QStringLiteral("DELETE")));
}

} // namespace qv::customers
